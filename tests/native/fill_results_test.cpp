/*
 * Checks how the results of a survey reach the list and the status bar, and how two rows compare
 * for sorting. The FillResults tests either run a Survey over a small fake tree or write its
 * totals by hand, fill the sinks, and then read the rows of the ShownList or the log of the
 * RecordingStatus. The CompareTo tests build TallyNodes directly and feed them sizes with Update.
 * Where shares matter, the survey supplies the denominators, so totalBytes and diskCapacity are
 * set before the nodes are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "fake_platform.h"
#include "results/fill_results.h"
#include "results/list_comparison.h"
#include "results/progress_texts.h"
#include "results/shown_list.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

using fake::FakePlatform;
using fake::RecordingStatus;

namespace {

// Records the nodes in the order in which a collection hands them out. The pointers are borrowed,
// and the test compares them with the rows of the list by identity.
class CollectNodes : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { nodes.push_back(node); }
    std::vector<TallyNode*> nodes;
};

// Gives the unsorted nodes behind one view, so that the expected rows come from the survey and not
// from the list under test. A mode other than the three views matches no line and yields an empty
// vector.
std::vector<TallyNode*> Collection(const Survey& survey, int mode) {
    CollectNodes collect;
    if (mode == VIEW_BYTYPE) survey.types->ForEachInOrder(collect);
    if (mode == VIEW_BYFOLDER) survey.folders->ForEach(collect);
    if (mode == VIEW_BYROOTFOLDER) survey.rootFolders->ForEach(collect);
    return collect.nodes;
}

// Builds four folders with seven files of four types. One size is 0 and one is 5 GB, which needs
// more than 32 bits. b.BMP has its extension in capitals but belongs with the bmp files, and R/C
// stays empty so that a folder without files gets a row too.
void SmallTree(FakePlatform& fs) {
    fs.Type("txt", "Text Document").Type("bmp", "Bitmap Image").Type("", "File").Type("exe", "application");
    fs.Folder("R").File("R/a.txt", 1023).File("R/b.BMP", 65537).File("R/README", 0);
    fs.Folder("R/A").File("R/A/c.exe", 1024).File("R/A/d.txt", 1025);
    fs.Folder("R/A/B").File("R/A/B/e.txt", 1).File("R/A/B/f g,h.bmp", 5ull << 30);
    fs.Folder("R/C");
}

} // namespace

TEST(FillResults, BeforeAnySurveyShowsZerosAndNoRows) {
    FakePlatform fs;
    RecordingStatus status;
    ShownList shown;
    // The list starts in another view than the one filled below, so the checks on mode and title
    // can only pass if FillResults changes them.
    shown.Show(VIEW_BYFOLDER, {});
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    FillResults(survey, &shown, &status, VIEW_BYTYPE);
    // The numbers after "parts" are right edges that add up. "0 directories" has 13 characters, so
    // 16 + 13 * 7 = 107, and "0 files" adds 16 + 7 * 7 = 65 to make 172.
    EXPECT_EQ(status.log,
              (std::vector<std::string>{"simple 0", "parts 107 172 237 358 409", "part0 0 directories", "part1 0 files",
                                        "part2 0 bytes", "part3 0 bytes on disk", "part4 0.0 s"}));
    EXPECT_EQ(shown.Size(), 0u);
    EXPECT_EQ(shown.Mode(), VIEW_BYTYPE);
    EXPECT_EQ(shown.TitleOf(0), ColumnTitle::Type);
    EXPECT_EQ(shown.ColumnCount(), 7);
}

TEST(FillResults, StatusPartsShowTheTotals) {
    FakePlatform fs;
    RecordingStatus status;
    Survey survey(nullptr, nullptr, fs);
    survey.foldersSearched = 1234;
    survey.fileCount = 56789;
    // Five bytes short of a whole number of kilobytes: the Kb text below rounds up to 2,345,678,
    // while the automatic text cuts 2.237 GB to 2.23.
    survey.totalBytes = 2345678ull * 1024 - 5;
    survey.totalBytesOnDisk = 2400000ull * 1024;
    survey.elapsedSeconds = 125;
    survey.elapsedMilliseconds = 125400;
    // Each part as wide as its text (the sink's measure: 16 and 7 a character).
    FillResults(survey, nullptr, &status, VIEW_BYFOLDER);
    EXPECT_EQ(status.log, (std::vector<std::string>{"simple 0", "parts 135 235 300 421 493", "part0 1,234 directories",
                                                    "part1 56,789 files", "part2 2.23 GB", "part3 2.28 GB on disk",
                                                    "part4 2 m 05 s"}));
    // The log keeps growing from call to call, so it is emptied before it is compared whole again.
    // Only the two size texts change with the units, but the longer texts push the edges after
    // them too, the last one from 493 to 563.
    status.log.clear();
    status.units = SizeUnits::Kilobytes;
    FillResults(survey, nullptr, &status, VIEW_BYFOLDER);
    EXPECT_EQ(status.log, (std::vector<std::string>{"simple 0", "parts 135 235 335 491 563", "part0 1,234 directories",
                                                    "part1 56,789 files", "part2 2,345,678 Kb",
                                                    "part3 2,400,000 Kb on disk", "part4 2 m 05 s"}));
}

// What the survey left out or counted once follows the totals in one part
// that takes the rest of the bar; with a comparison, after its part.
TEST(FillResults, NotesFollowTheTotals) {
    FakePlatform fs;
    RecordingStatus status;
    Survey survey(nullptr, nullptr, fs);
    survey.dotFoldersLeftOut = 3;
    survey.repeatedLinks = 1;
    survey.onlineOnlyFiles = 1234;
    FillResults(survey, nullptr, &status, VIEW_BYTYPE);
    // The entries are "simple", "parts" and six parts, so part N is at index N + 2.
    ASSERT_EQ(status.log.size(), 8u);
    EXPECT_EQ(status.log[1], "parts 107 172 237 358 409 -1");
    EXPECT_EQ(status.log[7], "part5 3 folders starting with '.' not surveyed; 1 more name of hard-linked files not "
                             "counted again; 1,234 files online only");

    SurveyDocument saved;
    ListComparison comparison(saved, "saved.json", "2026-12-19 08:11");
    status.log.clear();
    // The comparison's part is measured like the totals: 761 - 409 = 352 = 16 + 48 * 7, a text of
    // 48 characters. Only the notes, still last, keep the open edge of -1.
    ShowSurveyTotals(survey, &status, &comparison);
    ASSERT_EQ(status.log.size(), 9u);
    EXPECT_EQ(status.log[1], "parts 107 172 237 358 409 761 -1");
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(status.log[7].rfind("part5 0 bytes since 2026-12-19 08:11", 0), 0u) << status.log[7];
    EXPECT_EQ(status.log[8].rfind("part6 3 folders starting with '.'", 0), 0u) << status.log[8];
}

TEST(FillResults, EachViewShowsItsCollectionLargestFirst) {
    FakePlatform fs;
    SmallTree(fs);
    ShownList shown;
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    survey.SetRoot("R");
    ASSERT_EQ(survey.Run(), 1);
    // The root folder view has three rows because R/A/B gets none of its own; the sums below show
    // that its files are still counted. The last case returns to the first view, so a fill by type
    // is also checked right after folder rows.
    struct Case {
        int mode;
        ColumnTitle title;
        size_t rows;
    } cases[] = {{VIEW_BYTYPE, ColumnTitle::Type, 4},
                 {VIEW_BYFOLDER, ColumnTitle::Folder, 4},
                 {VIEW_BYROOTFOLDER, ColumnTitle::Folder, 3},
                 {VIEW_BYTYPE, ColumnTitle::Type, 4}};
    for (const Case& c : cases) {
        // A row is selected before each fill to prove that the selection does not outlive the old
        // rows. On the first pass the list is still empty.
        shown.Select(0, true);
        FillResults(survey, &shown, nullptr, c.mode);
        // Largest first; rows of one size in the collection's order.
        std::vector<TallyNode*> expected = Collection(survey, c.mode);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const TallyNode* a, const TallyNode* b) { return a->totalBytes > b->totalBytes; });
        ASSERT_EQ(shown.Size(), c.rows) << "mode " << c.mode;
        EXPECT_EQ(shown.Rows(), expected) << "mode " << c.mode;
        uint32_t files = 0;
        uint64_t bytes = 0;
        for (const TallyNode* node : shown.Rows()) {
            files += node->fileCount;
            bytes += node->totalBytes;
        }
        EXPECT_EQ(files, survey.fileCount) << "mode " << c.mode << ": the rows add up to the survey";
        EXPECT_EQ(bytes, survey.totalBytes) << "mode " << c.mode;
        EXPECT_EQ(shown.Mode(), c.mode);
        EXPECT_EQ(shown.TitleOf(0), c.title);
        EXPECT_EQ(shown.SelectedCount(), 0u) << "new rows come with none selected";
        EXPECT_EQ(shown.Comparison(), nullptr);
    }
    FillResults(survey, &shown, nullptr, VIEW_BYTYPE);
    std::vector<std::string> typeNames;
    for (const TallyNode* node : shown.Rows()) typeNames.push_back(node->name->Text());
    // The totals behind this order are 5 GB + 65,537 for the bitmaps, 1,023 + 1,025 + 1 = 2,049
    // for the texts, 1,024 for the application and 0 for README.
    EXPECT_EQ(typeNames, (std::vector<std::string>{"Bitmap Image", "Text Document", "application", "File"}));
}

TEST(FillResults, OtherModesInsertNothingAndKeepTheTitle) {
    FakePlatform fs;
    SmallTree(fs);
    ShownList shown;
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    survey.SetRoot("R");
    ASSERT_EQ(survey.Run(), 1);
    // None of these is a view. The folder fill comes first on each pass, so that there are rows to
    // lose and a known mode and title to keep.
    for (int mode : {0, 4, -1}) {
        FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
        FillResults(survey, &shown, nullptr, mode);
        EXPECT_EQ(shown.Size(), 0u) << mode;
        EXPECT_EQ(shown.Mode(), VIEW_BYFOLDER) << mode;
        EXPECT_EQ(shown.TitleOf(0), ColumnTitle::Folder) << mode;
    }
}

TEST(FillResults, MissingSinksAreSkipped) {
    FakePlatform fs;
    SmallTree(fs);
    ShownList shown;
    TypeIcons icons(fs);
    Survey rowsOnly(&icons, nullptr, fs);
    rowsOnly.SetRoot("R");
    ASSERT_EQ(rowsOnly.Run(), 1);
    FillResults(rowsOnly, &shown, nullptr, VIEW_BYFOLDER);
    EXPECT_EQ(shown.Size(), 4u);

    RecordingStatus status;
    // A survey without icons or progress still runs and counts. Nothing is left out of this tree,
    // so the log ends with the five totals and has no part for notes.
    Survey statusOnly(nullptr, nullptr, fs);
    statusOnly.SetRoot("R");
    ASSERT_EQ(statusOnly.Run(), 1);
    FillResults(statusOnly, nullptr, &status, VIEW_BYTYPE);
    FillResults(statusOnly, nullptr, nullptr, VIEW_BYTYPE); // nothing to fill at all
    ASSERT_EQ(status.log.size(), 7u);
    EXPECT_EQ(status.log[2], "part0 4 directories");
    EXPECT_EQ(status.log[3], "part1 7 files");
}

TEST(FillResults, AfterACancelShowsWhatWasGathered) {
    FakePlatform fs;
    SmallTree(fs);
    ShownList shown;
    RecordingStatus status;
    // The status bar's texts, and a cancel before R/A/B is entered: every
    // file of R and R/A counted.
    struct StoppingProgress final : SurveyProgress {
        explicit StoppingProgress(StatusSink* bar) : status(bar) {}
        void WalkBegan() override { status.WalkBegan(); }
        void Standing(const SurveyStanding& now) override { status.Standing(now); }
        void FolderNotListed(const std::string& folder, ListingProblem problem) override {
            status.FolderNotListed(folder, problem);
        }
        void SurveyEnded(SurveyOutcome outcome) override { status.SurveyEnded(outcome); }
        // Asks for the stop once five files are counted, three in R and two in R/A. The pointer is
        // null at first because the survey takes this object in its constructor and so has to be
        // built after it.
        bool CancelRequested() override { return survey != nullptr && survey->fileCount == 5; }
        StatusBarProgress status;
        const Survey* survey = nullptr;
    } progress(&status);
    TypeIcons icons(fs);
    Survey survey(&icons, &progress, fs);
    progress.survey = &survey;
    survey.SetRoot("R");
    survey.Prepare();
    ASSERT_EQ(survey.Run(), 0);
    EXPECT_EQ(status.log.back(), "text ") << "one empty part after a stopped walk";
    FillResults(survey, &shown, &status, VIEW_BYFOLDER);
    // R holds 1,023 + 65,537 + 0 = 66,560 bytes and R/A 2,049. R/A/B has the largest file of the
    // tree but no row, as the walk stopped before it.
    ASSERT_EQ(shown.Size(), 2u);
    EXPECT_STREQ(shown.Row(0).name->Text(), "R");
    EXPECT_STREQ(shown.Row(1).name->Text(), "R/A");
    // The offsets count from the end because the walk has already logged texts of its own.
    EXPECT_EQ(status.log[status.log.size() - 6], "part0 2 directories");
    EXPECT_EQ(status.log[status.log.size() - 5], "part1 5 files");
    EXPECT_EQ(status.log.back(), "part5 Cancelled: 2 of about 4 folders searched") << "a part of its own says so";
}

TEST(CompareTo, EachColumnBothWays) {
    FakePlatform fs;
    Survey survey(nullptr, nullptr, fs);
    survey.totalBytes = 1000;
    survey.diskCapacity = 4000;
    struct Tally {
        const char* name;
        std::vector<uint64_t> sizes;
    };
    // Columns 0 to 5 are name, file count, total, average, share of the survey and share of the
    // disk; the two numbers outside that range compare as equal. In column 3 the sizes 4 and 6
    // average 5 and so tie with a single 5.
    struct Case {
        int column;
        Tally a, b;
        int order; // of a against b, ascending
    } cases[] = {
        {0, {"apple", {}}, {"Banana", {}}, -1},
        {0, {"Text", {}}, {"text", {}}, 0},
        {0, {"b", {}}, {"A", {}}, 1},
        {1, {"x", {1, 1}}, {"y", {5}}, 1},
        {1, {"x", {1}}, {"y", {5}}, 0},
        {2, {"x", {1, 1}}, {"y", {5}}, -1},
        {2, {"x", {5ull << 30}}, {"y", {1ull << 32}}, 1},
        {3, {"x", {4, 6}}, {"y", {5}}, 0},
        {3, {"x", {4, 8}}, {"y", {5}}, 1},
        {4, {"x", {290}}, {"y", {300}}, -1},
        {4, {"x", {300}}, {"y", {100, 200}}, 0},
        {5, {"x", {400}}, {"y", {399}}, 1},
        {6, {"x", {400}}, {"y", {399}}, 0},
        {-1, {"a", {1}}, {"b", {2}}, 0},
    };
    for (const Case& c : cases) {
        TallyNode a(c.a.name, &survey), b(c.b.name, &survey);
        for (uint64_t s : c.a.sizes) a.Update(s);
        for (uint64_t s : c.b.sizes) b.Update(s);
        // Only the sign counts, not how far the result is from 0. Swapping the nodes or the
        // direction must flip it, or a sort would get contradictory answers.
        auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(CompareTo(a, b, c.column, 1)), c.order) << "column " << c.column << " " << c.a.name << " asc";
        EXPECT_EQ(sign(CompareTo(a, b, c.column, 0)), -c.order) << "column " << c.column << " desc";
        EXPECT_EQ(sign(CompareTo(b, a, c.column, 1)), -c.order) << "column " << c.column << " reversed";
        EXPECT_EQ(CompareTo(a, a, c.column, 1), 0) << "column " << c.column << " itself";
    }
}

TEST(CompareTo, SharesTieBeyondSinglePrecisionAndWithoutADenominator) {
    FakePlatform fs;
    Survey survey(nullptr, nullptr, fs);
    survey.totalBytes = 1ull << 40;
    survey.diskCapacity = 1ull << 41;
    TallyNode a("a", &survey), b("b", &survey);
    a.Update(1ull << 39);
    // One byte more changes the share of 2^40 by 2^-40, far less than the step of a float near
    // 0.5, so the shares tie while the totals still differ.
    b.Update((1ull << 39) + 1);
    EXPECT_LT(CompareTo(a, b, 2, 1), 0) << "the sizes differ";
    EXPECT_EQ(CompareTo(a, b, 4, 1), 0);
    EXPECT_EQ(CompareTo(a, b, 5, 1), 0);

    survey.totalBytes = 0;
    // With both denominators 0 the shares tie, even though d has one file more than c.
    survey.diskCapacity = 0;
    TallyNode c("c", &survey), d("d", &survey);
    c.Update(0);
    d.Update(0);
    d.Update(0);
    EXPECT_EQ(CompareTo(c, d, 4, 1), 0);
    EXPECT_EQ(CompareTo(c, d, 5, 0), 0);
}

TEST(CompareTo, NamesSortIgnoringCase) {
    const char* names[] = {"Cherry", "banana", "Apple", "cider", "apricot", "Banjo"};
    std::vector<TallyNode*> nodes;
    // Sorting by name needs no survey, so the nodes get none. They belong to this test, which
    // deletes them at the end.
    for (const char* name : names) nodes.push_back(new TallyNode(name, nullptr));
    // Plain byte order would put "Cherry" before "apricot", since capitals come before small
    // letters there.
    std::sort(nodes.begin(), nodes.end(), [](TallyNode* x, TallyNode* y) { return CompareTo(*x, *y, 0, 1) < 0; });
    std::vector<std::string> ascending;
    for (TallyNode* n : nodes) ascending.push_back(n->name->Text());
    EXPECT_EQ(ascending, (std::vector<std::string>{"Apple", "apricot", "banana", "Banjo", "Cherry", "cider"}));
    std::sort(nodes.begin(), nodes.end(), [](TallyNode* x, TallyNode* y) { return CompareTo(*x, *y, 0, 0) < 0; });
    EXPECT_STREQ(nodes.front()->name->Text(), "cider");
    EXPECT_STREQ(nodes.back()->name->Text(), "Apple");
    for (TallyNode* n : nodes) delete n;
}

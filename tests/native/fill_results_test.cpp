#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "fake_platform.h"
#include "res/resource.h"

using fake::FakePlatform;
using fake::RecordingResults;
using fake::RecordingStatus;

namespace {

class CollectNodes : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { nodes.push_back(node); }
    std::vector<TallyNode*> nodes;
};

std::vector<TallyNode*> Collection(const Survey& survey, int mode) {
    CollectNodes collect;
    if (mode == VIEW_BYTYPE) survey.types->ForEachInOrder(collect);
    if (mode == VIEW_BYFOLDER) survey.folders->ForEach(collect);
    if (mode == VIEW_BYROOTFOLDER) survey.rootFolders->ForEach(collect);
    return collect.nodes;
}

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
    std::vector<std::string> log;
    RecordingStatus status;
    RecordingResults results;
    status.alsoTo = &log;
    results.alsoTo = &log;
    Survey survey(&results, &status, fs);
    log.clear();
    survey.FillResults(VIEW_BYTYPE);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "begin", "simple 0", "parts 100 200 300 400", "part0 0 directories", "part1 0 files",
                       "part2 0 Kb", "part3 0 m, 0 s", "reset 0", "mode 1", "title 0 " + std::to_string(IDS_TYPE),
                       "end"}));
}

TEST(FillResults, StatusPartsShowTheTotals) {
    FakePlatform fs;
    RecordingStatus status;
    Survey survey(nullptr, &status, fs);
    survey.foldersSearched = 1234;
    survey.fileCount = 56789;
    survey.totalBytes = 2345678ull * 1024 - 5;
    survey.elapsedSeconds = 125;
    status.log.clear();
    survey.FillResults(VIEW_BYFOLDER);
    EXPECT_EQ(status.log, (std::vector<std::string>{"simple 0", "parts 100 200 300 400", "part0 1,234 directories",
                                                    "part1 56,789 files", "part2 2,345,678 Kb", "part3 2 m, 5 s"}));
}

TEST(FillResults, EachViewInsertsItsCollectionInOrder) {
    FakePlatform fs;
    SmallTree(fs);
    RecordingResults results;
    Survey survey(&results, nullptr, fs);
    survey.SetRoot("R");
    ASSERT_EQ(survey.Run(), 1);
    struct Case {
        int mode;
        int title;
        size_t rows;
    } cases[] = {{VIEW_BYTYPE, IDS_TYPE, 4}, {VIEW_BYFOLDER, IDS_FOLDER, 4}, {VIEW_BYROOTFOLDER, IDS_FOLDER, 3},
                 {VIEW_BYTYPE, IDS_TYPE, 4}};
    for (const Case& c : cases) {
        results.log.clear();
        survey.FillResults(c.mode);
        std::vector<TallyNode*> expected = Collection(survey, c.mode);
        ASSERT_EQ(results.rows.size(), c.rows) << "mode " << c.mode;
        ASSERT_EQ(expected.size(), c.rows);
        uint32_t files = 0;
        uint64_t bytes = 0;
        for (size_t i = 0; i < results.rows.size(); ++i) {
            EXPECT_EQ(results.rows[i].first, expected[i]) << "mode " << c.mode << " row " << i;
            EXPECT_EQ(results.rows[i].second, static_cast<int>(i));
            files += results.rows[i].first->fileCount;
            bytes += results.rows[i].first->totalBytes;
        }
        EXPECT_EQ(files, survey.fileCount) << "mode " << c.mode << ": the rows add up to the survey";
        EXPECT_EQ(bytes, survey.totalBytes) << "mode " << c.mode;
        ASSERT_GE(results.log.size(), 4u);
        EXPECT_EQ(results.log[0], "begin");
        EXPECT_EQ(results.log[1], "reset 0");
        EXPECT_EQ(results.log[2], "mode " + std::to_string(c.mode));
        EXPECT_EQ(results.log[3], "title 0 " + std::to_string(c.title));
        EXPECT_EQ(results.log.back(), "end");
        EXPECT_EQ(results.log.size(), 5 + c.rows);
    }
    survey.FillResults(VIEW_BYTYPE);
    std::vector<std::string> typeNames;
    for (const auto& row : results.rows) typeNames.push_back(row.first->name->Text());
    EXPECT_EQ(typeNames, (std::vector<std::string>{"application", "Bitmap Image", "File", "Text Document"}));
}

TEST(FillResults, OtherModesInsertNothingAndKeepTheTitle) {
    FakePlatform fs;
    SmallTree(fs);
    RecordingResults results;
    Survey survey(&results, nullptr, fs);
    survey.SetRoot("R");
    ASSERT_EQ(survey.Run(), 1);
    for (int mode : {0, 4, -1}) {
        survey.FillResults(VIEW_BYFOLDER);
        results.log.clear();
        survey.FillResults(mode);
        EXPECT_TRUE(results.rows.empty()) << mode;
        EXPECT_EQ(results.log, (std::vector<std::string>{"begin", "reset 0", "mode " + std::to_string(mode), "end"}));
    }
}

TEST(FillResults, MissingSinksAreSkipped) {
    FakePlatform fs;
    SmallTree(fs);
    RecordingResults results;
    Survey rowsOnly(&results, nullptr, fs);
    rowsOnly.SetRoot("R");
    ASSERT_EQ(rowsOnly.Run(), 1);
    rowsOnly.FillResults(VIEW_BYFOLDER);
    EXPECT_EQ(results.rows.size(), 4u);

    RecordingStatus status;
    Survey statusOnly(nullptr, &status, fs);
    statusOnly.SetRoot("R");
    ASSERT_EQ(statusOnly.Run(), 1);
    status.log.clear();
    statusOnly.FillResults(VIEW_BYTYPE);
    ASSERT_EQ(status.log.size(), 6u);
    EXPECT_EQ(status.log[2], "part0 4 directories");
    EXPECT_EQ(status.log[3], "part1 7 files");
}

TEST(FillResults, AfterACancelShowsWhatWasGathered) {
    FakePlatform fs;
    SmallTree(fs);
    RecordingResults results;
    RecordingStatus status;
    fake::RecordingProgress progress(&fs);
    Survey survey(&results, &status, fs, &progress);
    progress.onPump = [&](int pump) {
        if (pump == 3) survey.cancelRequested = 1;
    };
    survey.SetRoot("R");
    survey.Prepare(nullptr, nullptr);
    ASSERT_EQ(survey.Run(), 0);
    EXPECT_EQ(status.log.back(), "text ") << "one empty part after a stopped walk";
    survey.FillResults(VIEW_BYFOLDER);
    ASSERT_EQ(results.rows.size(), 2u);
    EXPECT_STREQ(results.rows[0].first->name->Text(), "R");
    EXPECT_STREQ(results.rows[1].first->name->Text(), "R/A");
    EXPECT_EQ(status.log[status.log.size() - 4], "part0 2 directories");
    EXPECT_EQ(status.log[status.log.size() - 3], "part1 5 files");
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
        auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(a.CompareTo(b, c.column, 1)), c.order) << "column " << c.column << " " << c.a.name << " asc";
        EXPECT_EQ(sign(a.CompareTo(b, c.column, 0)), -c.order) << "column " << c.column << " desc";
        EXPECT_EQ(sign(b.CompareTo(a, c.column, 1)), -c.order) << "column " << c.column << " reversed";
        EXPECT_EQ(a.CompareTo(a, c.column, 1), 0) << "column " << c.column << " itself";
    }
}

TEST(CompareTo, SharesTieBeyondSinglePrecisionAndWithoutADenominator) {
    FakePlatform fs;
    Survey survey(nullptr, nullptr, fs);
    survey.totalBytes = 1ull << 40;
    survey.diskCapacity = 1ull << 41;
    TallyNode a("a", &survey), b("b", &survey);
    a.Update(1ull << 39);
    b.Update((1ull << 39) + 1);
    EXPECT_LT(a.CompareTo(b, 2, 1), 0) << "the sizes differ";
    EXPECT_EQ(a.CompareTo(b, 4, 1), 0);
    EXPECT_EQ(a.CompareTo(b, 5, 1), 0);

    survey.totalBytes = 0;
    survey.diskCapacity = 0;
    TallyNode c("c", &survey), d("d", &survey);
    c.Update(0);
    d.Update(0);
    d.Update(0);
    EXPECT_EQ(c.CompareTo(d, 4, 1), 0);
    EXPECT_EQ(c.CompareTo(d, 5, 0), 0);
}

TEST(CompareTo, NamesSortIgnoringCase) {
    const char* names[] = {"Cherry", "banana", "Apple", "cider", "apricot", "Banjo"};
    std::vector<TallyNode*> nodes;
    for (const char* name : names) nodes.push_back(new TallyNode(name, nullptr));
    std::sort(nodes.begin(), nodes.end(), [](TallyNode* x, TallyNode* y) { return x->CompareTo(*y, 0, 1) < 0; });
    std::vector<std::string> ascending;
    for (TallyNode* n : nodes) ascending.push_back(n->name->Text());
    EXPECT_EQ(ascending, (std::vector<std::string>{"Apple", "apricot", "banana", "Banjo", "Cherry", "cider"}));
    std::sort(nodes.begin(), nodes.end(), [](TallyNode* x, TallyNode* y) { return x->CompareTo(*y, 0, 0) < 0; });
    EXPECT_STREQ(nodes.front()->name->Text(), "cider");
    EXPECT_STREQ(nodes.back()->name->Text(), "Apple");
    for (TallyNode* n : nodes) delete n;
}

// What the results list shows, as the model that the window's list draws:
// the rows of a view opening largest first, the sort and its direction,
// the selection by tally, the comparison's rows, column and order, the units
// of sizes, and a copy to show again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "engine/tally.h"
#include "fake_platform.h"
#include "results/age_view.h"
#include "results/document_reader.h"
#include "results/document_json.h"
#include "results/drill_down.h"
#include "results/file_rows.h"
#include "results/fill_results.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/row_order.h"
#include "results/shown_list.h"
#include "results/survey_document.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

using fake::FakePlatform;

namespace {

// Sizes that differ from row to row, and names whose order ignores case.
void Tree(FakePlatform& fs, bool now = true) {
    fs.Type("txt", "Text").Type("png", "PNG").Type("mp3", "MP3");
    fs.Folder("/r").File("/r/keep.txt", 1000);
    fs.Folder("/r/banana").File("/r/banana/a.txt", now ? 9000 : 3000).File("/r/banana/b.png", 2000);
    fs.Folder("/r/Apple").File("/r/Apple/s.mp3", 6000);
    fs.Folder("/r/cherry").File("/r/cherry/c.txt", 100);
    if (!now) fs.Folder("/r/gone").File("/r/gone/g.mp3", 50000);
}

std::set<const TallyNode*> Chosen(const ShownList& shown) {
    const std::vector<const TallyNode*> tallies = shown.SelectedTallies();
    return std::set<const TallyNode*>(tallies.begin(), tallies.end());
}

std::vector<uint64_t> Sizes(const ShownList& shown) {
    std::vector<uint64_t> sizes;
    for (const TallyNode* node : shown.Rows()) sizes.push_back(node->totalBytes);
    return sizes;
}

// The collection of view `mode` largest first, rows of one size in the
// collection's order.
std::vector<const TallyNode*> LargestFirst(const Survey& survey, int mode) {
    std::vector<const TallyNode*> rows = TalliesOf(survey, mode);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TallyNode* a, const TallyNode* b) { return a->totalBytes > b->totalBytes; });
    return rows;
}

size_t RowNamed(const ShownList& shown, const std::string& name) {
    for (size_t row = 0; row < shown.Size(); ++row)
        if (NameText(shown.Row(row)) == name) return row;
    return shown.Size();
}

std::vector<std::string> Names(const ShownList& shown) {
    std::vector<std::string> names;
    for (const TallyNode* node : shown.Rows()) names.push_back(NameText(*node));
    return names;
}

class ShownListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tree(fs);
        survey.SetRoot("/r");
        survey.Prepare();
        ASSERT_EQ(survey.Run(), 1);
        auto names = std::make_shared<NameOrder>();
        std::vector<std::vector<const TallyNode*>> groups;
        for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) groups.push_back(TalliesOf(survey, mode));
        names->Learn(groups);
        shown.UseNameOrder(names);
    }

    FakePlatform fs;
    Survey survey{nullptr, nullptr, fs};
    ShownList shown;
};

} // namespace

// The rows open by Size, largest first; a click on another column sorts a
// number largest first and a name from A to Z, the same column again the
// other way; the selected tallies stay selected wherever their rows go.
TEST_F(ShownListTest, ASortMovesTheRowsAndTheSelectionStaysWithItsTallies) {
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    ASSERT_EQ(shown.Size(), 4u);
    EXPECT_EQ(shown.SortColumn(), 2) << "by Size before the first click";
    EXPECT_FALSE(shown.SortAscending());
    EXPECT_EQ(std::vector<const TallyNode*>(shown.Rows().begin(), shown.Rows().end()),
              LargestFirst(survey, VIEW_BYFOLDER));
    shown.Select(0, true);
    shown.Select(2, true);
    const std::set<const TallyNode*> chosen = Chosen(shown);
    ASSERT_EQ(chosen.size(), 2u);
    struct Click {
        int column;
        bool ascending;
    };
    for (const Click& click : {Click{2, true}, Click{2, false}, Click{1, false}, Click{1, true}, Click{0, true},
                               Click{3, false}, Click{ON_DISK_COLUMN, false}, Click{2, false}}) {
        SCOPED_TRACE("column " + std::to_string(click.column));
        shown.SortOnClick(click.column);
        EXPECT_EQ(shown.SortColumn(), click.column);
        EXPECT_EQ(shown.SortAscending(), click.ascending);
        EXPECT_EQ(Chosen(shown), chosen);
        EXPECT_EQ(shown.SelectedCount(), 2u);
        for (size_t row = 0; row < shown.Size(); ++row)
            EXPECT_EQ(shown.IsSelected(row), chosen.count(&shown.Row(row)) != 0) << "row " << row;
    }
    std::vector<uint64_t> sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
    shown.SortBy(2, true);
    sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    shown.SortOnClick(2);
    EXPECT_FALSE(shown.SortAscending()) << "a click after SortBy goes the other way";

    // Names ignore case, in the survey's learnt order.
    shown.SortBy(0, true);
    EXPECT_EQ(Names(shown), (std::vector<std::string>{"/r", "/r/Apple", "/r/banana", "/r/cherry"}));
    EXPECT_EQ(Chosen(shown), chosen);

    // Every row selected stays every row selected; none stays none.
    shown.SelectAll(true);
    shown.SortOnClick(1);
    EXPECT_EQ(shown.SelectedCount(), shown.Size());
    shown.SelectAll(false);
    shown.SortOnClick(1);
    EXPECT_EQ(shown.SelectedCount(), 0u);
    EXPECT_EQ(shown.FirstSelected(), nullptr);
}

// A view switch shows its collection largest first with nothing selected,
// whatever the user sorted by before; the next click on Size turns it round.
TEST_F(ShownListTest, AViewSwitchOpensLargestFirstWhateverTheLastSort) {
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    for (int column : {0, 1}) {
        shown.SortOnClick(column);
        shown.Select(1, true);
        for (int mode : {VIEW_BYTYPE, VIEW_BYROOTFOLDER, VIEW_BYFOLDER}) {
            SCOPED_TRACE(std::string(ViewName(mode)) + " after a sort by column " + std::to_string(column));
            FillResults(survey, &shown, nullptr, mode);
            EXPECT_EQ(std::vector<const TallyNode*>(shown.Rows().begin(), shown.Rows().end()),
                      LargestFirst(survey, mode));
            EXPECT_EQ(shown.Mode(), mode);
            EXPECT_EQ(shown.TitleOf(0), mode == VIEW_BYTYPE ? ColumnTitle::Type : ColumnTitle::Folder);
            EXPECT_EQ(shown.SelectedCount(), 0u);
            EXPECT_EQ(shown.SortColumn(), 2);
            EXPECT_FALSE(shown.SortAscending());
        }
    }
    shown.SortOnClick(2);
    EXPECT_TRUE(shown.SortAscending()) << "the click on Size turns the opening order round";
    const std::vector<uint64_t> sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
}

// With a comparison every view shows its gone rows after the others, the
// Change column, and sorts by the change; without one, six columns again.
TEST_F(ShownListTest, AComparisonsRowsAndColumnFollowEveryView) {
    FakePlatform thenTree;
    Tree(thenTree, false);
    Survey then(nullptr, nullptr, thenTree);
    then.SetRoot("/r");
    then.Prepare();
    ASSERT_EQ(then.Run(), 1);
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
        views.push_back(ViewOf(mode, TalliesOf(then, mode)));
    SurveyDocument saved;
    std::string error;
    ASSERT_TRUE(ReadJsonDocument(JsonText(DocumentOf(then, std::move(views))), &saved, &error)) << error;
    ListComparison comparison(saved, "/saved.json", "2026-12-31 12:00");

    struct Case {
        int mode;
        std::string gone; // the one row of what is gone
    } cases[] = {{VIEW_BYTYPE, "MP3"}, {VIEW_BYFOLDER, "/r/gone"}, {VIEW_BYROOTFOLDER, "/r/gone"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ViewName(c.mode));
        FillResults(survey, &shown, nullptr, c.mode, &comparison);
        EXPECT_EQ(shown.Comparison(), &comparison);
        EXPECT_EQ(shown.ColumnCount(), COLUMN_COUNT + 1);
        EXPECT_EQ(shown.TitleOf(CHANGE_COLUMN), ColumnTitle::Change);
        const size_t present = TalliesOf(survey, c.mode).size();
        ASSERT_EQ(shown.Size(), present + (c.mode == VIEW_BYTYPE ? 0 : 1));
        // It opens by the change, largest growth first.
        EXPECT_EQ(shown.SortColumn(), CHANGE_COLUMN);
        EXPECT_FALSE(shown.SortAscending());
        // By type the MP3 files are there still: nothing of the type is gone.
        // The row that is gone shrank most: it comes last.
        if (c.mode != VIEW_BYTYPE) {
            EXPECT_TRUE(shown.IsGone(present));
            EXPECT_EQ(NameText(shown.Row(present)), c.gone);
            EXPECT_EQ(shown.CellText(present, CHANGE_COLUMN), "-48.8 KB");
            shown.SetUnits(SizeUnits::Kilobytes);
            EXPECT_EQ(shown.CellText(present, CHANGE_COLUMN), "-49 Kb");
            shown.SetUnits(SizeUnits::Automatic);
        }
        for (size_t row = 0; row < present; ++row) EXPECT_FALSE(shown.IsGone(row)) << row;
        // Largest growth first: banana grew by 6,000 bytes.
        EXPECT_EQ(shown.CellText(0, CHANGE_COLUMN), "+5.85 KB");
        shown.SortBy(CHANGE_COLUMN, false);
        EXPECT_EQ(shown.CellText(0, CHANGE_COLUMN), "+5.85 KB");
        std::vector<int64_t> changes;
        for (const TallyNode* node : shown.Rows()) changes.push_back(comparison.ChangeOf(*node));
        EXPECT_TRUE(std::is_sorted(changes.rbegin(), changes.rend()));
        for (size_t row = 0; row < shown.Size(); ++row)
            EXPECT_EQ(shown.CellText(row, CHANGE_COLUMN), comparison.ChangeText(shown.Row(row))) << row;
    }
    // A type whose files are all gone (here MP3 and PNG) shows no picture.
    FakePlatform noMusic;
    noMusic.Type("txt", "Text");
    noMusic.Folder("/r").File("/r/keep.txt", 1000);
    Survey without(nullptr, nullptr, noMusic);
    without.SetRoot("/r");
    without.Prepare();
    ASSERT_EQ(without.Run(), 1);
    FillResults(without, &shown, nullptr, VIEW_BYTYPE, &comparison);
    std::vector<std::string> gone;
    for (size_t row = 0; row < shown.Size(); ++row) {
        EXPECT_EQ(shown.PictureOf(row), shown.IsGone(row) ? kNoPicture : kDefaultPicture) << row;
        if (shown.IsGone(row)) gone.push_back(NameText(shown.Row(row)));
    }
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (std::vector<std::string>{"MP3", "PNG"}));
    // Gone rows or not, the largest growth first: PNG lost 2,000 bytes, Text
    // 3,100, MP3 6,000.
    EXPECT_EQ(Names(shown), (std::vector<std::string>{"PNG", "Text", "MP3"}));

    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    EXPECT_EQ(shown.Comparison(), nullptr);
    EXPECT_EQ(shown.ColumnCount(), COLUMN_COUNT);
    EXPECT_EQ(shown.CellText(0, CHANGE_COLUMN), "");
}

// Each cell as the list shows it, by the display rules, in the units asked for.
TEST_F(ShownListTest, CellsShowTheDisplayTexts) {
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    const size_t row = RowNamed(shown, "/r/banana");
    ASSERT_LT(row, shown.Size());
    const TallyNode& banana = shown.Row(row);
    const std::string expected[] = {"/r/banana",
                                    "2",
                                    TotalText(banana),
                                    AverageText(banana),
                                    ShareOfTotalText(banana),
                                    ShareOfDiskText(banana),
                                    OnDiskText(banana)};
    for (int column = 0; column < COLUMN_COUNT; ++column)
        EXPECT_EQ(shown.CellText(row, column), expected[column]) << column;
    EXPECT_EQ(shown.CellText(row, 2), "10.7 KB");
    EXPECT_EQ(shown.CellText(row, 3), "5.37 KB");
    EXPECT_EQ(shown.CellText(row, 7), "");
    EXPECT_EQ(shown.Units(), SizeUnits::Automatic);
    shown.SetUnits(SizeUnits::Kilobytes);
    EXPECT_EQ(shown.CellText(row, 2), "11 Kb");
    EXPECT_EQ(shown.CellText(row, 3), "6 Kb");
    EXPECT_EQ(shown.CellText(row, ON_DISK_COLUMN), FormatKilobytes(banana.bytesOnDisk));
    EXPECT_EQ(shown.CellText(row, 4), ShareOfTotalText(banana)) << "shares have no units";
    // The units stay with the list across fills.
    FillResults(survey, &shown, nullptr, VIEW_BYROOTFOLDER);
    EXPECT_EQ(shown.CellText(RowNamed(shown, "/r/banana"), 2), "11 Kb");
}

// A comparison opens by its Change, in every view, until the user sorts it
// by another column: that sort holds across the views until another
// comparison is shown, which opens by its Change again.
TEST_F(ShownListTest, AComparisonKeepsItsChangeOrderUntilTheUserSortsIt) {
    SurveyDocument saved;
    std::string error;
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
        views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    ASSERT_TRUE(ReadJsonDocument(JsonText(DocumentOf(survey, std::move(views))), &saved, &error)) << error;
    ListComparison first(saved, "/saved.json", "2026-12-31 12:00");
    ListComparison second(saved, "/saved.json", "2026-12-31 12:00");

    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER}) {
        FillResults(survey, &shown, nullptr, mode, &first);
        EXPECT_EQ(shown.SortColumn(), CHANGE_COLUMN) << ViewName(mode);
        EXPECT_FALSE(shown.SortAscending());
    }
    shown.SortOnClick(2);
    EXPECT_EQ(shown.SortColumn(), 2);
    EXPECT_FALSE(shown.SortAscending()) << "a number, largest first";
    for (int mode : {VIEW_BYROOTFOLDER, VIEW_BYTYPE, VIEW_BYFOLDER}) {
        SCOPED_TRACE(ViewName(mode));
        FillResults(survey, &shown, nullptr, mode, &first);
        EXPECT_EQ(shown.SortColumn(), 2);
        EXPECT_FALSE(shown.SortAscending());
        const std::vector<uint64_t> sizes = Sizes(shown);
        EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
    }
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER, &second);
    EXPECT_EQ(shown.SortColumn(), CHANGE_COLUMN) << "another comparison opens by its Change";
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    EXPECT_EQ(shown.SortColumn(), 2) << "without one, by Size";
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER, &first);
    EXPECT_EQ(shown.SortColumn(), CHANGE_COLUMN) << "shown again after none, by its Change";
}

// A copy is the list as it was, to show again after the model has moved on
// (Back): its rows, view, selection, sort and place.
TEST_F(ShownListTest, ACopyKeepsWhatTheListShowed) {
    FillResults(survey, &shown, nullptr, VIEW_BYROOTFOLDER);
    shown.SortOnClick(2);
    shown.SortOnClick(2);
    shown.Select(1, true);
    shown.place.focused = &shown.Row(1);
    shown.place.topRow = 1;
    const ShownList copy = shown;
    FillResults(survey, &shown, nullptr, VIEW_BYTYPE);
    EXPECT_EQ(copy.Mode(), VIEW_BYROOTFOLDER);
    EXPECT_EQ(copy.Size(), TalliesOf(survey, VIEW_BYROOTFOLDER).size());
    EXPECT_EQ(copy.SortColumn(), 2);
    EXPECT_FALSE(copy.SortAscending());
    EXPECT_EQ(copy.SelectedTallies(), std::vector<const TallyNode*>{&copy.Row(1)});
    EXPECT_EQ(copy.place.focused, &copy.Row(1));
    EXPECT_EQ(copy.place.topRow, 1u);
    EXPECT_EQ(shown.place.focused, nullptr) << "new rows have no place yet";
    // Shown again, it goes on from its own sort.
    shown = copy;
    shown.SortOnClick(2);
    EXPECT_TRUE(shown.SortAscending());
    EXPECT_EQ(shown.SelectedCount(), 1u);
}

// Files stand in the list in place of tallies: six columns of their own,
// largest first, sorts that keep the selection with its files, no tallies
// to act on, and a copy that shows them again after tallies have come.
TEST_F(ShownListTest, FilesAreRowsOfTheirOwn) {
    FillResults(survey, &shown, nullptr, VIEW_BYTYPE);
    shown.ShowFiles(std::make_shared<FileView>(LargestFilesOf(survey, SizeUnits::Automatic)));
    ASSERT_TRUE(shown.ShowsFiles());
    EXPECT_EQ(shown.Mode(), VIEW_FILES);
    EXPECT_EQ(shown.Comparison(), nullptr);
    ASSERT_EQ(shown.Size(), 5u);
    EXPECT_TRUE(shown.Rows().empty());
    ASSERT_EQ(shown.ColumnCount(), FILE_COLUMN_COUNT);
    const ColumnTitle titles[] = {ColumnTitle::Name, ColumnTitle::Folder, ColumnTitle::Type,
                                  ColumnTitle::Size, ColumnTitle::OnDisk, ColumnTitle::Modified};
    for (int column = 0; column < FILE_COLUMN_COUNT; ++column) EXPECT_EQ(shown.TitleOf(column), titles[column]);
    auto names = [this] {
        std::vector<std::string> all;
        for (size_t row = 0; row < shown.Size(); ++row) all.push_back(shown.NameOf(row));
        return all;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "s.mp3", "b.png", "keep.txt", "c.txt"}));
    // Largest first, as a sort by Size from the largest down, each cell the file's own text.
    EXPECT_EQ(shown.SortColumn(), FILE_SIZE);
    EXPECT_FALSE(shown.SortAscending());
    EXPECT_EQ(shown.File(0).name, "a.txt");
    EXPECT_EQ(shown.CellText(0, FILE_FOLDER), "/r/banana");
    EXPECT_EQ(shown.CellText(0, FILE_TYPE), "Text");
    // Sizes read in the units chosen, in the list and in what is copied of it.
    EXPECT_EQ(shown.CellText(0, FILE_SIZE), FormatAutomaticSize(shown.File(0).size));
    EXPECT_EQ(shown.ShownFiles(false).rows[0].texts[FILE_ON_DISK], FormatAutomaticSize(shown.File(0).bytesOnDisk));
    shown.SetUnits(SizeUnits::Kilobytes);
    EXPECT_EQ(shown.CellText(0, FILE_SIZE), FormatKilobytes(shown.File(0).size));
    EXPECT_EQ(shown.CellText(0, FILE_ON_DISK), FormatKilobytes(shown.File(0).bytesOnDisk));
    EXPECT_EQ(shown.ShownFiles(false).rows[0].texts[FILE_SIZE], FormatKilobytes(shown.File(0).size));
    shown.SetUnits(SizeUnits::Automatic);
    EXPECT_EQ(shown.CellText(0, FILE_COLUMN_COUNT), "");
    EXPECT_EQ(shown.File(1).name, "s.mp3");
    EXPECT_FALSE(shown.IsGone(0));
    EXPECT_EQ(shown.PictureOf(0), kDefaultPicture) << "the fake platform gives no icons";

    // The selection goes with its file through a sort by name, ignoring case.
    shown.Select(1, true);
    shown.SortOnClick(FILE_NAME);
    const std::vector<std::string> byName = names();
    std::vector<std::string> sorted = byName;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(byName, sorted);
    ASSERT_NE(shown.FirstSelectedFile(), nullptr);
    EXPECT_EQ(shown.FirstSelectedFile()->name, "s.mp3");
    const FileView chosen = shown.ShownFiles(true);
    ASSERT_EQ(chosen.rows.size(), 1u);
    EXPECT_EQ(chosen.rows[0].name, "s.mp3");
    EXPECT_EQ(shown.ShownFiles(false).rows.size(), 5u);
    EXPECT_EQ(shown.ShownFiles(false).rows[0].name, byName[0]) << "in the order shown";
    // Nothing of them is a tally.
    EXPECT_TRUE(shown.SelectedTallies().empty());
    EXPECT_EQ(shown.FirstSelected(), nullptr);
    shown.SelectAll(true);
    EXPECT_EQ(shown.SelectedCount(), 5u);

    // Shown again after tallies, in the order and with the selection it had.
    shown.SelectAll(false);
    shown.Select(0, true);
    shown.place.focused = shown.KeyOf(0);
    const ShownList copy = shown;
    FillResults(survey, &shown, nullptr, VIEW_BYTYPE);
    EXPECT_FALSE(shown.ShowsFiles());
    EXPECT_EQ(shown.ColumnCount(), COLUMN_COUNT);
    EXPECT_EQ(shown.TitleOf(0), ColumnTitle::Type);
    shown = copy;
    EXPECT_EQ(names(), byName);
    EXPECT_EQ(shown.FirstSelectedFile()->name, byName[0]);
    EXPECT_EQ(shown.place.focused, shown.KeyOf(0));
    // The next click on Name turns the order round; a folder sorts from A, Modified from the newest.
    shown.SortOnClick(FILE_NAME);
    EXPECT_EQ(shown.NameOf(0), byName.back());
    shown.SortOnClick(FILE_FOLDER);
    EXPECT_TRUE(shown.SortAscending());
    shown.SortOnClick(FILE_MODIFIED);
    EXPECT_FALSE(shown.SortAscending());
}

// The age view's rows are periods: its first column says so.
TEST_F(ShownListTest, TheAgeViewsFirstColumnIsThePeriod) {
    shown.SortBy(static_cast<int>(ColumnTitle::Size), false);
    shown.Show(VIEW_BYAGE, {}, nullptr);
    EXPECT_EQ(shown.TitleOf(0), ColumnTitle::Period);
    EXPECT_EQ(shown.SortColumn(), -1) << "periods stay newest first, unsorted";
    EXPECT_EQ(shown.ColumnCount(), COLUMN_COUNT);
    // The survey's periods, without a picture: a period is no folder.
    const std::unique_ptr<DrillDown> ages = AgesOf(survey);
    FillPart(*ages, &shown, nullptr);
    ASSERT_GT(shown.Size(), 0u);
    EXPECT_EQ(shown.Mode(), VIEW_BYAGE);
    for (size_t row = 0; row < shown.Size(); ++row) EXPECT_EQ(shown.PictureOf(row), kNoPicture) << row;
}

// While a survey runs its rows are shown again and again, more each time:
// each update keeps the sort (applied to the new rows too) and the selected
// tallies, wherever their rows go.
TEST_F(ShownListTest, AnUpdateSortsTheNewRowsAndKeepsTheSelectionByTally) {
    std::vector<TallyNode*> all;
    for (const TallyNode* node : TalliesOf(survey, VIEW_BYFOLDER)) all.push_back(const_cast<TallyNode*>(node));
    ASSERT_EQ(all.size(), 4u);
    // The rows open largest first; the smaller of the two is chosen.
    shown.Show(VIEW_BYFOLDER, {all[0], all[1]});
    ASSERT_EQ(shown.SortColumn(), 2);
    shown.Select(1, true);
    const TallyNode* chosen = &shown.Row(1);

    shown.Update({all[0], all[1], all[2]});
    ASSERT_EQ(shown.Size(), 3u);
    std::vector<uint64_t> opened = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(opened.rbegin(), opened.rend())) << "the opening sort goes on";
    EXPECT_EQ(shown.FirstSelected(), chosen);
    EXPECT_EQ(shown.SelectedCount(), 1u);

    shown.SortOnClick(2);
    shown.SortOnClick(2); // the largest first
    ASSERT_FALSE(shown.SortAscending());
    shown.Update({all[0], nullptr, all[1], all[2], all[3]});
    ASSERT_EQ(shown.Size(), 4u) << "a null row is left out";
    std::vector<uint64_t> sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << "the new rows take their places in the sort";
    EXPECT_EQ(shown.Mode(), VIEW_BYFOLDER);
    EXPECT_EQ(shown.SortColumn(), 2);
    ASSERT_EQ(shown.SelectedCount(), 1u);
    EXPECT_EQ(shown.FirstSelected(), chosen);
    for (size_t row = 0; row < shown.Size(); ++row)
        EXPECT_EQ(shown.IsSelected(row), &shown.Row(row) == chosen) << "row " << row;

    // By name, with rows the survey's learnt order does not cover yet.
    shown.UseNameOrder(nullptr);
    shown.SortBy(0, true);
    shown.Update(all);
    EXPECT_EQ(Names(shown), (std::vector<std::string>{"/r", "/r/Apple", "/r/banana", "/r/cherry"}));
    EXPECT_EQ(shown.FirstSelected(), chosen);
}

// When the survey has ended its rows are shown anew from its collection,
// then take the sort, the selection and the place the user had given the
// rows shown while it ran; what pointed at a row no longer there points
// nowhere.
TEST_F(ShownListTest, TheRowsShownAnewKeepTheSortSelectionAndPlaceOfTheRowsBefore) {
    std::vector<TallyNode*> all;
    for (const TallyNode* node : TalliesOf(survey, VIEW_BYFOLDER)) all.push_back(const_cast<TallyNode*>(node));
    ShownList before;
    before.Show(VIEW_BYFOLDER, {all[0], all[1], all[3]});
    before.SortBy(2, false);
    before.Select(0, true);
    before.Select(2, true);
    const std::set<const TallyNode*> chosen = Chosen(before);
    before.place.focused = all[1];
    before.place.mark = all[3];
    before.place.topRow = 1;

    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    ASSERT_EQ(shown.SelectedCount(), 0u);
    shown.KeepFrom(before);
    ASSERT_EQ(shown.Size(), 4u);
    EXPECT_EQ(shown.SortColumn(), 2);
    EXPECT_FALSE(shown.SortAscending());
    const std::vector<uint64_t> sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
    EXPECT_EQ(Chosen(shown), chosen);
    EXPECT_EQ(shown.place.focused, all[1]);
    EXPECT_EQ(shown.place.mark, all[3]);
    EXPECT_EQ(shown.place.topRow, 1u);

    // Fewer rows (another view's) than the place names.
    FillResults(survey, &shown, nullptr, VIEW_BYTYPE);
    shown.KeepFrom(before);
    EXPECT_EQ(shown.SelectedCount(), 0u);
    EXPECT_EQ(shown.place.focused, nullptr);
    EXPECT_EQ(shown.place.mark, nullptr);
    EXPECT_LT(shown.place.topRow, std::max<size_t>(shown.Size(), 1u));
}

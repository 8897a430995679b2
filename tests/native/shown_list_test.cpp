// What the results list shows, as the model that the window's list draws:
// the rows of a view, the sort and its direction across view switches, the
// selection by tally, the comparison's rows and column, and a copy to show
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "engine/tally.h"
#include "fake_platform.h"
#include "results/document_reader.h"
#include "results/document_json.h"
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

// A click sorts ascending, the same column again descending; the selected
// tallies stay selected wherever their rows go.
TEST_F(ShownListTest, ASortMovesTheRowsAndTheSelectionStaysWithItsTallies) {
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    ASSERT_EQ(shown.Size(), 4u);
    EXPECT_EQ(shown.SortColumn(), -1) << "no sort before the first click";
    shown.Select(0, true);
    shown.Select(2, true);
    const std::set<const TallyNode*> chosen = Chosen(shown);
    ASSERT_EQ(chosen.size(), 2u);
    struct Click {
        int column;
        bool ascending;
    };
    for (const Click& click : {Click{2, true}, Click{2, false}, Click{1, true}, Click{2, true}}) {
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
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    shown.SortBy(2, false);
    sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
    shown.SortOnClick(2);
    EXPECT_TRUE(shown.SortAscending()) << "a click after SortBy goes the other way";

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

// A view switch shows its collection in collection order with nothing
// selected, and keeps the sort to go on from.
TEST_F(ShownListTest, AViewSwitchComesInCollectionOrderAndKeepsTheSortToGoOnFrom) {
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    shown.SortOnClick(2);
    shown.Select(1, true);
    for (int mode : {VIEW_BYTYPE, VIEW_BYROOTFOLDER, VIEW_BYFOLDER}) {
        SCOPED_TRACE(ViewName(mode));
        FillResults(survey, &shown, nullptr, mode);
        const std::vector<const TallyNode*> collection = TalliesOf(survey, mode);
        EXPECT_EQ(std::vector<const TallyNode*>(shown.Rows().begin(), shown.Rows().end()), collection);
        EXPECT_EQ(shown.Mode(), mode);
        EXPECT_EQ(shown.TitleOf(0), mode == VIEW_BYTYPE ? ColumnTitle::Type : ColumnTitle::Folder);
        EXPECT_EQ(shown.SelectedCount(), 0u);
        EXPECT_EQ(shown.SortColumn(), 2);
    }
    EXPECT_TRUE(shown.SortAscending());
    shown.SortOnClick(2);
    EXPECT_FALSE(shown.SortAscending()) << "the click after the switch turns the last sort round";
    const std::vector<uint64_t> sizes = Sizes(shown);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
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
        // By type the MP3 files are there still: nothing of the type is gone.
        if (c.mode != VIEW_BYTYPE) {
            EXPECT_TRUE(shown.IsGone(present));
            EXPECT_EQ(NameText(shown.Row(present)), c.gone);
            EXPECT_EQ(shown.CellText(present, CHANGE_COLUMN), "-49 Kb");
        }
        for (size_t row = 0; row < present; ++row) EXPECT_FALSE(shown.IsGone(row)) << row;
        // Largest growth first: banana grew by 6,000 bytes.
        shown.SortBy(CHANGE_COLUMN, false);
        EXPECT_EQ(shown.CellText(0, CHANGE_COLUMN), "+6 Kb");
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
    EXPECT_FALSE(shown.IsGone(0)) << "what is there comes first";

    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    EXPECT_EQ(shown.Comparison(), nullptr);
    EXPECT_EQ(shown.ColumnCount(), COLUMN_COUNT);
    EXPECT_EQ(shown.CellText(0, CHANGE_COLUMN), "");
}

// Each cell as the list shows it, by the display rules.
TEST_F(ShownListTest, CellsShowTheDisplayTexts) {
    FillResults(survey, &shown, nullptr, VIEW_BYFOLDER);
    ASSERT_EQ(NameText(shown.Row(1)), "/r/banana");
    const TallyNode& banana = shown.Row(1);
    const std::string expected[] = {
        "/r/banana", "2", TotalText(banana), AverageText(banana), ShareOfTotalText(banana), ShareOfDiskText(banana)};
    for (int column = 0; column < 6; ++column) EXPECT_EQ(shown.CellText(1, column), expected[column]) << column;
    EXPECT_EQ(shown.CellText(1, 2), "11 Kb");
    EXPECT_EQ(shown.CellText(1, 7), "");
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

// While a survey runs its rows are shown again and again, more each time:
// each update keeps the sort (applied to the new rows too) and the selected
// tallies, wherever their rows go; without a sort the rows come as given.
TEST_F(ShownListTest, AnUpdateSortsTheNewRowsAndKeepsTheSelectionByTally) {
    std::vector<TallyNode*> all;
    for (const TallyNode* node : TalliesOf(survey, VIEW_BYFOLDER)) all.push_back(const_cast<TallyNode*>(node));
    ASSERT_EQ(all.size(), 4u);
    // "/r/banana" (11,000 bytes) is the largest; "/r" (1,000) the second row.
    shown.Show(VIEW_BYFOLDER, {all[0], all[1]});
    shown.Select(0, true);
    const TallyNode* chosen = all[0];

    shown.Update({all[0], all[1], all[2]});
    EXPECT_EQ(std::vector<TallyNode*>(shown.Rows()), (std::vector<TallyNode*>{all[0], all[1], all[2]}))
        << "no sort: as given";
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

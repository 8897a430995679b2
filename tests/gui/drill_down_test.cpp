// From a type to its folders and from a folder to its types, in the real
// window with real input: Show Folders and Show Types through the context
// menu (Shift+F10 and a right click), View > Back by Alt+Left and Backspace
// with the sort, selection, title and status bar as they were, a view chosen
// leaving the drill-down, Find and Graph... inside one, a comparison shown
// on the three views only, and a new survey dropping them.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/compare_commands.h"
#include "app/main_controller.h"
#include "app/find_window.h"
#include "app/main_window.h"
#include "app/process_state.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "res/resource.h"
#include "results/column_titles.h"
#include "results/result_rows.h"
#include "results/survey_document.h"
#include "results/tally_display.h"
#include "results/view_mode.h"
#include "tests/gui/gated_platform.h"
#include "tests/gui/graph_test_support.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"
#include "tests/gui/search_windows.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

HWND List(HWND main) { return gui::ListWindow(main); }

using gui::FocusedRow;
using gui::RowNamed;
using gui::SelectedRows;
using input::ChooseFromContextMenu;
using input::FocusRowByKeys;

// The type row whose patterns are these, as the shell of this prefix names it.
int TypeRowWithPatterns(HWND main, const std::string& patterns) {
    for (int row = 0, count = gui::RowCount(main); row < count; ++row) {
        TallyNode* node = gui::RowTally(main, row);
        if (node != nullptr && PatternsText(*node) == patterns) return row;
    }
    return -1;
}

std::vector<std::string> StatusTexts(HWND main) {
    std::vector<std::string> texts;
    for (size_t part = 0; part < gui::StatusEdges(main).size(); ++part)
        texts.push_back(gui::StatusText(main, static_cast<int>(part)));
    return texts;
}

bool IsBackGray(HWND main) { return (GetMenuState(gui::OpenMenuBar(main), IDM_BACK, MF_BYCOMMAND) & MF_GRAYED) != 0; }

void ShiftF10() { input::Press(VK_F10, {VK_SHIFT}); }

// A right click on the middle of `row`'s name.
std::function<void()> RightClickOn(HWND main, int row) {
    return [main, row] {
        RECT label{};
        label.left = LVIR_LABEL;
        SendMessageA(List(main), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
        POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        ClientToScreen(List(main), &at);
        input::RightClick(at);
    };
}

// The survey's numbers of one row, as texts.
ResultRow RowNow(HWND main, int row) { return RowOf(*gui::RowTally(main, row)); }

// .txt in three folders, .ini in two, one .htm, and an empty folder.
std::vector<gui::FixtureEntry> Entries() {
    return {{"a.txt", 3000},     {"x.ini", 10},      {"docs/b.txt", 5000},
            {"docs/c.txt", 100}, {"docs/y.ini", 20}, {"docs/deep/d.txt", 70000},
            {"other/e.htm", 50}, {"empty/", 0}};
}

class DrillDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.Created());
        SetWindowPos(app, nullptr, 0, 0, 800, 400, SWP_NOZORDER | SWP_NOMOVE);
        ASSERT_TRUE(input::BringToFront(app));
        ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        ASSERT_TRUE(input::BringToFront(app));
    }
    FixtureTree tree{Entries()};
    AppWindow app;
};

} // namespace

// By File Type, sorted by size and a row chosen: Show Folders through the
// context menu lists the folders of that type, largest first, titled and
// totalled as that type; Alt+Left and Backspace come back to the sorted rows
// with the same row selected and focused; a view chosen leaves the drill-down.
TEST_F(DrillDownTest, ShowFoldersOfATypeAndBackKeepTheSortAndSelection) {
    const std::string mainTitle = gui::WindowText(app);
    gui::ClickHeader(app, 2);
    gui::ClickHeader(app, 2); // the largest first
    const int textRow = TypeRowWithPatterns(app, "*.txt");
    ASSERT_GE(textRow, 0);
    FocusRowByKeys(app, textRow);
    const std::vector<std::vector<std::string>> before = gui::Rows(app);
    const std::vector<std::string> statusBefore = StatusTexts(app);
    const std::string type = gui::Cell(app, textRow, 0);
    const ResultRow typeRow = RowNow(app, textRow);
    ASSERT_EQ(typeRow.files, 4u);

    for (WORD back : {WORD(VK_LEFT), WORD(VK_BACK)}) {
        SCOPED_TRACE(back == VK_LEFT ? "Alt+Left" : "Backspace");
        const std::vector<std::string> menu = ChooseFromContextMenu(ShiftF10, 'O');
        EXPECT_EQ(menu, (std::vector<std::string>{"Show F&olders", "&Find", "Show F&iles", "Show &Ages"}));
        EXPECT_EQ(gui::WindowText(app), type + " in " + tree.Root() + " - Plinkard");
        if (back == VK_LEFT) items::Shoot(app, "show-folders");
        EXPECT_EQ(gui::Header(app, 0), "Folder");
        EXPECT_EQ(gui::Names(app), (std::vector<std::string>{tree.Path("docs/deep"), tree.Path("docs"), tree.Root()}))
            << "the folders holding the type, the largest first";
        EXPECT_EQ(gui::Cell(app, 0, 1), "1");
        EXPECT_EQ(gui::Cell(app, 0, 2), "68.3 KB");
        EXPECT_EQ(gui::Cell(app, 1, 1), "2");
        EXPECT_EQ(gui::Cell(app, 0, 4), "89 %") << "70,000 of the type's 78,100 bytes";
        EXPECT_EQ(gui::Cell(app, 2, 4), "3.8 %");
        EXPECT_EQ(StatusTexts(app),
                  (std::vector<std::string>{"3 directories", "4 files", typeRow.texts[2],
                                            typeRow.texts[ON_DISK_COLUMN] + " on disk", statusBefore[4]}))
            << "the type's totals";
        EXPECT_FALSE(IsBackGray(app));
        for (UINT view : {IDM_BYTYPE, IDM_BYFOLDER, IDM_BYROOTFOLDER}) EXPECT_FALSE(gui::IsChecked(app, view));
        EXPECT_EQ(GetFocus(), List(app));

        ASSERT_TRUE(input::BringToFront(app));
        if (back == VK_LEFT) input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
        else input::PressAndPump(VK_BACK, {}, 300);
        EXPECT_EQ(gui::Rows(app), before);
        EXPECT_EQ(SelectedRows(app), std::vector<int>{textRow});
        EXPECT_EQ(FocusedRow(app), textRow);
        EXPECT_EQ(gui::WindowText(app), mainTitle);
        EXPECT_EQ(StatusTexts(app), statusBefore);
        EXPECT_EQ(gui::Header(app, 0), "Type");
        EXPECT_TRUE(IsBackGray(app));
        EXPECT_TRUE(gui::IsChecked(app, IDM_BYTYPE));
    }
    // The sort came back with the rows: the next click on Size turns it round.
    gui::ClickHeader(app, 2);
    std::vector<std::vector<std::string>> reversed(before.rbegin(), before.rend());
    EXPECT_EQ(gui::Rows(app), reversed);

    // Any view chosen leaves the drill-down: Ctrl+2 shows By Folder, under the survey's title.
    ChooseFromContextMenu(ShiftF10, 'O');
    ASSERT_NE(gui::WindowText(app), mainTitle);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('2', {VK_CONTROL}, 300);
    EXPECT_EQ(gui::WindowText(app), mainTitle);
    EXPECT_TRUE(IsBackGray(app));
    EXPECT_TRUE(gui::IsChecked(app, IDM_BYFOLDER));
    EXPECT_EQ(gui::RowCount(app), 5) << "every folder";
    EXPECT_EQ(StatusTexts(app), statusBefore);
    input::PressAndPump(VK_BACK, {}, 200);
    EXPECT_EQ(gui::RowCount(app), 5) << "Back has nothing to go back to";
}

// By Folder and By Root Folder: Show Types on a right-clicked row gives the
// folder's own types, or those of all beneath it, titled as a survey of the
// folder; inside, Enter finds the type in that folder, Show Folders looks
// within it, Graph... draws the part, and Back goes out one step at a time.
TEST_F(DrillDownTest, ShowTypesOfAFolderFindGraphAndNestedBack) {
    gui::CloseFindWindows closeFinds;
    graphtest::GraphWindowSweeper sweeper;
    const std::string docs = tree.Path("docs");
    gui::Command(app, IDM_BYFOLDER);
    const std::vector<std::vector<std::string>> folders = gui::Rows(app);
    const int docsRow = RowNamed(app, docs);
    ASSERT_GE(docsRow, 0);
    const ResultRow docsOwn = RowNow(app, docsRow);
    EXPECT_EQ(ChooseFromContextMenu(RightClickOn(app, docsRow), 'T'),
              (std::vector<std::string>{"Show &Types", "&Open", "&Start from here", "Show F&iles"}));
    EXPECT_EQ(gui::WindowText(app), docs + " - Plinkard");
    EXPECT_EQ(gui::Header(app, 0), "Type");
    ASSERT_EQ(gui::RowCount(app), 2) << "its own .ini and .txt files";
    const int ownText = TypeRowWithPatterns(app, "*.txt");
    ASSERT_GE(ownText, 0);
    EXPECT_EQ(gui::Cell(app, ownText, 1), "2");
    EXPECT_EQ(gui::Cell(app, ownText, 4), "99 %") << "5,100 of the folder's 5,120 bytes";
    EXPECT_EQ(StatusTexts(app)[0], "1 directory");
    EXPECT_EQ(StatusTexts(app)[1], docsOwn.texts[1] + " files");
    EXPECT_EQ(StatusTexts(app)[2], docsOwn.texts[2]);
    EXPECT_EQ(StatusTexts(app)[3], docsOwn.texts[ON_DISK_COLUMN] + " on disk");
    input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
    EXPECT_EQ(gui::Rows(app), folders);

    gui::Command(app, IDM_BYROOTFOLDER);
    const int docsRoot = RowNamed(app, docs);
    ASSERT_GE(docsRoot, 0);
    const ResultRow docsAll = RowNow(app, docsRoot);
    ChooseFromContextMenu(RightClickOn(app, docsRoot), 'T');
    EXPECT_EQ(gui::WindowText(app), docs + " - Plinkard");
    const int allText = TypeRowWithPatterns(app, "*.txt");
    ASSERT_GE(allText, 0);
    EXPECT_EQ(gui::Cell(app, allText, 1), "3") << "docs/deep's too";
    EXPECT_EQ(StatusTexts(app)[0], "2 directories");
    EXPECT_EQ(StatusTexts(app)[2], docsAll.texts[2]);
    EXPECT_EQ(StatusTexts(app)[3], docsAll.texts[ON_DISK_COLUMN] + " on disk");
    const std::vector<std::vector<std::string>> types = gui::Rows(app);
    const std::string type = gui::Cell(app, allText, 0);
    items::Shoot(app, "show-types-of-root-folder");

    // Find from the menu, in the folder whose types these are.
    FocusRowByKeys(app, allText);
    ChooseFromContextMenu(ShiftF10, 'F');
    gui::PumpFor(500);
    std::vector<HWND> found = gui::FindWindows();
    ASSERT_EQ(found.size(), 1u);
    HWND page = FindWindowExA(found[0], nullptr, nullptr, FIND_PAGE_TITLE);
    EXPECT_EQ(gui::WindowText(GetDlgItem(page, FIND_LOOKIN_ID)), docs);
    EXPECT_EQ(gui::WindowText(GetDlgItem(page, FIND_NAMEFIELD_ID)), "*.txt");
    DestroyWindow(found[0]);
    gui::PumpPending();

    // Show Folders within it, then a graph of that part.
    ASSERT_TRUE(input::BringToFront(app));
    ChooseFromContextMenu(ShiftF10, 'O');
    EXPECT_EQ(gui::WindowText(app), type + " in " + docs + " - Plinkard");
    EXPECT_EQ(gui::Names(app), (std::vector<std::string>{tree.Path("docs/deep"), docs})) << "not the root's own";
    EXPECT_EQ(StatusTexts(app)[1], "3 files");
    items::Shoot(app, "show-folders-within-show-types");
    {
        gui::DialogWatcher yes("Plinkard", IDYES);
        ASSERT_TRUE(input::BringToFront(app));
        input::PressAndPump('G', {VK_CONTROL}, 500);
        EXPECT_EQ(yes.Count(), 1) << "nothing selected: the first rows, once asked";
    }
    std::vector<HWND> graphs = sweeper.New();
    ASSERT_EQ(graphs.size(), 1u);
    items::Shoot(graphs[0], "graph-of-show-folders");
    const graphtest::ChartCopy chart = graphtest::ReadChart(graphs[0]);
    EXPECT_EQ(chart.title, type + " in " + docs);
    ASSERT_EQ(chart.slices.size(), 2u);
    EXPECT_EQ(chart.slices[0].name, tree.Path("docs/deep"));
    EXPECT_EQ(chart.slices[0].value, 70000u);
    EXPECT_EQ(chart.total, 75100u) << "the part's total";

    // Back one step, then another.
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_BACK, {}, 300);
    EXPECT_EQ(gui::Rows(app), types);
    EXPECT_EQ(gui::WindowText(app), docs + " - Plinkard");
    EXPECT_EQ(StatusTexts(app)[0], "2 directories");
    EXPECT_EQ(FocusedRow(app), allText);
    input::PressAndPump(VK_BACK, {}, 300);
    EXPECT_EQ(gui::Cell(app, docsRoot, 0), docs);
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    EXPECT_TRUE(IsBackGray(app));
}

// A comparison is of the three views: a drill-down shows no Change column
// and no fifth status part, Back brings both back with the rows as sorted by
// their change; a new survey (F5) drops the drill-downs.
TEST_F(DrillDownTest, AComparisonStaysWithTheViewsAndASurveyDropsTheDrillDowns) {
    const std::string saved = tree.Path("saved.json");
    {
        Survey& survey = *MainSurvey(app);
        std::vector<ResultView> views;
        for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
            views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
        std::ofstream(saved, std::ios::binary) << JsonText(DocumentOf(survey, std::move(views)));
    }
    tree.Add({"docs/new.txt", 9000});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    const std::string mainTitle = gui::WindowText(app);
    OpenComparison(*MainControllerOf(app), saved);
    ASSERT_EQ(gui::ColumnCount(app), 8);
    const std::vector<std::string> compared = gui::Names(app);
    const std::vector<std::string> statusCompared = StatusTexts(app);
    ASSERT_EQ(statusCompared.size(), 6u);
    const int textRow = TypeRowWithPatterns(app, "*.txt");
    ASSERT_GE(textRow, 0);
    FocusRowByKeys(app, textRow);
    ChooseFromContextMenu(ShiftF10, 'O');
    EXPECT_EQ(gui::ColumnCount(app), 7);
    EXPECT_EQ(StatusTexts(app).size(), 5u);
    EXPECT_EQ(gui::Names(app)[0], tree.Path("docs/deep"));
    input::PressAndPump(VK_BACK, {}, 300);
    EXPECT_EQ(gui::ColumnCount(app), 8);
    EXPECT_EQ(gui::Names(app), compared);
    EXPECT_EQ(StatusTexts(app), statusCompared);

    ChooseFromContextMenu(ShiftF10, 'O');
    ASSERT_FALSE(IsBackGray(app));
    ASSERT_TRUE(input::BringToFront(app));
    input::Press(VK_F5);
    gui::PumpFor(200);
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_TRUE(IsBackGray(app));
    EXPECT_EQ(gui::WindowText(app), mainTitle);
    EXPECT_EQ(gui::Header(app, 0), "Type");
    EXPECT_EQ(gui::ColumnCount(app), 8) << "the comparison stays, with the view";
    EXPECT_FALSE(MainControllerOf(app)->InDrillDown());
}

// Inside Show Folders: a second click on a name opens no edit box; Show
// Types on a folder of the part gives that folder's own types, and Back goes
// out one step at a time.
TEST_F(DrillDownTest, InsideShowFoldersNoNameIsEditedAndShowTypesGoesDeeper) {
    const int textRow = TypeRowWithPatterns(app, "*.txt");
    ASSERT_GE(textRow, 0);
    FocusRowByKeys(app, textRow);
    ChooseFromContextMenu(ShiftF10, 'O');
    const std::string title = gui::WindowText(app);
    const std::vector<std::vector<std::string>> folders = gui::Rows(app);
    ASSERT_EQ(folders.size(), 3u);

    // A second click on a name opens no box to rename it.
    EXPECT_EQ(input::EditNameInPlace(app, 0), nullptr);
    EXPECT_EQ(gui::WindowText(app), title) << "still the folders of the type";
    EXPECT_EQ(gui::Rows(app), folders);

    const int deep = RowNamed(app, tree.Path("docs/deep"));
    ASSERT_GE(deep, 0);
    EXPECT_EQ(ChooseFromContextMenu(RightClickOn(app, deep), 'T'),
              (std::vector<std::string>{"Show &Types", "&Open", "&Start from here", "Show F&iles"}));
    EXPECT_EQ(gui::WindowText(app), tree.Path("docs/deep") + " - Plinkard");
    ASSERT_EQ(gui::RowCount(app), 1);
    EXPECT_EQ(gui::Cell(app, 0, 1), "1");
    EXPECT_EQ(gui::Cell(app, 0, 4), "100 %");
    EXPECT_EQ(StatusTexts(app)[0], "1 directory");
    input::PressAndPump(VK_BACK, {}, 300);
    EXPECT_EQ(gui::Rows(app), folders);
    EXPECT_EQ(gui::WindowText(app), title);
    EXPECT_EQ(SelectedRows(app), std::vector<int>{deep}) << "the row Show Types was chosen on";
    input::PressAndPump(VK_BACK, {}, 300);
    EXPECT_EQ(gui::Header(app, 0), "Type");
    EXPECT_TRUE(IsBackGray(app));
}

// Show Folders and Show Types are gray in the context menu before the first
// survey and while one runs (Find too, then), and do nothing then if chosen
// all the same; a survey begun from a drill-down leaves it, and Back is gray
// meanwhile.
TEST(DrillDownBusyTest, TheNewItemsAreGrayBeforeTheFirstSurveyAndWhileOneRuns) {
    FixtureTree tree(Entries());
    FixtureTree held({{"gate/z.txt", 1}});
    GatedPlatform platform("gate");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(app.Created());
    struct Seen {
        std::vector<std::string> texts;
        std::vector<UINT> grayed;
    };
    // The menu the list opens on a right click on it (the notification the
    // click gives: the progress window may stand over the list).
    auto menuOf = [&](UINT view) {
        if (!gui::SurveyBusy()) gui::Command(app, view);
        gui::PopupMenuWatcher watcher;
        gui::RightClickList(app);
        gui::PumpUntil([&] { return watcher.Count() > 0; }, 5000);
        return Seen{watcher.Texts(), watcher.Grayed()};
    };
    auto expectGray = [&](bool gray, const char* when) {
        SCOPED_TRACE(when);
        const Seen types = menuOf(IDM_BYTYPE);
        EXPECT_EQ(types.texts, (std::vector<std::string>{"Show F&olders", "&Find", "Show F&iles", "Show &Ages"}));
        const std::vector<UINT> grayed = !gray ? std::vector<UINT>{}
                                         : gui::SurveyBusy()
                                             ? std::vector<UINT>{IDM_SHOWFOLDERS, IDM_FIND, IDM_SHOWFILES, IDM_SHOWAGES}
                                             : std::vector<UINT>{IDM_SHOWFOLDERS, IDM_SHOWFILES, IDM_SHOWAGES};
        EXPECT_EQ(types.grayed, grayed);
        if (!gui::SurveyBusy()) {
            const Seen folders = menuOf(IDM_BYFOLDER);
            EXPECT_EQ(folders.grayed, (gray ? std::vector<UINT>{IDM_SHOWTYPES, IDM_SHOWFILES} : std::vector<UINT>{}));
        }
        EXPECT_TRUE(IsBackGray(app));
    };
    {
        gui::DialogWatcher refusals("Plinkard", IDOK);
        expectGray(true, "before the first survey");
        for (UINT command : {IDM_SHOWFOLDERS, IDM_SHOWTYPES, IDM_BACK}) gui::Command(app, command);
        EXPECT_EQ(refusals.Count(), 0) << "nothing to say: the items are gray";
    }
    EXPECT_FALSE(MainControllerOf(app)->InDrillDown());

    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    expectGray(false, "after it");
    gui::Command(app, IDM_BYTYPE);
    ASSERT_TRUE(input::BringToFront(app));
    FocusRowByKeys(app, 0);
    ChooseFromContextMenu(ShiftF10, 'O');
    ASSERT_TRUE(MainControllerOf(app)->InDrillDown());

    gui::StartSurvey(app, held.Root());
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    EXPECT_FALSE(MainControllerOf(app)->InDrillDown()) << "the drill-down went with the survey's old results";
    // The new survey's rows may come meanwhile: its root's one type at most.
    EXPECT_LE(gui::RowCount(app), 1);
    expectGray(true, "while a survey runs");
    {
        gui::DialogWatcher refusals("Plinkard", IDOK);
        for (UINT command : {IDM_SHOWFOLDERS, IDM_BACK}) gui::Command(app, command);
        EXPECT_EQ(refusals.Count(), 0);
    }
    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WindowText(app), held.Root() + " - Plinkard");
    EXPECT_EQ(gui::RowCount(app), 1);
    expectGray(false, "after the second survey");
}

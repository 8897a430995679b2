// The results list by keyboard and mouse, with real input: the keys that move
// the focused row and the selection, Enter and Delete, the context menu at
// the focused row by Shift+F10 and the Menu key, the first column's width at
// every size, the tip of a cut cell, and the colour depth of the icons.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/find_window.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "ui/results_list.h"
#include "res/resource.h"
#include "results/tally_display.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"
#include "tests/gui/search_windows.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

HWND List(HWND main) { return gui::ListWindow(main); }

using gui::FocusedRow;
using gui::SelectedRows;

// A tree of `count` folders below the root, so that the list scrolls.
std::vector<gui::FixtureEntry> ManyFolders(int count) {
    std::vector<gui::FixtureEntry> entries;
    // Numbering from 100 keeps every name the same length for up to 900 folders, so text order is
    // also numeric order. Each folder holds one file; 40 folders give 41 rows by folder, the
    // root's included.
    for (int i = 0; i < count; ++i) entries.push_back({"folder" + std::to_string(100 + i) + "/f.txt", 10});
    return entries;
}

// Launches that reach the shell (Open's), recorded instead of made.
std::vector<std::string> LaunchedFiles;
// Stands in for the shell call: a null file name is recorded as an empty string, and TRUE reports
// success to the caller although nothing was started.
BOOL RecordLaunch(SHELLEXECUTEINFOA* info) {
    LaunchedFiles.push_back(info->lpFile ? info->lpFile : "");
    return TRUE;
}
// Holds the recorder in place for one scope. The list is shared by the whole file, so the
// constructor empties it before installing the hook; otherwise launches of an earlier test would
// be counted.
struct RecordLaunches {
    RecordLaunches() {
        LaunchedFiles.clear();
        SetShellLauncher(RecordLaunch);
    }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so the
    // recorder never outlasts its test.
    ~RecordLaunches() { SetShellLauncher(nullptr); }
};

// Called once for each window of the thread. The LPARAM carries the address of the caller's
// vector, and returning TRUE keeps the enumeration going past windows that are not visible tips.
BOOL CALLBACK AddShownTip(HWND window, LPARAM texts) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<std::string>*>(texts)->push_back(gui::WindowText(window));
    return TRUE;
}

// The visible tips of this thread's windows, with what each one shows.
std::vector<std::string> ShownTips() {
    std::vector<std::string> texts;
    // The enumeration is finished before this call returns, so handing the callback the address of
    // a local vector is sound.
    EnumThreadWindows(GetCurrentThreadId(), AddShownTip, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Each test gets a new main window, brought to the front because real key presses go to whichever
// window has the foreground. If either check fails in SetUp, the test body does not run.
class ResultsListInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.Created());
        ASSERT_TRUE(input::BringToFront(app));
    }
    AppWindow app;
};

TEST_F(ResultsListInputTest, KeysMoveTheFocusedRowAndTheSelection) {
    FixtureTree tree(ManyFolders(40));
    // A fixed, small size makes the 41 rows overflow the list, which the page keys need; the
    // checks on the page size below confirm it.
    SetWindowPos(app, nullptr, 0, 0, 700, 400, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    const int last = gui::RowCount(app) - 1;
    const int page = static_cast<int>(SendMessageA(List(app), LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_EQ(last, 40);
    ASSERT_GT(page, 2);
    // With a page smaller than the list, Page Down lands on a different row from End, so the two
    // keys cannot be confused.
    ASSERT_LT(page, last);
    struct Case {
        const char* what;
        WORD key;
        int focused;
    };
    // The cases form one sequence, each starting from the row the last one left. Page Down from
    // row 0 goes to the last row wholly in view: with 15 rows to a page, row 14. Page Up then
    // returns to 0, where the Shift+Down step after the loop begins.
    const Case cases[] = {
        {"Down: the first row", VK_DOWN, 0},
        {"Down again", VK_DOWN, 1},
        {"End", VK_END, last},
        {"Home", VK_HOME, 0},
        {"Up at the top", VK_UP, 0},
        {"Page Down", VK_NEXT, page - 1},
        {"Page Up", VK_PRIOR, 0},
    };
    ASSERT_EQ(FocusedRow(app), -1) << "a new fill focuses no row";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input::PressAndPump(c.key);
        EXPECT_EQ(FocusedRow(app), c.focused);
        EXPECT_EQ(SelectedRows(app), std::vector<int>{c.focused});
    }
    input::PressAndPump(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(FocusedRow(app), 1);
    EXPECT_EQ(SelectedRows(app), (std::vector<int>{0, 1})) << "Shift+Down extends the selection";
    EXPECT_EQ(GetFocus(), List(app));
}

// A click on `row`'s name while `modifiers` are held, as the mouse gives it.
void ClickRow(HWND main, int row, const std::vector<WORD>& modifiers = {}) {
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(List(main), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    POINT at{label.left + 20, (label.top + label.bottom) / 2};
    ClientToScreen(List(main), &at);
    std::vector<INPUT> down, up;
    for (WORD modifier : modifiers) {
        down.push_back(input::KeyEvent(modifier, false));
        up.push_back(input::KeyEvent(modifier, true));
    }
    if (!down.empty()) SendInput(static_cast<UINT>(down.size()), down.data(), sizeof(INPUT));
    gui::PumpFor(30);
    input::Click(at);
    gui::PumpFor(60);
    if (!up.empty()) SendInput(static_cast<UINT>(up.size()), up.data(), sizeof(INPUT));
    // Apart, so that two clicks are not one double click.
    gui::PumpFor(GetDoubleClickTime() + 50);
}

// What the program reads as selected is what the user selected on the list
// view, however it was chosen: keys, clicks with Shift or Ctrl, Select All.
TEST_F(ResultsListInputTest, TheModelSelectsWhatTheUserSelects) {
    FixtureTree tree(ManyFolders(12));
    SetWindowPos(app, nullptr, 0, 0, 700, 400, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    const ShownList& shown = MainResults(app)->Model();
    ASSERT_EQ(shown.Size(), 13u);
    SetFocus(List(app));
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {"Down", [] { input::PressAndPump(VK_DOWN); }, {0}},
        {"Shift+Down twice",
         [] {
             input::PressAndPump(VK_DOWN, {VK_SHIFT});
             input::PressAndPump(VK_DOWN, {VK_SHIFT});
         },
         {0, 1, 2}},
        {"a click", [this] { ClickRow(app, 5); }, {5}},
        {"Ctrl+Down thrice and Ctrl+Space",
         [] {
             for (int i = 0; i < 3; ++i) input::PressAndPump(VK_DOWN, {VK_CONTROL});
             input::PressAndPump(VK_SPACE, {VK_CONTROL});
         },
         {5, 8}},
        {"Shift+click", [this] { ClickRow(app, 11, {VK_SHIFT}); }, {8, 9, 10, 11}},
        {"Shift+End", [] { input::PressAndPump(VK_END, {VK_SHIFT}); }, {8, 9, 10, 11, 12}},
        {"Ctrl+A", [] { input::PressAndPump('A', {VK_CONTROL}); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // (A click on a selected row would begin editing its name.)
        {"Home after all", [] { input::PressAndPump(VK_HOME); }, {0}},
        {"a click", [this] { ClickRow(app, 3); }, {3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(SelectedRows(app), step.selected) << "the list view";
        std::vector<int> model;
        for (size_t row = 0; row < shown.Size(); ++row)
            if (shown.IsSelected(row)) model.push_back(static_cast<int>(row));
        EXPECT_EQ(model, step.selected) << "the model";
        EXPECT_EQ(shown.SelectedCount(), step.selected.size());
    }
}

// Typing a name's first letters goes to the next row whose name begins so,
// as in any list; the program answers for the rows the list view does not hold.
TEST_F(ResultsListInputTest, TypingANamesFirstLettersGoesToItsRow) {
    TallyNode apple(TextString("Apple"), nullptr), apricot(TextString("apricot"), nullptr),
        banana(TextString("Banana"), nullptr), berry(TextString("berry"), nullptr),
        cherry(TextString("cherry"), nullptr);
    ResultsList* results = MainResults(app);
    results->Show(VIEW_BYFOLDER, {&apple, &apricot, &banana, &berry, &cherry});
    SetFocus(List(app));
    struct Case {
        const char* what;
        std::vector<WORD> keys; // typed at once
        int focused;
    };
    const Case cases[] = {
        {"C", {'C'}, 4},
        {"B, round from the end", {'B'}, 2},
        {"B again: the next B", {'B'}, 3},
        {"A P R at once", {'A', 'P', 'R'}, 1},
        {"Z: no row begins so", {'Z'}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui::PumpFor(1200); // letters typed apart start a new search
        for (WORD key : c.keys) input::PressAndPump(key, {}, 30);
        gui::PumpFor(100);
        EXPECT_EQ(FocusedRow(app), c.focused);
        EXPECT_EQ(SelectedRows(app), std::vector<int>{c.focused});
    }
    results->Show(VIEW_BYFOLDER, {}); // before the tallies go
}

// Enter and a double click on a row drill down into it: the folders of a
// type, the types of a folder. Find and Open are left to the menu.
TEST_F(ResultsListInputTest, EnterAndADoubleClickDrillDownAndDeleteDoesNothing) {
    gui::CloseFindWindows cleanup;
    RecordLaunches record;
    FixtureTree tree({{"a.txt", 1}, {"b.log", 2}, {"sub/c.ini", 3}, {"sub/d.txt", 40}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    const std::string title = gui::WindowText(app);

    // By type, Enter on the row the keys reached: the folders of its type.
    gui::Command(app, IDM_BYTYPE);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_DOWN);
    input::PressAndPump(VK_DOWN);
    ASSERT_EQ(FocusedRow(app), 1);
    const std::string type = gui::Cell(app, 1, 0);
    input::PressAndPump(VK_RETURN, {}, 300);
    EXPECT_NE(gui::WindowText(app).find(type), std::string::npos) << gui::WindowText(app);
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    EXPECT_TRUE(gui::FindWindows().empty()) << "no search window";
    gui::Command(app, IDM_BACK);
    EXPECT_EQ(gui::WindowText(app), title);

    // By folder, a double click on a row: the types of that folder's files.
    gui::Command(app, IDM_BYFOLDER);
    ASSERT_TRUE(input::BringToFront(app));
    const int sub = gui::RowNamed(app, tree.Path("sub"));
    ASSERT_EQ(sub, 0) << "the largest folder first";
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(gui::ListWindow(app), LVM_GETITEMRECT, sub, reinterpret_cast<LPARAM>(&label));
    POINT at{label.left + 20, (label.top + label.bottom) / 2};
    ClientToScreen(gui::ListWindow(app), &at);
    input::Click(at);
    input::Click(at);
    gui::PumpFor(400);
    EXPECT_NE(gui::WindowText(app).find(tree.Path("sub")), std::string::npos) << gui::WindowText(app);
    EXPECT_EQ(gui::Header(app, 0), "Type");
    EXPECT_EQ(gui::RowCount(app), 2) << "the .ini and .txt of sub";
    EXPECT_TRUE(LaunchedFiles.empty()) << "nothing opened";
    EXPECT_EQ(SendMessageA(gui::ListWindow(app), LVM_GETEDITCONTROL, 0, 0), 0) << "no edit box";
    gui::Command(app, IDM_BACK);

    // A double click below the rows runs nothing.
    RECT client{};
    GetClientRect(gui::ListWindow(app), &client);
    POINT below{client.right / 2, client.bottom - 5};
    ClientToScreen(gui::ListWindow(app), &below);
    input::Click(below);
    input::Click(below);
    gui::PumpFor(400);
    EXPECT_EQ(gui::WindowText(app), title);
    EXPECT_EQ(gui::Header(app, 0), "Folder");

    // Delete: no command, no message, the rows and the files as they were.
    LaunchedFiles.clear();
    std::vector<std::vector<std::string>> rows = gui::Rows(app);
    gui::DialogWatcher boxes("Plinkard", IDOK);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_DELETE, {}, 300);
    EXPECT_EQ(gui::Rows(app), rows);
    EXPECT_TRUE(LaunchedFiles.empty());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(std::filesystem::exists(tree.Path("sub/c.ini")));
}

TEST_F(ResultsListInputTest, ShiftF10AndTheMenuKeyOpenTheMenuAtTheFocusedRow) {
    std::vector<gui::FixtureEntry> entries = ManyFolders(30);
    for (const char* name : {"x.log", "y.ini", "z.csv"}) entries.push_back({name, 1});
    FixtureTree tree(entries);
    SetWindowPos(app, nullptr, 0, 0, 700, 400, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    struct Case {
        const char* what;
        UINT view;
        WORD key;
        std::vector<WORD> modifiers;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"Shift+F10, by folder", IDM_BYFOLDER, VK_F10, {VK_SHIFT}, {"Show &Types", "&Open", "&Start from here"}},
        {"Menu key, by root folder", IDM_BYROOTFOLDER, VK_APPS, {}, {"Show &Types", "&Open", "&Start from here"}},
        {"Shift+F10, by type", IDM_BYTYPE, VK_F10, {VK_SHIFT}, {"Show F&olders", "&Find"}},
        {"Menu key, by type", IDM_BYTYPE, VK_APPS, {}, {"Show F&olders", "&Find"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui::Command(app, c.view);
        ASSERT_TRUE(input::BringToFront(app));
        // The focused row, well away from the mouse and from the list's top.
        input::PressAndPump(VK_END);
        input::PressAndPump(VK_UP);
        int row = FocusedRow(app);
        ASSERT_GE(row, 0);
        input::MouseAt(POINT{5, 5});
        gui::PumpFor(100);

        gui::PopupMenuWatcher watcher;
        input::Press(c.key, c.modifiers);
        ASSERT_TRUE(gui::PumpUntil([&] { return watcher.Count() == 1; }, 5000));
        gui::PumpFor(200);
        EXPECT_EQ(watcher.Texts(), c.texts);
        RECT label{};
        label.left = LVIR_LABEL;
        SendMessageA(List(app), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
        POINT expected{label.left, (label.top + label.bottom) / 2};
        ClientToScreen(List(app), &expected);
        RECT menu = watcher.Rect();
        EXPECT_EQ(menu.left, expected.x);
        EXPECT_EQ(menu.top, expected.y);

        // The keys belong to the list again once the menu is gone.
        input::PressAndPump(VK_UP);
        EXPECT_EQ(FocusedRow(app), row - 1);
    }
}

TEST_F(ResultsListInputTest, TheFirstColumnTakesTheSpareWidthAtEverySize) {
    FixtureTree tree(ManyFolders(60));
    struct Case {
        const char* what;
        int width;
        int height;
    };
    const Case cases[] = {
        {"narrow", 400, 300}, {"wide", 900, 500}, {"maximised", 0, 0}, {"restored", 0, 0}, {"medium", 700, 400},
    };
    for (bool filled : {false, true}) {
        if (filled) {
            // The rows bring a vertical scroll bar, which narrows the list;
            // the window is left wide enough for every column.
            SetWindowPos(app, nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOMOVE);
            gui::PumpFor(100);
            ASSERT_EQ(GetWindowLongA(List(app), GWL_STYLE) & WS_VSCROLL, 0);
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
            gui::Command(app, IDM_BYFOLDER);
            ASSERT_NE(GetWindowLongA(List(app), GWL_STYLE) & WS_VSCROLL, 0);
            EXPECT_EQ(gui::Column(app, 0).width, gui::SpareWidth(app)) << "right after the fill";
            EXPECT_EQ(GetWindowLongA(List(app), GWL_STYLE) & WS_HSCROLL, 0) << "right after the fill";
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (filled ? ", with rows to scroll" : ", empty"));
            if (c.width) SetWindowPos(app, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER | SWP_NOMOVE);
            if (std::string(c.what) == "maximised") ShowWindow(app, SW_MAXIMIZE);
            if (std::string(c.what) == "restored") ShowWindow(app, SW_RESTORE);
            gui::PumpFor(100);
            ASSERT_EQ(gui::ColumnCount(app), 7);
            for (int column = 1; column < 7; ++column) EXPECT_EQ(gui::Column(app, column).width, 90) << column;
            EXPECT_EQ(gui::Column(app, 0).width, std::max(150, gui::SpareWidth(app)));
            if (gui::SpareWidth(app) > 150) {
                // The columns fill the list exactly: nothing to scroll sideways.
                EXPECT_EQ(GetWindowLongA(List(app), GWL_STYLE) & WS_HSCROLL, 0);
            }
        }
    }
    EXPECT_NE(GetWindowLongA(List(app), GWL_STYLE) & WS_VSCROLL, 0) << "the rows did not need scrolling";
}

TEST_F(ResultsListInputTest, ACellTheColumnCutsShowsItsWholeTextInATip) {
    FixtureTree tree({{"a folder whose name is far too long for the column/x.txt", 1}, {"b/y.txt", 2}});
    SetWindowPos(app, nullptr, 0, 0, 560, 300, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    // The narrowest window leaves the name column its least width and the
    // scroll bar's room.
    ASSERT_LT(gui::Column(app, 0).width, 200);
    int longRow = gui::Cell(app, 1, 0).size() > gui::Cell(app, 2, 0).size() ? 1 : 2;

    struct Case {
        const char* what;
        int row;
        int column;
        bool tip;
    };
    const Case cases[] = {
        {"a long path", longRow, 0, true},
        {"a count", longRow, 1, false},
        {"the root", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT cell{};
        cell.top = c.column;
        cell.left = LVIR_LABEL;
        SendMessageA(List(app), LVM_GETSUBITEMRECT, c.row, reinterpret_cast<LPARAM>(&cell));
        POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(List(app), &at);
        input::MouseAt(POINT{at.x - 3, at.y});
        gui::PumpFor(100);
        input::MouseAt(at);
        std::string text = gui::Cell(app, c.row, c.column);
        if (c.tip) {
            EXPECT_TRUE(gui::PumpUntil([&] { return ShownTips() == std::vector<std::string>{text}; }, 4000))
                << "no tip showing " << text;
            if (c.row == longRow) items::Shoot(app, "cell-tip");
        } else {
            gui::PumpFor(1500);
            EXPECT_TRUE(ShownTips().empty()) << "a tip for " << text << ", which fits";
        }
    }
    input::MouseAt(POINT{5, 5});
    gui::PumpFor(300);
}

// The shell's icons keep their colours: both image lists are made 32 bits
// deep, again when a survey makes them anew.
TEST_F(ResultsListInputTest, TheImageListsHoldFullColour) {
    FixtureTree tree({{"a.txt", 1}, {"b.html", 2}});
    for (bool surveyed : {false, true}) {
        if (surveyed) {
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        }
        for (int which : {LVSIL_SMALL, LVSIL_NORMAL}) {
            SCOPED_TRACE(std::string(surveyed ? "after a survey, " : "at creation, ") +
                         (which == LVSIL_SMALL ? "small" : "large"));
            // Asked for again in each pass, since a handle kept from before the survey could name
            // a list that has been replaced.
            HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageA(List(app), LVM_GETIMAGELIST, which, 0));
            IMAGEINFO image{};
            // Index 0 is the default icon, present even before a survey, so both passes have an
            // image to examine.
            ASSERT_TRUE(ImageList_GetImageInfo(list, 0, &image));
            BITMAP bitmap{};
            ASSERT_TRUE(GetObjectA(image.hbmImage, sizeof bitmap, &bitmap));
            EXPECT_EQ(bitmap.bmBitsPixel, 32);
            // Colour depth alone is not enough: an icon without an alpha channel depends on the
            // mask for its transparent parts.
            EXPECT_NE(image.hbmMask, nullptr) << "no mask";
        }
    }
}

} // namespace

// The main window: its classes and start-up, the command line, layout,
// view commands and menu states, File > New... through the real folder
// browser, closing during a survey, the title and a window without a Survey;
// with real input: its keys, the focus of the list and the painting of the
// status bar when the window changes size.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/main_window.h"
#include "app/process_state.h"
#include "app/help.h"
#include "app/main_controller.h"
#include "app/survey_job.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/view_mode.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/gated_platform.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

// The program's name ends at its closing quote, or at the first blank when it is not quoted, and
// the blanks and tabs after it are skipped. Blanks at the end stay, since CommandLinePath drops
// those later. A name whose quote never closes takes up the whole line, so the tail is empty.
TEST(StartUpTest, CommandLineTailIsTheTextAfterTheProgramsName) {
    struct Case {
        const char* commandLine;
        const char* tail;
    };
    const Case cases[] = {
        {"Plinkard.exe", ""},
        {"Plinkard.exe   ", ""},
        {"Plinkard.exe C:\\Data", "C:\\Data"},
        {"Plinkard.exe \t C:\\My Data  ", "C:\\My Data  "},
        {"\"C:\\Program Files\\Plinkard.exe\" C:\\Data", "C:\\Data"},
        {"\"C:\\Program Files\\Plinkard.exe\"\"C:\\Data\"", "\"C:\\Data\""},
        {"Plinkard.exe \"C:\\Quoted Path\"", "\"C:\\Quoted Path\""},
        {"\"unterminated name", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // CommandLineTail takes a writable pointer, so each literal is copied into a string of its
        // own first. The tail is compared by its text.
        std::string text = c.commandLine;
        EXPECT_STREQ(CommandLineTail(&text[0]), c.tail) << "command line [" << c.commandLine << "]";
    }
}

// Quotes go only as a pair, one at each end, and only after the blanks outside them have gone. So
// `  "C:\My Documents"  ` loses both, while a lone quote or one that is never closed is part of
// the path and stays.
TEST(StartUpTest, CommandLinePathDropsTheBlanksAndOnePairOfQuotesAroundIt) {
    struct Case {
        const char* tail;
        const char* path;
    };
    const Case cases[] = {
        {"C:\\Data", "C:\\Data"},
        {"\"C:\\My Documents\"", "C:\\My Documents"},
        {"  \"C:\\My Documents\"  ", "C:\\My Documents"},
        {"C:\\My Data  ", "C:\\My Data"},
        {"\"\"C:\\x\"\"", "\"C:\\x\""}, // one pair only
        {"\"C:\\half", "\"C:\\half"},   // no pair
        {"C:\\a \"b\"", "C:\\a \"b\""},
        {"\"\"", ""},
        {"\"", "\""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLinePath(c.tail), c.path) << "tail [" << c.tail << "]";
}

// Reads back the classes registered under AppInstance. They must exist before this runs, as
// nothing here registers them.
TEST(StartUpTest, ClassesAreRegisteredAsTheWindowsNeed) {
    struct Case {
        const char* name;
        int extraBytes;
        bool hasMenu;
        HBRUSH background;
    };
    // The graph window has no background brush, so the system does not erase it and whatever it
    // shows must cover its whole client area. The main window is erased in white.
    const Case cases[] = {
        {"PlinkardGraphWindow", static_cast<int>(sizeof(LONG_PTR)), false, nullptr},
        {"PlinkardMainWindow", MAIN_WINDOW_EXTRA_BYTES, true, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))},
    };
    for (const Case& c : cases) {
        WNDCLASSA info{};
        // An assertion rather than an expectation, because the fields checked below mean nothing
        // when the class was not found.
        ASSERT_TRUE(GetClassInfoA(AppInstance, c.name, &info)) << c.name;
        EXPECT_EQ(info.style, 0u) << c.name;
        EXPECT_EQ(info.cbClsExtra, 0) << c.name;
        EXPECT_EQ(info.cbWndExtra, c.extraBytes) << c.name;
        EXPECT_NE(info.hIcon, nullptr) << c.name;
        // Loading a system cursor with a null instance gives a shared handle, so the same cursor
        // can be compared by its handle.
        EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW)) << c.name;
        EXPECT_EQ(info.hbrBackground, c.background) << c.name;
        if (c.hasMenu) {
            // The menu name is a resource number carried in a pointer, so the pointer values are
            // compared and no text is read through them.
            EXPECT_EQ(info.lpszMenuName, MAKEINTRESOURCEA(IDR_MAINMENU)) << c.name;
        } else {
            EXPECT_EQ(info.lpszMenuName, nullptr) << c.name;
        }
    }
    // One pointer-sized slot, the controller's.
    EXPECT_EQ(SLOT_CONTROLLER, 0);
    // The slot begins at offset 0 and takes one LONG_PTR, so it fills the extra bytes exactly. A
    // second slot would need this size raised, or it would be written past the end of them.
    EXPECT_EQ(MAIN_WINDOW_EXTRA_BYTES, static_cast<int>(sizeof(LONG_PTR)));
}

// Checks the state later code counts on from the start: a handle in MainWindowHandle, the by-type
// view, and results, a survey, a status bar and a controller that exist before any folder was
// surveyed.
TEST(StartUpTest, TheMainWindowOpensEmptyWithItsMenuAndHelpId) {
    AppWindow app;
    ASSERT_EQ(app.Created(), 1);
    EXPECT_EQ(MainWindowHandle, app.Handle());
    EXPECT_EQ(gui::WindowText(app), "Plinkard");
    // The style is masked first, as a visible window carries other bits such as WS_VISIBLE beside
    // these.
    EXPECT_EQ(GetWindowLongA(app, GWL_STYLE) & WS_OVERLAPPEDWINDOW, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
    EXPECT_TRUE(IsWindowVisible(app));
    char className[64] = "";
    GetClassNameA(app, className, sizeof className);
    EXPECT_STREQ(className, "PlinkardMainWindow");
    EXPECT_EQ(GetMenuContextHelpId(GetMenu(app)), static_cast<DWORD>(HELPID_MAINMENU));
    EXPECT_EQ(MainViewMode(app), VIEW_BYTYPE);
    EXPECT_NE(MainResults(app), nullptr);
    EXPECT_NE(MainSurvey(app), nullptr);
    EXPECT_NE(MainStatusBar(app), nullptr);
    EXPECT_NE(MainControllerOf(app), nullptr);
    EXPECT_EQ(gui::SurveyBusy(), 0);
    // An empty command line starts nothing.
    gui::PumpFor(200);
    // A start that was only posted would have been handled in the 200 ms of pumping before this,
    // so no worker now means none was asked for.
    EXPECT_EQ(gui::WorkersRunning(), 0);
    EXPECT_EQ(gui::WindowText(app), "Plinkard");
    EXPECT_EQ(app.Close(), 0);
}

// Follows a path given at start-up through the posted message, the worker and the end of the
// survey to the title and the rows.
TEST(StartUpTest, ACommandLinePathIsSurveyedOnceTheLoopRuns) {
    FixtureTree tree({{"a.txt", 5}, {"b/c.txt", 6}});
    AppWindow app(tree.Root());
    // Posted, not sent: nothing has started before messages are handled.
    EXPECT_EQ(gui::WorkersRunning(), 0);
    // The worker is awaited first. WaitForSurveys alone could find nothing running yet and leave
    // the checks below to an empty window.
    ASSERT_TRUE(gui::PumpUntil([] { return gui::WorkersRunning() > 0; }));
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WindowText(app), tree.Root() + " - Plinkard");
    // Both files are .txt and the window opens in the by-type view, so the two files make one row.
    EXPECT_EQ(gui::RowCount(app), 1);
}

// Refuses to create every list view, so the main window's creation fails.
LRESULT CALLBACK RefuseListViews(int code, WPARAM wParam, LPARAM lParam) {
    // A nonzero result for HCBT_CREATEWND makes the window's creation fail, and the main window
    // cannot be made without its list.
    if (code == HCBT_CREATEWND) {
        const CBT_CREATEWNDA* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
        const char* name = create->lpcs->lpszClass;
        // A class may be given as an atom instead of a name, and then the high word is zero and
        // there is no text to read. That must be ruled out before lstrcmpiA follows the pointer.
        if (HIWORD(reinterpret_cast<UINT_PTR>(name)) != 0 && lstrcmpiA(name, "SysListView32") == 0) return 1;
    }
    // Everything else goes on down the hook chain, so the other windows are made as usual.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Makes start-up fail half way: the classes are registered, then the list is refused, and
// RunApplication has to come back without entering a message loop or leaving a window behind.
TEST(StartUpTest, StartUpEndsWithZeroWhenTheMainWindowRefusesCreation) {
    // The entry registers the classes itself, so they must not exist yet.
    ASSERT_TRUE(UnregisterClassA("PlinkardMainWindow", AppInstance));
    // A class can be unregistered only when no window of it is left, so these two steps also
    // require that earlier tests closed theirs.
    ASSERT_TRUE(UnregisterClassA("PlinkardGraphWindow", AppInstance));
    // The hook covers this thread alone. It works because RunApplication creates its windows on
    // the thread that calls it.
    HHOOK hook = SetWindowsHookExA(WH_CBT, RefuseListViews, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // An array and not a literal, because the command line is handed over as writable text.
    char commandLine[] = "C:\\";
    int code = RunApplication(AppInstance, commandLine, SW_SHOWNORMAL);
    // Removed before anything is checked, so that no list view created later on this thread is
    // refused.
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(MainWindowHandle, nullptr);
    EXPECT_EQ(FindWindowA("PlinkardMainWindow", nullptr), nullptr);
    // The entry registered both classes again before the window failed.
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(AppInstance, "PlinkardMainWindow", &info));
    EXPECT_TRUE(GetClassInfoA(AppInstance, "PlinkardGraphWindow", &info));
}

// The real Plinkard.exe beside the tests: its command line, title and exit.
TEST(StartUpTest, TheProgramTakesItsCommandLineAsTypedAndExitsWithZero) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string program = self;
    // Cuts the test program's file name and then its folder: from C:\out\tests\t.exe first to
    // C:\out\tests, then to C:\out, which gives C:\out\app\Plinkard.exe.
    program = program.substr(0, program.rfind('\\'));
    program = program.substr(0, program.rfind('\\')) + "\\app\\Plinkard.exe";
    // The program must have been built already. The path goes into the message so that a wrong
    // layout is seen at once.
    ASSERT_NE(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES) << program;
    FixtureTree tree({{"a.txt", 5}, {"with blank/b.txt", 6}});

    struct Case {
        std::string arguments; // after the program's name and one blank
        std::string title;     // the window's title once the survey has ended
        bool failureBox;
    };
    const Case cases[] = {
        {"", "Plinkard", false},
        {tree.Root(), tree.Root() + " - Plinkard", false},
        {tree.Path("with blank"), tree.Path("with blank") + " - Plinkard", false},
        // As shortcuts and "Send to" pass a path: quoted.
        {"\"" + tree.Root() + "\"", tree.Root() + " - Plinkard", false},
        {"\"" + tree.Path("with blank") + "\"  ", tree.Path("with blank") + " - Plinkard", false},
        {"\"" + tree.Path("missing") + "\"", tree.Path("missing") + " - Plinkard", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("arguments [" + c.arguments + "]");
        gui::DialogWatcher boxes("Plinkard", IDOK);
        // The name is quoted, as its path may hold blanks, and blanks stand before the arguments,
        // so the program has to skip them to find the path.
        std::string commandLine = "\"" + program + "\"  " + c.arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // The program runs in a process of its own, so its globals are out of reach. What follows
        // looks only at its window, its boxes and its exit code. The command line is passed as a
        // writable buffer, as CreateProcess asks.
        ASSERT_TRUE(CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &process));
        HWND window = nullptr;
        // FindWindowA matches the whole title, and a running survey has "Surveying " before the
        // path, so a match means that the survey has ended. The missing folder must also have
        // shown its box before the wait is over.
        gui::PumpUntil([&] {
            window = FindWindowA("PlinkardMainWindow", c.title.c_str());
            return window != nullptr && (!c.failureBox || boxes.Count() > 0);
        });
        EXPECT_NE(window, nullptr) << "no window titled " << c.title;
        if (c.failureBox) {
            EXPECT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.LastText(), tree.Path("missing") + "\n\nThe folder could not be surveyed: not found.");
        }
        // Leaves time for a box that should not come, or for a second one, before the final count.
        gui::PumpFor(300);
        EXPECT_EQ(boxes.Count(), c.failureBox ? 1 : 0);
        if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
        // A value that is neither 0 nor STILL_ACTIVE, so a failed GetExitCodeProcess cannot pass
        // for a good exit.
        DWORD exitCode = 1234;
        GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u);
        // STILL_ACTIVE means the wait above ran out. The process is ended here so that its window
        // is not found by the next case, which looks for the same class.
        if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
        // CreateProcessA hands both handles to the caller, and each has to be closed even after
        // the process has ended.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// googletest makes a new fixture object for each test, so every test here begins with a window of
// its own, in the by-type view and with nothing surveyed.
class MainWindowTest : public ::testing::Test {
protected:
    AppWindow app;
};

TEST_F(MainWindowTest, ResizingPutsTheListAboveTheStatusBar) {
    // A smaller and then a larger size, so the layout has to follow in both directions.
    const SIZE sizes[] = {{640, 480}, {300, 200}, {900, 700}};
    for (SIZE size : sizes) {
        SetWindowPos(app, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        gui::PumpPending();
        RECT client, list, status;
        GetClientRect(app, &client);
        GetWindowRect(gui::ListWindow(app), &list);
        GetWindowRect(gui::StatusWindow(app), &status);
        // GetWindowRect gives screen coordinates. A RECT is mapped as its two corner points, which
        // makes the values comparable with the client area.
        MapWindowPoints(nullptr, app, reinterpret_cast<POINT*>(&list), 2);
        MapWindowPoints(nullptr, app, reinterpret_cast<POINT*>(&status), 2);
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        EXPECT_EQ(list.left, 0);
        EXPECT_EQ(list.top, 0);
        EXPECT_EQ(list.right, client.right);
        EXPECT_EQ(status.left, 0);
        EXPECT_EQ(status.right, client.right);
        EXPECT_EQ(status.bottom, client.bottom);
        EXPECT_EQ(list.bottom, status.top) << "the list ends where the status bar begins";
    }
}

// Each view command is followed from the mode it stores to the header of the first column and the
// check in the menu.
TEST_F(MainWindowTest, ViewCommandsStoreTheModeAndCheckTheirItem) {
    struct Case {
        UINT command;
        int mode;
        const char* header;
    };
    // By Root Folder comes twice, once from By Folder, which has the same header, and once from By
    // Age. As the last case it also sets the mode that the commands outside the range must leave
    // alone.
    const Case cases[] = {
        {IDM_BYFOLDER, VIEW_BYFOLDER, "Folder"}, {IDM_BYROOTFOLDER, VIEW_BYROOTFOLDER, "Folder"},
        {IDM_BYTYPE, VIEW_BYTYPE, "Type"},       {IDM_LARGESTFILES, VIEW_FILES, "Name"},
        {IDM_BYAGE, VIEW_BYAGE, "Period"},       {IDM_BYROOTFOLDER, VIEW_BYROOTFOLDER, "Folder"},
    };
    EXPECT_TRUE(gui::IsChecked(app, IDM_BYTYPE));
    for (const Case& c : cases) {
        gui::Command(app, c.command);
        EXPECT_EQ(MainViewMode(app), c.mode);
        EXPECT_EQ(gui::Header(app, 0), c.header);
        // The checks exclude one another: of the five items only the one just chosen may carry it,
        // so the old check must go whenever a new one is set.
        for (UINT item : {IDM_BYTYPE, IDM_BYFOLDER, IDM_BYROOTFOLDER, IDM_LARGESTFILES, IDM_BYAGE})
            EXPECT_EQ(gui::IsChecked(app, item), item == c.command) << "item " << item << " after " << c.command;
    }
    // A number outside the program's commands changes nothing.
    for (UINT other : {IDM_FIRST - 1, IDM_LAST + 1}) {
        gui::Command(app, other);
        EXPECT_EQ(MainViewMode(app), VIEW_BYROOTFOLDER);
    }
    for (int position = 0; position < 4; ++position) EXPECT_FALSE(gui::IsPopupGrayed(app, position)) << position;
}

// The worker is held while it lists "walked", so the menus can be looked at in the middle of a
// survey for as long as needed.
TEST(MainWindowBusyTest, WhatNeedsAFinishedSurveyIsGrayedWhileAWorkerSurveyRuns) {
    FixtureTree tree({{"walked/x.txt", 10}, {"y.txt", 1}});
    GatedPlatform platform("walked");
    // The pointer is set only while the window is constructed, and the window goes on using the
    // platform after that. The platform is declared before the window, so it is destroyed after
    // it.
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    gui::StartSurvey(app, tree.Root());
    // From here until Open the worker stands still inside the listing, so nothing below races with
    // the end of the survey.
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    EXPECT_TRUE(gui::SurveyBusy() != 0);
    // The popups stay open: the rows can be viewed and copied as they come.
    for (int position = 0; position < 4; ++position) EXPECT_FALSE(gui::IsPopupGrayed(app, position)) << position;
    // The list's context menu also sends WM_INITMENU; its popups stay as they are.
    HMENU context = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDR_CONTEXTMENU));
    ASSERT_NE(context, nullptr);
    // The handler gets the context menu's handle where it otherwise gets the menu bar's. Changes
    // meant for the bar's popups by position would hit Types and Folders here.
    SendMessageA(app, WM_INITMENU, reinterpret_cast<WPARAM>(context), 0);
    EXPECT_EQ(GetMenuState(context, 0, MF_BYPOSITION) & MF_GRAYED, 0u) << "Types";
    EXPECT_EQ(GetMenuState(context, 1, MF_BYPOSITION) & MF_GRAYED, 0u) << "Folders";
    // A loaded menu that belongs to no window is not destroyed with one, so it is freed here.
    DestroyMenu(context);
    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    for (int position = 0; position < 3; ++position) EXPECT_FALSE(gui::IsPopupGrayed(app, position)) << position;
    EXPECT_TRUE(gui::IsChecked(app, IDM_BYTYPE));
    // x.txt and y.txt lie in different folders but have one type, hence one row.
    EXPECT_EQ(gui::RowCount(app), 1);
}

// The text of the item selected in a dialog's tree view ("" when none).
std::string SelectedTreeItemText(HWND dialog) {
    // Tree view messages carry plain pointers into the caller's memory, so this works only for a
    // dialog of this process, as the folder browser is.
    HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
    if (tree == nullptr) return "";
    // TVGN_CARET asks for the selected item. It is null while nothing is selected, which the
    // callers take as a reason to try again.
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == nullptr) return "";
    char text[MAX_PATH] = {};
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record));
    return text;
}

bool IsItemGrayed(HWND main, UINT command) {
    // The state is read through OpenMenuBar, as gray states are set when the menu opens.
    // GetMenuState gives all bits set for a command it cannot find, so an unknown command counts
    // as grayed too.
    return (GetMenuState(gui::OpenMenuBar(main), command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The worker's first steps wait for this thread to pump; a menu opened
// before then must already keep a second survey out of reach.
TEST_F(MainWindowTest, ASecondSurveyIsOutOfReachFromTheMomentAWorkerSurveyStarts) {
    FixtureTree tree({{"a.txt", 1}});
    gui::StartSurvey(app, tree.Root());
    // Nothing may pump between the start and this loop. That is the moment in question, before the
    // worker has taken its first steps.
    for (UINT command : {IDM_NEW, IDM_REFRESH}) EXPECT_TRUE(IsItemGrayed(app, command)) << command;
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_FALSE(IsItemGrayed(app, IDM_NEW));
    EXPECT_EQ(gui::RowCount(app), 1);
}

// Runs the whole way from the menu command through the real browser dialog to the rows of the
// chosen folder.
TEST_F(MainWindowTest, FileNewSurveysTheFolderChosenInTheFolderBrowser) {
    FixtureTree tree({{"a.txt", 5}, {"sub/b.ini", 6}, {"sub/c.ini", 7}});
    std::string chosen = tree.Path("sub");
    // The browser fills its tree after it shows: select until the tree's
    // chosen item really is "sub", then OK.
    gui::DialogWatcher browser("Browse for Folder", IDOK, [&](HWND dialog) {
        // Up to 100 tries 50 ms apart, about five seconds. A selection sent before the tree holds
        // the folder has no effect, so the text of the selected item is read back until it
        // matches.
        for (int attempt = 0; attempt < 100 && SelectedTreeItemText(dialog) != "sub"; ++attempt) {
            // TRUE as the wParam says that the lParam is a path as text and not an item identifier
            // list.
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
            Sleep(50);
        }
    });
    gui::Command(app, IDM_NEW);
    // The command returns only after the browser has closed, so the watcher's count is final here
    // and the worker has already been started.
    ASSERT_EQ(browser.Count(), 1);
    std::vector<std::string> texts = browser.Seen()[0].texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Choose a folder to retrieve information for"), texts.end());
    EXPECT_EQ(browser.Seen()[0].owner, app.Handle());
    ASSERT_EQ(gui::WorkersRunning(), 1);
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WindowText(app), chosen + " - Plinkard");
    ASSERT_EQ(gui::RowCount(app), 1);
    // sub holds b.ini and c.ini, so the one row counts 2 files. a.txt lies above the chosen folder
    // and is not counted.
    EXPECT_EQ(gui::Cell(app, 0, 1), "2");
}

// A cancel must end the command before any worker is made, so the title stays that of a window
// that has surveyed nothing.
TEST_F(MainWindowTest, CancellingTheFolderBrowserStartsNothing) {
    gui::DialogWatcher browser("Browse for Folder", IDCANCEL);
    gui::Command(app, IDM_NEW);
    EXPECT_EQ(browser.Count(), 1);
    EXPECT_EQ(gui::WorkersRunning(), 0);
    gui::PumpFor(200);
    EXPECT_EQ(gui::WindowText(app), "Plinkard");
}

// Closing while a worker surveys: the window waits for the worker, which stops
// early and says nothing; the loop still ends with 0.
TEST(CloseDuringSurveyTest, TheWindowGoesOnlyOnceTheWorkerHasStopped) {
    // Held at a shallow and at a deep folder.
    FixtureTree tree({{"counted/x.txt", 10}, {"a/b/c/d/e/f/g/walked/y.txt", 10}, {"z.txt", 1}});
    // "counted" lies one level below the root and "walked" eight, so stopping is checked both near
    // the root and far down the walk, where many folders are still open above it.
    for (const char* gateName : {"counted", "walked"}) {
        SCOPED_TRACE(std::string("held while listing ") + gateName);
        GatedPlatform platform(gateName);
        gui::DialogWatcher boxes("Plinkard", IDOK);
        MainWindowPlatform = &platform;
        AppWindow app;
        MainWindowPlatform = nullptr;
        gui::StartSurvey(app, tree.Root());
        ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
        EXPECT_NE(ProgressDialogHandle.load(), nullptr);

        HWND window = app.Handle();
        // Posted, so the close comes through the message loop as it does from a user, and this
        // thread is free to look at the window meanwhile.
        PostMessageA(window, WM_CLOSE, 0, 0);
        gui::PumpFor(300);
        // The window has to outlive the worker, which still reports to it. It is hidden at once
        // and destroyed only after the worker has stopped.
        EXPECT_TRUE(IsWindow(window)) << "destroyed under the running worker";
        EXPECT_FALSE(IsWindowVisible(window)) << "a closed window stays on the screen while the worker stops";
        EXPECT_EQ(gui::WorkersRunning(), 1);
        platform.Open();
        // Once the gate opens, the worker sees that it should stop, and the window must then go
        // without another close being asked for.
        ASSERT_TRUE(gui::PumpUntil([&] { return !IsWindow(window); }, 60000));
        EXPECT_EQ(app.Close(), 0);
        gui::PumpFor(200);
        EXPECT_EQ(boxes.Count(), 0) << "a box for a survey stopped by closing";
        // The progress dialog has to be gone with the window, as the next round checks that the
        // handle is set again by its own survey.
        EXPECT_EQ(ProgressDialogHandle.load(), nullptr);
        EXPECT_EQ(gui::SurveyBusy(), 0);
    }
}

TEST_F(MainWindowTest, TheTitleAlwaysFitsAndEndsWithTheProgramsName) {
    struct Case {
        int pathLength;
        int titleLength;
    };
    // The buffer's size counts the terminating zero, so the longest title is one less.
    const int longest = SURVEY_TITLE_SIZE - 1;
    // The ending " - Plinkard" takes 11 characters. A path of 4 gives 15, a path of longest - 11
    // fits exactly, and one character more already loses its last one. Whatever the path's length,
    // the title never grows beyond longest.
    const Case cases[] = {
        {4, 15}, {longest - 11, longest}, {longest - 10, longest}, {longest + 100, longest}, {2000, longest}};
    for (const Case& c : cases) {
        // No drive Q: exists, so each survey fails at once.
        std::string path = "Q:\\no-such-folder\\";
        while (static_cast<int>(path.size()) < c.pathLength) path += static_cast<char>('a' + path.size() % 26);
        // Also cuts the starting text when it is too long: a length of 4 leaves "Q:\n".
        path.resize(c.pathLength);
        char title[SURVEY_TITLE_SIZE];
        // Filled with x beforehand, so a title left without its terminating zero shows up in the
        // comparison.
        std::fill(title, title + sizeof title, 'x');
        BuildSurveyTitle(title, sizeof title, path.c_str());
        // Only the path gives way. The program's name is always whole at the end.
        std::string expected = path.substr(0, c.titleLength - 11) + " - Plinkard";
        EXPECT_EQ(std::string(title), expected) << "path of " << c.pathLength;
        EXPECT_EQ(static_cast<int>(std::strlen(title)), c.titleLength);

        // The same in the real window, for a path that cannot be surveyed.
        gui::DialogWatcher boxes("Plinkard", IDOK);
        // RunSurvey reports that the survey ran to its end and not that it succeeded, so it is
        // true for a folder that cannot be found. The failure itself is the one box counted below.
        ASSERT_TRUE(gui::RunSurvey(app, path));
        EXPECT_EQ(gui::WindowText(app), expected) << "path of " << c.pathLength;
        EXPECT_EQ(boxes.Count(), 1);
    }
    // Any path of 259 characters fits whole, in every script; a longer one
    // is cut between characters.
    std::string japanese;
    // Each of these characters takes three bytes, 900 in all. 259 of them are 777 bytes, and with
    // the 11 of the ending the title has 788. A cut at any other byte than a multiple of three
    // would leave part of a character.
    for (int i = 0; i < 300; ++i) japanese += "\xe6\x97\xa5";
    char title[SURVEY_TITLE_SIZE];
    BuildSurveyTitle(title, sizeof title, japanese.c_str());
    EXPECT_EQ(std::string(title), japanese.substr(0, 259 * 3) + " - Plinkard");
}

// A window without a Survey (it could not be made) starts a job that
// surveys nothing: it ends at once, shows nothing and leaves the menus as
// they were; the view commands skip the missing Survey.
TEST_F(MainWindowTest, AJobWithoutASurveyShowsNothingAndLeavesTheMenusUsable) {
    // The test owns the Survey while the controller has none, and gives it back at the end, so the
    // window closes with the state it began with.
    std::unique_ptr<Survey> survey = MainControllerOf(app)->SwapSurvey(nullptr);
    gui::DialogWatcher boxes("Plinkard", IDOK);
    gui::StartSurvey(app, "C:\\");
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::SurveyBusy(), 0);
    EXPECT_FALSE(gui::IsPopupGrayed(app, 0)) << "File";
    EXPECT_FALSE(gui::IsPopupGrayed(app, 2)) << "View";
    EXPECT_EQ(gui::WindowText(app), "Plinkard");
    EXPECT_EQ(boxes.Count(), 0);
    gui::Command(app, IDM_BYFOLDER);
    // By Folder was asked for, but without a Survey the mode is not stored either, so the view
    // stays what it was.
    EXPECT_EQ(MainViewMode(app), VIEW_BYTYPE);
    MainControllerOf(app)->SwapSurvey(std::move(survey));
}

// The shell is asked on the worker's thread, which has COM ready
// (single-threaded apartment) for it.
class ComRecordingPlatform : public ForwardingPlatform {
public:
    // Only the question for a type's name is intercepted, and it is still passed on, so the
    // surveys find the same types as with the default platform.
    ComRecordingPlatform() : ForwardingPlatform(DefaultPlatform()) {}
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) override {
        // S_FALSE: already initialised in this mode; then balanced here.
        HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_OK and S_FALSE both count as an initialisation and need their own CoUninitialize.
        // After an error there is nothing to undo, and a call would take away the thread's own.
        if (SUCCEEDED(result)) CoUninitialize();
        asked = result;
        thread = GetCurrentThreadId();
        return inner.GetTypeName(fullPath, fileName, typeName, iconKey);
    }
    // Both values are written on the worker and read on the test's thread, hence atomic. E_FAIL
    // stands for "not asked", so a survey that asked for no type cannot pass as S_FALSE.
    std::atomic<HRESULT> asked{E_FAIL};
    // No thread has the number 0, so 0 also means that nothing was asked.
    std::atomic<DWORD> thread{0};
};

// Each way of starting a survey goes through one job: the command line,
// File > New..., Refresh and Start from here all survey on a thread of
// their own, with COM ready, and fill the list.
TEST(MainWindowWorkerTest, EveryWayOfStartingSurveysOnAWorker) {
    FixtureTree tree({{"a.txt", 1}, {"sub/b.txt", 2}});
    const std::string sub = tree.Path("sub");
    struct Way {
        const char* what;
        std::function<void(HWND)> start;
        std::string surveyed;
    };
    // Every way has the folder that its title and root path must name in the end: Refresh stays at
    // the root, while New... and Start from here go to sub.
    const Way ways[] = {
        {"the command line", [&](HWND app) { gui::StartSurvey(app, tree.Root()); }, tree.Root()},
        {"File > New...",
         [&](HWND app) {
             gui::DialogWatcher browser("Browse for Folder", IDOK, [&](HWND dialog) {
                 // The browser fills its tree with a delay here as well, so the choice is repeated
                 // until the tree shows it.
                 for (int attempt = 0; attempt < 100 && SelectedTreeItemText(dialog) != "sub"; ++attempt) {
                     SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(sub.c_str()));
                     Sleep(50);
                 }
             });
             gui::Command(app, IDM_NEW);
         },
         sub},
        {"Refresh", [&](HWND app) { gui::Command(app, IDM_REFRESH); }, tree.Root()},
        {"Start from here",
         [&](HWND app) {
             gui::Command(app, IDM_BYFOLDER);
             // Start from here takes its folder from the selected row, which is why the view is
             // switched to the folders and the row selected first.
             gui::SelectRow(app, gui::RowNamed(app, sub));
             gui::Command(app, IDM_STARTHERE);
         },
         sub},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A fresh platform and window for each way, so no thread or result seen in one round can
        // satisfy the next.
        ComRecordingPlatform platform;
        MainWindowPlatform = &platform;
        AppWindow app;
        MainWindowPlatform = nullptr;
        // Refresh and Start from here go on from a survey of the root.
        if (std::string(way.what) == "Refresh" || std::string(way.what) == "Start from here") {
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
            // The survey of the root has asked for types already. Without this reset its thread
            // would pass for that of the survey under test.
            platform.thread = 0;
        }
        way.start(app);
        ASSERT_TRUE(gui::WaitForSurveys());
        EXPECT_NE(platform.thread.load(), 0u) << "no survey asked for a type";
        EXPECT_NE(platform.thread.load(), GetCurrentThreadId()) << "surveyed on the window's thread";
        // S_FALSE, not S_OK: the worker itself must have initialised COM before the first
        // question, not the question.
        EXPECT_EQ(platform.asked.load(), S_FALSE) << "COM was not ready on the worker";
        EXPECT_EQ(gui::WindowText(app), way.surveyed + " - Plinkard");
        EXPECT_EQ(std::string(MainSurvey(app)->rootPath->Text()), way.surveyed);
        EXPECT_EQ(gui::SurveyBusy(), 0);
    }
}

// One plain survey, so a failure here points to the worker's own set-up of COM rather than to a
// way of starting.
TEST(MainWindowWorkerTest, TheWorkerHasComInitialisedForTheShell) {
    FixtureTree tree({{"a.txt", 1}});
    ComRecordingPlatform platform;
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    EXPECT_NE(platform.thread.load(), GetCurrentThreadId()) << "not asked on a worker";
    EXPECT_EQ(platform.asked.load(), S_FALSE) << "COM was not initialised apartment-threaded on the worker";
    EXPECT_EQ(gui::RowCount(app), 1);
}

// Posts that fail (a full queue) lose neither the outcome nor the close.
BOOL WINAPI FailingPost(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(MainWindowWorkerTest, FailedPostsLoseNeitherTheOutcomeNorTheClose) {
    FixtureTree tree({{"counted/x.txt", 10}, {"y.txt", 1}});
    // PostToMainWindow is a pointer shared by the whole process. From here the program's own posts
    // fail, and the end of a survey has to reach the window some other way.
    PostToMainWindow = FailingPost;
    {
        // The block closes this window before the second one is made, so the survey that is closed
        // on starts with a window of its own.
        AppWindow app;
        ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        EXPECT_EQ(gui::RowCount(app), 1) << "the filled list";
        EXPECT_EQ(gui::StatusText(app, 1), "2 files");
        gui::DialogWatcher boxes("Plinkard", IDOK);
        // The same for a survey that fails: its outcome must arrive, or the box would never show.
        ASSERT_TRUE(gui::RunSurvey(app, tree.Path("missing")));
        EXPECT_EQ(boxes.Count(), 1) << "the failure box";
    }
    GatedPlatform platform("counted");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    gui::StartSurvey(app, tree.Root());
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    HWND window = app.Handle();
    // Calls PostMessageA directly, so the close itself arrives. What fails is the post by which
    // the program tells that the worker has ended.
    PostMessageA(window, WM_CLOSE, 0, 0);
    gui::PumpFor(200);
    EXPECT_TRUE(IsWindow(window));
    platform.Open();
    EXPECT_TRUE(gui::PumpUntil([&] { return !IsWindow(window); }, 60000)) << "the window cannot close";
    // Put back for the tests that follow, which share the pointer.
    PostToMainWindow = PostMessageA;
    EXPECT_EQ(app.Close(), 0);
}

// The window's procedure as seen by a job: each UM_SURVEYENDED it is told,
// with the thread it came from.
struct EndsSeen {
    // Each pair is the message's wParam and lParam: the outcome returned by the run, then the view
    // of the request.
    std::vector<std::pair<WPARAM, LPARAM>> ends;
};
// Points at the record of the round being run and is null otherwise, in which case the window
// procedure records nothing.
EndsSeen* Seen = nullptr;
LRESULT CALLBACK RecordEnds(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_SURVEYENDED && Seen != nullptr) Seen->ends.emplace_back(wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A job runs its request on a thread of its own, tells the window of the
// end exactly once, with the outcome and the view, posted or (when the post
// fails) sent, in the order its steps ask, and is joined.
TEST(SurveyJobTest, RunsTheRequestOnItsThreadAndTellsTheEndOnce) {
    WNDCLASSA type{};
    type.lpfnWndProc = RecordEnds;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = "PlinkardJobTestWindow";
    RegisterClassA(&type);
    // A message-only window is enough to receive the end. It is never shown, and its procedure
    // runs on this thread whether the message is posted or sent.
    HWND window = CreateWindowExA(0, type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    // One job for each way of telling the end, with a record of its own, since the order of the
    // last two steps depends on whether the post went through.
    for (bool postFails : {false, true}) {
        SCOPED_TRACE(postFails ? "the post fails" : "posted");
        EndsSeen seen;
        Seen = &seen;
        if (postFails) PostToMainWindow = FailingPost;
        std::vector<std::string> steps;
        std::string path;
        DWORD thread = 0;
        SurveySteps work;
        // Runs on the job's thread and writes to the test's variables without a lock. That holds
        // because they are read only after Join, when the thread has ended.
        work.run = [&](const SurveyRequest& request) {
            path = request.path;
            thread = GetCurrentThreadId();
            steps.push_back("run");
            // Any value will do that can be recognised again: it comes back as the wParam of the
            // message.
            return 2;
        };
        work.afterEnd = [&] { steps.push_back("after"); };
        work.closeDialog = [&] { steps.push_back("dialog"); };
        auto request = std::make_unique<SurveyRequest>();
        request->path = "C:\\Data";
        request->view = VIEW_BYROOTFOLDER;
        std::unique_ptr<SurveyJob> job = SurveyJob::Start(window, std::move(request), work);
        ASSERT_NE(job, nullptr);
        // The request was moved into the job, so from now on it is read through the job and no
        // longer through the local pointer.
        EXPECT_EQ(job->Request().path, "C:\\Data");
        job->Join();
        EXPECT_FALSE(job->ThreadRunning());
        // Join waits for the thread and not for the message. A posted end may still be in this
        // thread's queue and is delivered here, before the record is read.
        gui::PumpPending();
        EXPECT_EQ(path, "C:\\Data");
        EXPECT_NE(thread, GetCurrentThreadId()) << "not run on a thread of its own";
        // The whole list is compared, so a second message fails as surely as a missing one: one
        // entry, with the outcome 2 and the request's view.
        EXPECT_EQ(seen.ends, (std::vector<std::pair<WPARAM, LPARAM>>{{2, VIEW_BYROOTFOLDER}}));
        EXPECT_EQ(steps, postFails ? (std::vector<std::string>{"run", "dialog", "after"})
                                   : (std::vector<std::string>{"run", "after", "dialog"}));
        PostToMainWindow = PostMessageA;
        // Cleared before seen goes out of scope, or the window procedure would be left with a
        // pointer to a record that is gone.
        Seen = nullptr;
    }
    DestroyWindow(window);
}

// ---- With real input ---------------------------------------------------------

HWND HelpContents() { return FindWindowA(HELP_WINDOW_CLASS, nullptr); }

class MainWindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.Created());
        // Real keys go to the window in front, whichever it is, so without this step they would
        // reach another window.
        ASSERT_TRUE(input::BringToFront(app));
    }
    void TearDown() override {
        // Runs before the app member is destroyed. Help left open would be found by the next test,
        // which takes HelpContents being null as its starting point.
        PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0);
        gui::PumpPending();
        HelpUsed = 0;
    }
    AppWindow app;
};

// Enlarging the window used to leave the bar's parts painted over in white
// while their texts stayed right: so what counts is what the screen shows.
TEST_F(MainWindowInputTest, TheStatusBarStaysPaintedWhenTheWindowChangesSize) {
    FixtureTree tree({{"a.txt", 5}, {"b/c.txt", 6}});
    SetWindowPos(app, nullptr, 0, 0, 640, 480, SWP_NOZORDER);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    struct Case {
        const char* what;
        std::function<void()> change;
        bool maximised;
    };
    // Each case goes on from the state the one before it left, so their order matters: the view
    // has to be picked while the window is still maximised, and the later sizes start from the
    // restored one.
    const Case cases[] = {
        {"maximised", [&] { ShowWindow(app, SW_MAXIMIZE); }, true},
        {"a view picked while maximised", [&] { input::Press('2', {VK_CONTROL}); }, true},
        {"restored", [&] { ShowWindow(app, SW_RESTORE); }, false},
        {"made wider", [&] { SetWindowPos(app, nullptr, 0, 0, 900, 480, SWP_NOZORDER | SWP_NOMOVE); }, false},
        {"made taller", [&] { SetWindowPos(app, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOMOVE); }, false},
        {"made smaller", [&] { SetWindowPos(app, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE); }, false},
    };
    // Two small files take a cluster each.
    const std::string onDisk = FormatAutomaticSize(gui::AllocationOf(tree.Path("a.txt")) +
                                                   gui::AllocationOf(tree.Path("b/c.txt")));
    // The time differs from run to run, so the expected text is made from the survey's own figure.
    const std::string elapsed = FormatElapsed(MainSurvey(app)->elapsedMilliseconds);
    // The root and b are the 2 directories, and 5 + 6 bytes make the 11.
    const std::string texts[] = {"2 directories", "2 files", "11 bytes", onDisk + " on disk", elapsed};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        gui::PumpFor(300);
        EXPECT_EQ(IsZoomed(app) != 0, c.maximised);
        // Asserted before the loop, which asks for the text and the rectangle of parts 0 to 4.
        ASSERT_EQ(gui::StatusEdges(app).size(), 5u);
        for (int part = 0; part < 5; ++part) {
            EXPECT_EQ(gui::StatusText(app, part), texts[part]) << "part " << part;
            // Reads the pixels because the text of a part can be right while nothing of it is
            // painted. At least 20 dark ones are asked for, so that a stray line does not pass for
            // text.
            EXPECT_GE(gui::DarkPixels(gui::StatusWindow(app), gui::StatusPartRect(app, part)), 20)
                << "part " << part << " shows no text";
        }
    }
}

TEST_F(MainWindowInputTest, TheKeysBesideTheMenuItemsRunTheirCommands) {
    FixtureTree tree({{"a.txt", 5}, {"b/c.txt", 6}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    // Both boxes are cancelled, so Ctrl+N and Ctrl+G prove that they are reached without changing
    // the survey for the cases after them.
    gui::DialogWatcher browser("Browse for Folder", IDCANCEL);
    gui::DialogWatcher question("Plinkard", IDCANCEL);
    struct Case {
        const char* what;
        WORD key;
        std::vector<WORD> modifiers;
        std::function<bool()> happened;
    };
    // The order matters, since each condition must still be false before its key is pressed. The
    // window opens in the by-type view, so Ctrl+1 comes after two other views, and F5 is last
    // because it leaves a worker running.
    const Case cases[] = {
        {"Ctrl+2: By Folder", '2', {VK_CONTROL}, [&] { return MainViewMode(app) == VIEW_BYFOLDER; }},
        {"Ctrl+3: By Root Folder", '3', {VK_CONTROL}, [&] { return MainViewMode(app) == VIEW_BYROOTFOLDER; }},
        {"Ctrl+1: By File Type", '1', {VK_CONTROL}, [&] { return MainViewMode(app) == VIEW_BYTYPE; }},
        {"Ctrl+G: Graph...", 'G', {VK_CONTROL}, [&] { return question.Count() == 1; }},
        {"F1: Help Topics", VK_F1, {}, [&] { return HelpContents() != nullptr; }},
        {"Ctrl+N: New...", 'N', {VK_CONTROL}, [&] { return browser.Count() == 1; }},
        {"F5: Refresh", VK_F5, {}, [&] { return gui::WorkersRunning() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(input::BringToFront(app));
        // Without this a key that does nothing would pass, as its condition would have been true
        // beforehand.
        ASSERT_FALSE(c.happened());
        // Press leaves the pumping to the next line, which looks at the condition as it goes. A
        // refresh of two files can be over quickly, and its worker would be missed after a fixed
        // wait.
        input::Press(c.key, c.modifiers);
        EXPECT_TRUE(gui::PumpUntil(c.happened, 5000));
    }
    // F5 surveyed the same folder again, so a file added since is counted.
    tree.Add({"d.txt", 7});
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WindowText(app), tree.Root() + " - Plinkard");
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_F5);
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::StatusText(app, 1), "3 files");
}

// The gray state and the key are checked together, as the keys reach the commands without the menu
// being opened.
TEST(MainWindowInputBusyTest, RefreshAndTheKeysOfGrayedItemsDoNothing) {
    FixtureTree tree({{"counted/x.txt", 10}, {"y.txt", 1}});
    GatedPlatform platform("counted");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(input::BringToFront(app));

    // Before the first survey there is nothing to survey again.
    EXPECT_TRUE(IsItemGrayed(app, IDM_REFRESH));
    input::PressAndPump(VK_F5, {}, 300);
    EXPECT_EQ(gui::WorkersRunning(), 0);
    EXPECT_EQ(gui::WindowText(app), "Plinkard");

    // During a survey what needs a finished survey is grayed, and so is its
    // key; the views and Copy stay, for the rows as they come.
    gui::StartSurvey(app, tree.Root());
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    for (UINT command :
         {IDM_NEW, IDM_REFRESH, IDM_SAVEAS, IDM_SAVESURVEYAS, IDM_COMPARE, IDM_LARGESTFILES, IDM_BYAGE, IDM_GRAPH}) {
        EXPECT_TRUE(IsItemGrayed(app, command)) << "item " << command;
    }
    for (UINT command : {IDM_BYTYPE, IDM_BYFOLDER, IDM_BYROOTFOLDER, IDM_HELPTOPICS})
        EXPECT_FALSE(IsItemGrayed(app, command)) << "item " << command;
    {
        gui::DialogWatcher browser("Browse for Folder", IDCANCEL);
        gui::DialogWatcher boxes("Plinkard", IDCANCEL);
        const std::pair<WORD, std::vector<WORD>> keys[] = {
            {'N', {VK_CONTROL}}, {VK_F5, {}}, {'4', {VK_CONTROL}}, {'5', {VK_CONTROL}}, {'G', {VK_CONTROL}}};
        for (const auto& key : keys) {
            // Repeated for every key, so that one that did open something would not take the next
            // key away from the main window.
            ASSERT_TRUE(input::BringToFront(app));
            input::PressAndPump(key.first, key.second, 300);
        }
        EXPECT_EQ(browser.Count(), 0);
        EXPECT_EQ(boxes.Count(), 0);
        // Exactly one worker is left, the one held at the gate, so neither Ctrl+N nor F5 has
        // started another. The unchanged view below shows the same for Ctrl+4 and Ctrl+5.
        EXPECT_EQ(gui::WorkersRunning(), 1);
        EXPECT_EQ(MainViewMode(app), VIEW_BYTYPE);
        // Help stays within reach.
        input::PressAndPump(VK_F1, {}, 300);
        EXPECT_NE(HelpContents(), nullptr);
        // Help is closed while the survey is still held, and HelpUsed is reset at the end, as
        // there is no fixture here to do it.
        PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0);
    }
    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_FALSE(IsItemGrayed(app, IDM_REFRESH));
    EXPECT_FALSE(IsItemGrayed(app, IDM_NEW));
    EXPECT_EQ(gui::RowCount(app), 1);
    HelpUsed = 0;
}

TEST_F(MainWindowInputTest, AltF4ClosesTheProgramAsExitDoes) {
    HWND window = app.Handle();
    input::PressAndPump(VK_F4, {VK_MENU}, 300);
    EXPECT_FALSE(IsWindow(window));
    // The window is already gone, and Close still gives the value the program ended with.
    EXPECT_EQ(app.Close(), 0);
}

// The keys act on the rows without a click first: after a survey, a view,
// and once a window opened from the main window has closed again.
TEST_F(MainWindowInputTest, TheListHasTheFocusAfterEverySurveyViewAndClosedWindow) {
    FixtureTree tree({{"a.txt", 5}, {"b/c.ini", 6}, {"b/d.log", 7}});
    HWND list = gui::ListWindow(app);
    EXPECT_EQ(GetFocus(), list) << "when the window opens";
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    EXPECT_EQ(GetFocus(), list) << "after a survey";
    // The list is the only place for the focus in the main window, so Tab must bring it back there
    // and not leave the keys without a target.
    input::PressAndPump(VK_TAB);
    EXPECT_EQ(GetFocus(), list) << "Tab has nowhere else to go";
    gui::Command(app, IDM_BYFOLDER);
    EXPECT_EQ(GetFocus(), list) << "after a view";

    struct Case {
        const char* what;
        std::function<HWND()> open; // opens a window and returns it
    };
    const Case cases[] = {
        {"the graph window",
         [&] {
             // A row is selected first, so that Ctrl+G has something to graph.
             gui::SelectRow(app, 0);
             input::PressAndPump('G', {VK_CONTROL}, 300);
             return FindWindowA("PlinkardGraphWindow", nullptr);
         }},
        {"the help contents",
         [&] {
             input::PressAndPump(VK_F1, {}, 300);
             return HelpContents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(input::BringToFront(app));
        HWND opened = c.open();
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(input::BringToFront(opened));
        // Makes sure that the focus has really left the list. Otherwise its return below would
        // prove nothing.
        EXPECT_NE(GetFocus(), list);
        input::PressAndPump(VK_F4, {VK_MENU}, 300);
        EXPECT_FALSE(IsWindow(opened)) << "Alt+F4 did not close it";
        // The system changes the foreground window in its own time, so both conditions are polled
        // for up to three seconds instead of being read once.
        EXPECT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == app.Handle() && GetFocus() == list; }, 3000))
            << "the main window is not back with the keys on the list";
    }

    // The About box runs its own loop: Enter on its OK closes it.
    std::thread closer([] {
        HWND box = nullptr;
        // Looks 200 times, 20 ms apart, for about four seconds. "#32770" is the system's class for
        // dialogs, and one that is not visible yet counts as not found, since it could not take
        // the key.
        for (int i = 0; i < 200 && !box; ++i, Sleep(20)) {
            box = FindWindowA("#32770", "");
            if (box && !IsWindowVisible(box)) box = nullptr;
        }
        Sleep(100);
        input::Press(VK_RETURN);
    });
    gui::Command(app, IDM_ABOUT);
    // The thread has to be joined before its object is destroyed, or the whole test program would
    // be terminated.
    closer.join();
    EXPECT_TRUE(gui::PumpUntil([&] { return GetForegroundWindow() == app.Handle() && GetFocus() == list; }, 3000))
        << "after the About box";

    // The selection and the focused row move with the keys at once.
    gui::SelectRow(app, 0, false);
    input::PressAndPump(VK_DOWN);
    input::PressAndPump(VK_DOWN);
    // By Folder has two rows, the root and b, so row 1 is the last and two presses of Down end
    // there. Focus and selection must both have moved, with no other row left selected.
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    EXPECT_TRUE(gui::IsRowSelected(app, 1));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

// View > Include Folders Starting with '.', chosen by its keys: it takes
// effect at the next survey (F5 here), holds until chosen again, and holds
// still while a survey runs; the status bar says what was left out.
TEST(MainWindowDotFoldersTest, TheChoiceTakesEffectAtTheNextSurveyAndHoldsStillDuringOne) {
    // The root and held are surveyed by default, with a.txt and d.txt. With the choice made,
    // .cache and .cache/deep come in with a file each, which gives 4 directories and 4 files.
    FixtureTree tree({{"a.txt", 5}, {".cache/b.txt", 6}, {".cache/deep/c.txt", 7}, {"held/d.txt", 1}});
    GatedPlatform platform("held");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(input::BringToFront(app));
    EXPECT_FALSE(gui::IsChecked(app, IDM_DOTFOLDERS));
    EXPECT_FALSE(IsItemGrayed(app, IDM_DOTFOLDERS));

    // During a survey the item is gray and its command changes nothing.
    gui::StartSurvey(app, tree.Root());
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    EXPECT_TRUE(IsItemGrayed(app, IDM_DOTFOLDERS));
    // Sent straight to the window, past the gray item, so the command itself has to refuse while a
    // survey runs.
    gui::Command(app, IDM_DOTFOLDERS);
    EXPECT_FALSE(gui::IsChecked(app, IDM_DOTFOLDERS));
    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_FALSE(IsItemGrayed(app, IDM_DOTFOLDERS));
    // WasListed shows that the folder was not even opened, which is more than its rows being left
    // out.
    EXPECT_FALSE(platform.WasListed(".cache"));

    struct Step {
        const char* what;
        bool checked;
        std::vector<std::string> totals;
    };
    // Only .cache counts as left out: deep lies inside it and is never reached, so the note speaks
    // of 1 folder and not of 2.
    const Step steps[] = {
        {"as the program starts", false, {"2 directories", "2 files", "1 folder starting with '.' not surveyed"}},
        {"chosen", true, {"4 directories", "4 files"}},
        {"chosen again", false, {"2 directories", "2 files", "1 folder starting with '.' not surveyed"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The first step finds the choice as it should be and checks the survey already made. The
        // other two change it with the keys and survey again.
        if (step.checked != gui::IsChecked(app, IDM_DOTFOLDERS)) {
            const std::string before = gui::StatusText(app, 1);
            ASSERT_TRUE(input::BringToFront(app));
            input::Press('V', {VK_MENU});
            input::PressAndPump('I', {}, 300);
            EXPECT_EQ(gui::IsChecked(app, IDM_DOTFOLDERS), step.checked);
            EXPECT_EQ(gui::StatusText(app, 1), before) << "nothing changes before the next survey";
            ASSERT_TRUE(input::BringToFront(app));
            input::PressAndPump(VK_F5, {}, 100);
            // The gate was opened for the first survey, so the later ones walk past "held" without
            // waiting.
            ASSERT_TRUE(gui::WaitForSurveys());
        }
        std::vector<std::string> shown = {gui::StatusText(app, 0), gui::StatusText(app, 1)};
        // The note is a sixth part, which is there only when something was left out. With five
        // parts the list stays at two texts, as the chosen step expects.
        if (gui::StatusEdges(app).size() > 5) shown.push_back(gui::StatusText(app, 5));
        EXPECT_EQ(shown, step.totals);
        if (step.checked) items::Shoot(app, "main-dot-folders-surveyed");
        else if (std::string(step.what) == "as the program starts") items::Shoot(app, "main-dot-folders-left-out");
        gui::Command(app, IDM_BYFOLDER);
        // RowNamed gives a negative number for a folder without a row, so deep must have a row
        // exactly when the choice is on.
        EXPECT_EQ(gui::RowNamed(app, tree.Path(".cache/deep")) >= 0, step.checked);
        // Back to the by-type view, so each step, and each picture taken in it, starts from the
        // same one.
        gui::Command(app, IDM_BYTYPE);
    }
    // The platform remembers every listing since the start, so this shows that the second survey
    // did go into the folder that the first one left out.
    EXPECT_TRUE(platform.WasListed(".cache"));
}

} // namespace

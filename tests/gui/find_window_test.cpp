// The search window behind the Find verb: opened at once by the launch, its
// fields, its search against an independent walk of the fixture, Stop and
// close, and opening a file found.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_search.h"
#include "app/find_window.h"
#include "engine/platform.h"
#include "engine/tally.h"
#include "results/format.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/search_windows.h"

namespace {

using gui::CloseFindWindows;
using gui::FindWindows;

namespace fs = std::filesystem;

// The cast to unsigned char is needed because std::tolower is undefined for a negative value other
// than EOF, which a plain char above 127 can become.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A plain top-level window to own the search windows of a test.
class OwnerWindow {
public:
    OwnerWindow() {
        handle = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    }
    ~OwnerWindow() {
        DestroyWindow(handle);
        gui::PumpPending();
    }
    HWND handle;
};

// Window handles looked up once by PartsOf. A control that was not found stays null, and the
// handles go stale once the window is destroyed, so each new window needs a new PartsOf.
struct FindParts {
    HWND window = nullptr;
    HWND page = nullptr;
    HWND name = nullptr;
    HWND lookIn = nullptr;
    HWND findNow = nullptr;
    HWND stop = nullptr;
    HWND list = nullptr;
    HWND status = nullptr;
};

// The two fields are children of the page, while the buttons, the list and the status bar are
// direct children of the window. If the page is missing, GetDlgItem on a null parent gives null
// too, so the lookups end in null fields that a test can report.
FindParts PartsOf(HWND window) {
    FindParts parts;
    parts.window = window;
    // FindWindowExA compares the raw window text, so both ampersands have to be in the title. The
    // null class name lets a page of any class match.
    parts.page = FindWindowExA(window, nullptr, nullptr, "Name && Location");
    parts.name = GetDlgItem(parts.page, FIND_NAMEFIELD_ID);
    parts.lookIn = GetDlgItem(parts.page, FIND_LOOKIN_ID);
    parts.findNow = GetDlgItem(window, FIND_FINDNOW_ID);
    parts.stop = GetDlgItem(window, FIND_STOP_ID);
    parts.list = GetDlgItem(window, FIND_RESULTS_ID);
    parts.status = GetDlgItem(window, FIND_STATUS_ID);
    return parts;
}

std::string StatusOf(const FindParts& parts) {
    char text[256] = "";
    // SB_GETTEXTA takes no buffer size, so the array must be larger than any status text the
    // window shows. The 0 is the first part of the bar.
    SendMessageA(parts.status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// Columns count from 0: name, folder, size and type. The row travels in wParam and the column in
// iSubItem, and cchTextMax bounds the copy. The buffer starts empty, so a cell for which nothing
// is written reads as "".
std::string CellOf(HWND list, int row, int column) {
    char buffer[520] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// Selects and focuses `row` alone, as a click does.
void SelectOnly(HWND list, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Index -1 applies the change to all items. The mask names both bits and the state is 0, so
    // every earlier selection and focus is cleared before one row gets them back.
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The files below `root` whose extension is `extension` (ignoring case).
int CountWithExtension(const std::string& root, const std::string& extension) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        size_t dot = name.rfind('.');
        // Only the file's side is lowered, so `extension` must be passed in lower case and without
        // its dot. The last dot decides: "last.Txt" counts as txt, "notes.txt.bak" as bak, and
        // "README" is left out.
        if (entry.is_regular_file() && dot != std::string::npos && Lower(name.substr(dot + 1)) == extension) ++count;
    }
    return count;
}

// Presses Find Now and pumps until the search has ended.
bool SearchAndWait(const FindParts& parts) {
    // The click is sent, not posted, so Find Now is already disabled when this returns. Otherwise
    // the wait below could succeed at once, on the state from before the search.
    SendMessageA(parts.findNow, BM_CLICK, 0, 0);
    // Both conditions are needed: the button shows that the window has taken note of the end, the
    // count that no search is left alive. The result is that of the wait, so callers must check
    // it.
    return gui::PumpUntil([&] { return IsWindowEnabled(parts.findNow) && LiveFindSearches() == 0; });
}

std::vector<gui::FixtureEntry> SearchFixture() {
    return {
        {"notes.txt", 1},        {"LOUD.TXT", 1023},
        {"sub/inner.txt", 1024}, {"sub/deeper/last.Txt", 1025},
        {"sub/run.log", 0},      {"README", 65537},
        {"sub/Makefile", 10},    {".profile", 3},
        {"same/notes.txt", 7},   {"same/name with spaces, and more.txt", 12},
        {"notes.txt.bak", 5},    {"archive.tar.gz", 300},
        {"empty/", 0},           {".hidden/kept.txt", 2},
        {"file1.log", 4},        {"file10.log", 4},
    };
}

} // namespace

TEST(FindFilesWindow, FindVerbOpensTheSearchWindowBeforeTheLaunchReturns) {
    CloseFindWindows cleanup;
    // Declared after `cleanup`, so it is destroyed first and takes the windows it owns along
    // before the sweep runs.
    OwnerWindow owner;
    gui::FixtureTree tree({{"a.txt", 1}});
    ASSERT_TRUE(FindWindows().empty());
    // Both spellings must work, as the case of a verb carries no meaning.
    for (const char* verb : {"Find", "find"}) {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = owner.handle;
        info.lpVerb = verb;
        info.lpFile = tree.Root().c_str();
        info.nShow = SW_SHOWNORMAL;
        ASSERT_TRUE(LaunchShellVerb(&info)) << verb;
        // ShellExecute reports success by a value above 32 in hInstApp, and the launch keeps to
        // that convention.
        EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32) << verb;

        // No message is pumped: the window is there as soon as the launch returns.
        std::vector<HWND> windows = FindWindows();
        ASSERT_FALSE(windows.empty()) << verb;
        FindParts parts = PartsOf(windows.front());
        EXPECT_EQ(GetWindow(parts.window, GW_OWNER), owner.handle);
        EXPECT_TRUE(IsWindowVisible(parts.window));
        ASSERT_NE(parts.page, nullptr) << "no direct child titled \"Name && Location\"";
        ASSERT_NE(parts.name, nullptr) << "no control 14096 in the page";
        EXPECT_EQ(gui::WindowText(parts.lookIn), tree.Root());
        EXPECT_EQ(gui::WindowText(parts.name), "");
        EXPECT_TRUE(IsWindowEnabled(parts.findNow));
        EXPECT_FALSE(IsWindowEnabled(parts.stop));
        EXPECT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), 0);
        // Without this the second verb would bring back the window of the first instead of opening
        // its own.
        DestroyWindow(parts.window);
    }
}

TEST(FindFilesWindow, SearchFindsWhatAnIndependentWalkFinds) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree(SearchFixture());
    HWND window = OpenFindWindow(nullptr, tree.Root().c_str(), nullptr);
    ASSERT_NE(window, nullptr);
    FindParts parts = PartsOf(window);

    auto extensionIs = [](const char* extension) {
        return [extension](const std::string& name) {
            size_t dot = name.rfind('.');
            return dot != std::string::npos && Lower(name.substr(dot + 1)) == extension;
        };
    };
    struct Case {
        const char* patterns;
        std::function<bool(const std::string&)> wanted;
        // clang-format off
    } cases[] = {
        {"*.txt", extensionIs("txt")},
        {"*.TXT", extensionIs("txt")},
        {"*.", [](const std::string& name) { return name.find('.') == std::string::npos; }},
        {"*.log *.gz", [&](const std::string& name) { return extensionIs("log")(name) || extensionIs("gz")(name); }},
        {"*.profile", extensionIs("profile")},
        {"file?.log", [](const std::string& name) { return name.size() == 9 && Lower(name.substr(0, 4)) == "file" && Lower(name.substr(5)) == ".log"; }},
        {"", [](const std::string&) { return true; }},
        {"*.none", [](const std::string&) { return false; }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("patterns '") + c.patterns + "'");
        SetWindowTextA(parts.name, c.patterns);
        ASSERT_TRUE(SearchAndWait(parts));

        std::vector<std::vector<std::string>> expected;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree.Root())) {
            if (!entry.is_regular_file()) continue;
            std::string name = entry.path().filename().string();
            if (!c.wanted(name)) continue;
            const std::string size = FormatAutomaticSize(entry.file_size());
            // The type a survey gives the file (the shell's name, or its own for
            // a type the shell leaves unnamed); it depends on the extension
            // alone, whose case may vary.
            char type[80] = "";
            if (!DefaultPlatform().GetTypeName(entry.path().string().c_str(), name.c_str(), type, nullptr)) {
                FallbackTypeName(name.c_str(), type);
            }
            expected.push_back({name, entry.path().parent_path().string(), size, Lower(type)});
        }
        std::vector<std::vector<std::string>> shown;
        int rows = static_cast<int>(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            shown.push_back({CellOf(parts.list, row, 0), CellOf(parts.list, row, 1), CellOf(parts.list, row, 2),
                             Lower(CellOf(parts.list, row, 3))});
        }
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(StatusOf(parts), CountText(expected.size(), "file", "files") + " found");
        EXPECT_EQ(gui::WindowText(window), FindTitle(c.patterns, tree.Root().c_str()));
    }
    DestroyWindow(window);
}

// The title names what is searched, the patterns as the field separates them.
TEST(FindFilesWindow, TheTitleNamesThePatternsAndTheFolder) {
    struct Case {
        const char* patterns;
        const char* lookIn;
        const char* title;
    };
    const Case cases[] = {
        {"*.gz *.tgz", "C:\\Data", "Find: *.gz; *.tgz in C:\\Data"},
        {"*.gz;*.tgz", "C:\\Data", "Find: *.gz; *.tgz in C:\\Data"},
        {" *.txt , *.log ", "", "Find: *.txt; *.log"},
        {"", "C:\\", "Find: All Files in C:\\"},
        {nullptr, nullptr, "Find: All Files"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTitle(c.patterns, c.lookIn), c.title) << c.title;
}

// A click on a header sorts the files found: sizes and dates from the
// largest and newest down, names from A to Z; the next click the other way.
TEST(FindFilesWindow, AHeaderClickSortsAndTheModifiedColumnDatesEachFile) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree({{"b.txt", 300}, {"a.txt", 5000}, {"c.txt", 20}, {"sub/d.txt", 1000}});
    // Known dates: d the newest, then c, a, b.
    const char* byAge[] = {"b.txt", "a.txt", "c.txt", "sub/d.txt"};
    for (int i = 0; i < 4; ++i) {
        HANDLE file = CreateFileA(tree.Path(byAge[i]).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SYSTEMTIME day{2024, static_cast<WORD>(1 + i), 0, 10, 12, 0, 0, 0};
        FILETIME when{};
        SystemTimeToFileTime(&day, &when);
        SetFileTime(file, nullptr, nullptr, &when);
        CloseHandle(file);
    }
    HWND window = OpenFindWindow(nullptr, tree.Root().c_str(), "*.txt");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(gui::WindowText(window), "Find: *.txt in " + tree.Root());
    FindParts parts = PartsOf(window);
    ASSERT_TRUE(SearchAndWait(parts));
    EXPECT_EQ(StatusOf(parts), "4 files found");
    HWND header = reinterpret_cast<HWND>(SendMessageA(parts.list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 5);
    auto names = [&] {
        std::vector<std::string> shown;
        for (int row = 0; row < 4; ++row) shown.push_back(CellOf(parts.list, row, 0));
        return shown;
    };
    auto click = [&](int column) {
        RECT rect{};
        SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect));
        const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(header, WM_LBUTTONUP, 0, at);
        gui::PumpPending();
    };
    click(2);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "d.txt", "b.txt", "c.txt"})) << "Size: largest first";
    EXPECT_EQ(CellOf(parts.list, 0, 2), "4.88 KB");
    click(2);
    EXPECT_EQ(names(), (std::vector<std::string>{"c.txt", "b.txt", "d.txt", "a.txt"}));
    click(4);
    EXPECT_EQ(names(), (std::vector<std::string>{"d.txt", "c.txt", "a.txt", "b.txt"})) << "Modified: newest first";
    items::Shoot(window, "find-by-modified");
    EXPECT_EQ(CellOf(parts.list, 0, 4).substr(0, 8), "2024-04-") << CellOf(parts.list, 0, 4);
    click(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"})) << "Name: A to Z";
    // The name column takes the width the others leave.
    RECT client{};
    GetClientRect(parts.list, &client);
    int widths = 0;
    for (int column = 0; column < 5; ++column)
        widths += static_cast<int>(SendMessageA(parts.list, LVM_GETCOLUMNWIDTH, column, 0));
    EXPECT_GE(widths + GetSystemMetrics(SM_CXVSCROLL) + 2, client.right);
    EXPECT_LE(widths, client.right);
    DestroyWindow(window);
}

TEST(FindFilesWindow, SearchOfAMissingFolderFindsNothing) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree({{"a.txt", 1}});
    std::string missing = tree.Path("not-there");
    // An empty folder field must find nothing as well, rather than search some default place.
    for (const std::string& lookIn : {missing, std::string()}) {
        HWND window = OpenFindWindow(nullptr, lookIn.c_str(), "*.txt");
        ASSERT_NE(window, nullptr);
        FindParts parts = PartsOf(window);
        // A search with nothing to walk must still end in the normal way, with Find Now enabled
        // again.
        ASSERT_TRUE(SearchAndWait(parts)) << lookIn;
        EXPECT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), 0) << lookIn;
        EXPECT_EQ(StatusOf(parts), "0 files found") << lookIn;
        DestroyWindow(window);
    }
}

namespace {

// Holds the search at its first folder until it is asked to stop, so that
// Stop and close meet a search that is surely still running.
HANDLE HookEntered = nullptr;
// Counts the folders the search has entered since the last reset. It is atomic, like the flag
// below, because the search updates it while the test's thread reads it.
std::atomic<int> HookCalls{0};
// Tells a hold ended by a stop request from one that merely ran into its time limit.
std::atomic<bool> HookSawStop{false};

void HoldFirstFolder(const char*, const std::atomic<bool>& stopRequested) {
    // Only the first call holds. Later ones return at once but are still counted, so a final count
    // of 1 proves that no further folder was entered.
    if (HookCalls++ != 0) return;
    SetEvent(HookEntered);
    // The limit of 20 seconds turns a stop that never comes into a failed test instead of a hang.
    // The unsigned subtraction stays right when the tick count wraps around.
    DWORD start = GetTickCount();
    while (!stopRequested && GetTickCount() - start < 20000) Sleep(1);
    HookSawStop = stopRequested.load();
}

} // namespace

TEST(FindFilesWindow, StopAndCloseEndTheRunningSearch) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree(SearchFixture());
    for (bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "Stop");
        // Manual reset, so the signal stays set however late the test waits for it. The event must
        // exist before the hook is installed, because the hook signals it.
        HookEntered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HookCalls = 0;
        HookSawStop = false;
        SetFindFolderHook(HoldFirstFolder);
        HWND window = OpenFindWindow(nullptr, tree.Root().c_str(), "*.txt");
        ASSERT_NE(window, nullptr);
        FindParts parts = PartsOf(window);
        SendMessageA(parts.findNow, BM_CLICK, 0, 0);
        // No messages are pumped here, so the search has to reach its first folder without help
        // from this thread.
        ASSERT_EQ(WaitForSingleObject(HookEntered, 20000), WAIT_OBJECT_0);
        EXPECT_EQ(LiveFindSearches(), 1);
        EXPECT_FALSE(IsWindowEnabled(parts.findNow));
        EXPECT_TRUE(IsWindowEnabled(parts.stop));

        if (byClose) {
            // The window's destruction returns only once its search has ended.
            SendMessageA(window, WM_CLOSE, 0, 0);
            EXPECT_FALSE(IsWindow(window));
            EXPECT_EQ(LiveFindSearches(), 0);
        } else {
            SendMessageA(parts.stop, BM_CLICK, 0, 0);
            // Stop, unlike close, need not have ended the search when the click returns, so the
            // test pumps until the window reports the end.
            ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowEnabled(parts.findNow); }));
            EXPECT_EQ(LiveFindSearches(), 0);
            EXPECT_FALSE(IsWindowEnabled(parts.stop));
            // The search was held before it could list its first folder's files, so there is
            // nothing to show.
            EXPECT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), 0);
            EXPECT_EQ(StatusOf(parts), "0 files found; search stopped");
        }
        EXPECT_TRUE(HookSawStop.load());
        EXPECT_EQ(HookCalls.load(), 1) << "the search went on after it was stopped";
        // The hook goes before its event is closed, so that a later search cannot signal a dead
        // handle.
        SetFindFolderHook(nullptr);
        CloseHandle(HookEntered);

        if (!byClose) {
            // Stopped is not spoilt: the next Find Now searches the whole tree.
            ASSERT_TRUE(SearchAndWait(parts));
            EXPECT_EQ(StatusOf(parts), std::to_string(CountWithExtension(tree.Root(), "txt")) + " files found");
            DestroyWindow(window);
        }
    }
}

// A second Find while a search window is open brings that window back, with
// its running search ended and its list emptied, instead of opening another.
TEST(FindFilesWindow, ASecondFindVerbReusesTheOpenWindow) {
    CloseFindWindows cleanup;
    OwnerWindow owner;
    gui::FixtureTree tree(SearchFixture());
    HWND window = OpenFindWindow(nullptr, tree.Root().c_str(), "*.txt");
    ASSERT_NE(window, nullptr);
    FindParts parts = PartsOf(window);
    ASSERT_TRUE(SearchAndWait(parts));
    // The list must hold rows now, or finding it empty after the second Find would prove nothing.
    ASSERT_GT(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), 0);

    // A search held at its first folder is under way when Find comes again.
    HookEntered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HookCalls = 0;
    HookSawStop = false;
    SetFindFolderHook(HoldFirstFolder);
    SendMessageA(parts.findNow, BM_CLICK, 0, 0);
    ASSERT_EQ(WaitForSingleObject(HookEntered, 20000), WAIT_OBJECT_0);
    // lpFile only points into this string, so it has to stay alive through the launch.
    const std::string second = tree.Path("sub");
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = owner.handle;
    info.lpVerb = "Find";
    info.lpFile = second.c_str();
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(LaunchShellVerb(&info));
    EXPECT_EQ(FindWindows(), std::vector<HWND>{window});
    // Nothing was pumped since the launch, so the launch itself must have stopped the search and
    // waited for its end.
    EXPECT_EQ(LiveFindSearches(), 0) << "the running search goes on";
    EXPECT_TRUE(HookSawStop.load());
    SetFindFolderHook(nullptr);
    CloseHandle(HookEntered);
    EXPECT_EQ(gui::WindowText(parts.lookIn), second);
    EXPECT_EQ(gui::WindowText(parts.name), "");
    EXPECT_TRUE(IsWindowEnabled(parts.findNow));
    EXPECT_FALSE(IsWindowEnabled(parts.stop));
    EXPECT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), 0);
    // The status is blank, not "0 files found": the window is back in the state before a first
    // search.
    EXPECT_EQ(StatusOf(parts), "");
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetFocus(), parts.name);

    // And it searches the new folder.
    SetWindowTextA(parts.name, "*.txt");
    ASSERT_TRUE(SearchAndWait(parts));
    // Two files lie below "sub", inner.txt and deeper/last.Txt, against seven in the whole tree,
    // so a search of the old folder would be noticed.
    EXPECT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), CountWithExtension(second, "txt"));
}

namespace {

// These are shallow copies whose pointers may be dead once the launch has returned. Only null
// checks and plain values are read from them, and the path is kept separately as a string.
std::vector<SHELLEXECUTEINFOA> Launched;
std::vector<std::string> LaunchedFiles;

BOOL RecordLaunch(SHELLEXECUTEINFOA* info) {
    Launched.push_back(*info);
    // A std::string must not be built from a null pointer, so a missing file is recorded as empty.
    LaunchedFiles.push_back(info->lpFile ? info->lpFile : "");
    return TRUE;
}

} // namespace

TEST(FindFilesWindow, EnterOrDoubleClickOpensTheFileFound) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree({{"one.txt", 1}, {"sub/two.txt", 2}, {"three.log", 3}});
    HWND window = OpenFindWindow(nullptr, tree.Root().c_str(), "*.txt");
    ASSERT_NE(window, nullptr);
    FindParts parts = PartsOf(window);
    ASSERT_TRUE(SearchAndWait(parts));
    ASSERT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), 2);
    // From here on opening a file is only recorded, and no program is started. The launcher is
    // reset at the end of the test.
    SetShellLauncher(RecordLaunch);

    for (int row = 0; row < 2; ++row) {
        for (bool byEnter : {false, true}) {
            SCOPED_TRACE(std::string(byEnter ? "Enter" : "double-click") + " on row " + std::to_string(row));
            Launched.clear();
            LaunchedFiles.clear();
            SelectOnly(parts.list, row);
            if (byEnter) {
                SetFocus(parts.list);
                SendMessageA(parts.list, WM_KEYDOWN, VK_RETURN, 0);
            } else {
                RECT rect{};
                // LVM_GETITEMRECT reads the wanted part of the item from rect.left before it
                // overwrites the structure with the rectangle.
                rect.left = LVIR_LABEL;
                SendMessageA(parts.list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
                // A point 4 pixels inside the label and halfway down the row, so the click lands
                // on the item and not beside it.
                LPARAM at = MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2);
                // The full sequence of a real double-click, in which the second press arrives as
                // WM_LBUTTONDBLCLK. The single click at its start must not open the file, as
                // exactly one launch is expected.
                SendMessageA(parts.list, WM_LBUTTONDOWN, MK_LBUTTON, at);
                SendMessageA(parts.list, WM_LBUTTONUP, 0, at);
                SendMessageA(parts.list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                SendMessageA(parts.list, WM_LBUTTONUP, 0, at);
            }
            gui::PumpPending();
            ASSERT_EQ(Launched.size(), 1u);
            std::string path = CellOf(parts.list, row, 1) + "\\" + CellOf(parts.list, row, 0);
            EXPECT_EQ(LaunchedFiles[0], path);
            EXPECT_TRUE(fs::exists(LaunchedFiles[0]));
            EXPECT_EQ(Launched[0].lpVerb, nullptr);
            EXPECT_EQ(Launched[0].nShow, SW_SHOWNORMAL);
            EXPECT_EQ(Launched[0].fMask, 0u);
        }
    }
    SetShellLauncher(nullptr);
    DestroyWindow(window);
}

TEST(FindFilesWindow, TabMovesBetweenTheControlsAndEnterInAFieldSearches) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree({{"one.txt", 1}, {"sub/two.txt", 2}, {"three.log", 3}});
    HWND window = OpenFindWindow(nullptr, tree.Root().c_str(), "*.txt");
    ASSERT_NE(window, nullptr);
    FindParts parts = PartsOf(window);

    // Stop is disabled while no search runs, so Tab passes it by.
    std::vector<HWND> order = {parts.name, parts.lookIn, parts.findNow, parts.list, parts.name};
    SetFocus(order[0]);
    for (size_t i = 1; i < order.size(); ++i) {
        // A sent key goes straight to the control's window procedure and past any IsDialogMessage
        // in a message loop, so the controls have to handle Tab themselves. Ending the order on
        // the first field checks that the focus wraps around.
        SendMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        EXPECT_EQ(GetFocus(), order[i]) << "after Tab number " << i;
    }

    for (HWND field : {parts.name, parts.lookIn}) {
        // Emptied first, so the rows counted below can only come from the search that Enter
        // started.
        SendMessageA(parts.list, LVM_DELETEALLITEMS, 0, 0);
        SetFocus(field);
        SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_FALSE(IsWindowEnabled(parts.findNow)) << "Enter did not start a search";
        // The same wait as in SearchAndWait, but without its click on Find Now, which would hide
        // an Enter that did nothing.
        ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowEnabled(parts.findNow) && LiveFindSearches() == 0; }));
        EXPECT_EQ(SendMessageA(parts.list, LVM_GETITEMCOUNT, 0, 0), CountWithExtension(tree.Root(), "txt"));
    }
    DestroyWindow(window);
}

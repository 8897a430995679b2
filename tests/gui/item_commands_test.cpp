// The context-menu commands on a result row of the real main window: the
// selection they use, Open's shell launch, Start from here's survey (on a worker,
// as every survey), and Find's search window preset with the type's
// patterns and the surveyed root.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/find_window.h"
#include "app/item_commands.h"
#include "app/main_controller.h"
#include "engine/tally.h"
#include "results/tally_display.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/search_windows.h"
#include "tests/gui/items_shots.h"
#include "tests/wine/wine_fixture.h"

namespace {

using gui::CloseFindWindows;
using gui::FindWindows;

namespace fs = std::filesystem;

// The cast keeps bytes above 127 from reaching tolower as negative values, for which its behaviour
// is undefined.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name ending in a slash makes an empty folder. With the root there are six folders, so the
// by-folder view has rows 0 to 5, and the root with its four direct subfolders fills rows 0 to 4
// of the by-root view; the Open test relies on both. README and NOTES have no extension, which
// gives one type the bare pattern "*.".
std::vector<gui::FixtureEntry> Fixture() {
    return {
        {"top.txt", 10},
        {"README", 1025},
        {"sub/a.txt", 1},
        {"sub/b.log", 1023},
        {"sub/deep/c.txt", 1024},
        {"sub/deep/NOTES", 5},
        {"other/d.log", 65537},
        {"other/e.txt", 0},
        {"empty/", 0},
        {"name with spaces/f.txt", 2},
    };
}

// The launches that reach the shell (Find is the program's own and does not).
std::vector<SHELLEXECUTEINFOA> Launched;
// The recorded struct holds only a pointer to the path, which need not outlive the call, so the
// text is copied here under the same index.
std::vector<std::string> LaunchedFiles;

// Starts nothing and reports success. A null lpFile is stored as an empty string, which keeps the
// two lists equally long.
BOOL RecordLaunch(SHELLEXECUTEINFOA* info) {
    Launched.push_back(*info);
    LaunchedFiles.push_back(info->lpFile ? info->lpFile : "");
    return TRUE;
}

// The lists are global, so they are emptied on the way in, or launches of an earlier test would be
// counted. The recorder is taken out again at the end of the scope.
struct RecordLaunches {
    RecordLaunches() {
        Launched.clear();
        LaunchedFiles.clear();
        SetShellLauncher(RecordLaunch);
    }
    ~RecordLaunches() { SetShellLauncher(nullptr); }
};

// The field sits on a page inside the search window, so the page is found first, by its title. The
// title is compared as stored, with both ampersands. If there is no such page, the result is null.
HWND NameField(HWND findWindow) {
    return GetDlgItem(FindWindowExA(findWindow, nullptr, nullptr, "Name && Location"), FIND_NAMEFIELD_ID);
}
HWND LookInField(HWND findWindow) {
    return GetDlgItem(FindWindowExA(findWindow, nullptr, nullptr, "Name && Location"), FIND_LOOKIN_ID);
}

// Clears the rows one by one before selecting, so nothing chosen earlier remains. An empty list of
// rows leaves no selection at all.
void SelectOnly(HWND main, const std::vector<int>& rows) {
    for (int row = 0, count = gui::RowCount(main); row < count; ++row) gui::SelectRow(main, row, false);
    for (int row : rows) gui::SelectRow(main, row, true);
}

// The patterns the tally behind a row holds, read through the list.
std::string RowPatterns(HWND main, int row) {
    TallyNode* node = gui::RowTally(main, row);
    return node != nullptr ? PatternsText(*node) : "";
}

// Asks the shell for the type name, because it depends on what is registered on the machine and
// cannot be written into the test. If the call fails the zeroed struct gives an empty name.
std::string TypeNameOf(const fs::path& file) {
    SHFILEINFOA info{};
    SHGetFileInfoA(file.string().c_str(), 0, &info, sizeof info, SHGFI_TYPENAME);
    return info.szTypeName;
}

// Takes what follows the last dot: "a.tar.gz" gives "gz" and "README" gives the empty string.
std::string ExtensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

} // namespace

TEST(ItemCommands, WithoutASelectionEachSaysSelectAnItemFirst) {
    CloseFindWindows cleanup;
    RecordLaunches record;
    gui::FixtureTree tree(Fixture());
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // The order matters: the same main window is used for both passes, and once surveyed its list
    // is no longer empty.
    for (bool surveyed : {false, true}) {
        if (surveyed) {
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        }
        for (UINT command : {IDM_OPEN, IDM_STARTHERE, IDM_FIND}) {
            SCOPED_TRACE(std::string(surveyed ? "filled list" : "empty list") + ", command " + std::to_string(command));
            if (surveyed) {
                // Find is tried on types and the other two on folders. The list has to have rows
                // here, so that the message comes from the missing selection and not from an empty
                // list.
                gui::Command(app, command == IDM_FIND ? IDM_BYTYPE : IDM_BYFOLDER);
                ASSERT_GT(gui::RowCount(app), 0);
                SelectOnly(app, {});
            }
            std::string title = gui::WindowText(app);
            int rows = gui::RowCount(app);
            // Has to be in place before the command, since a message box holds the calling thread
            // until it is answered; the watcher answers it with OK.
            gui::DialogWatcher watcher("Plinkard", IDOK);
            gui::Command(app, command);
            gui::PumpPending();
            // Stops the test when no box was seen, as front() on an empty list would be undefined.
            ASSERT_EQ(watcher.Count(), 1);
            gui::SeenBox box = watcher.Seen().front();
            EXPECT_EQ(box.texts, std::vector<std::string>{"Please select an item first"});
            EXPECT_EQ(box.owner, app.Handle());
            EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_INFORMATION));
            // Nothing else happened.
            EXPECT_TRUE(Launched.empty());
            EXPECT_TRUE(FindWindows().empty());
            EXPECT_EQ(gui::WindowText(app), title);
            EXPECT_EQ(gui::RowCount(app), rows);
        }
    }
}

TEST(ItemCommands, OpenLaunchesTheLowestSelectedFolderInTheShell) {
    RecordLaunches record;
    gui::FixtureTree tree(Fixture());
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    // The rows are given out of order on purpose: {5, 2, 4} must open row 2, neither the first one
    // selected nor the last.
    struct Case {
        UINT view;
        std::vector<int> selected;
    } cases[] = {
        {IDM_BYFOLDER, {0}},     {IDM_BYFOLDER, {3, 1}},        {IDM_BYFOLDER, {5, 2, 4}},
        {IDM_BYROOTFOLDER, {2}}, {IDM_BYROOTFOLDER, {4, 1, 3}},
    };
    for (const Case& c : cases) {
        gui::Command(app, c.view);
        int lowest = *std::min_element(c.selected.begin(), c.selected.end());
        SCOPED_TRACE("view " + std::to_string(c.view) + ", lowest row " + std::to_string(lowest));
        ASSERT_LT(*std::max_element(c.selected.begin(), c.selected.end()), gui::RowCount(app));
        SelectOnly(app, c.selected);
        // Emptied for each case, so the size of 1 below means one launch by this command.
        Launched.clear();
        LaunchedFiles.clear();
        gui::Command(app, IDM_OPEN);
        ASSERT_EQ(Launched.size(), 1u);
        // Both views show the full path in the first column, so the cell can be compared with the
        // launched file as it stands.
        EXPECT_EQ(LaunchedFiles[0], gui::Cell(app, lowest, 0));
        EXPECT_TRUE(fs::is_directory(LaunchedFiles[0])) << LaunchedFiles[0];
        EXPECT_EQ(Launched[0].cbSize, sizeof(SHELLEXECUTEINFOA));
        // No flags, and a null verb, which asks the shell for the default action on the folder.
        EXPECT_EQ(Launched[0].fMask, 0u);
        EXPECT_EQ(Launched[0].hwnd, app.Handle());
        EXPECT_EQ(Launched[0].lpVerb, nullptr);
        EXPECT_EQ(Launched[0].lpParameters, nullptr);
        EXPECT_EQ(Launched[0].lpDirectory, nullptr);
        EXPECT_EQ(Launched[0].nShow, SW_SHOWNORMAL);
    }
}

TEST(ItemCommands, StartFromHereSurveysTheRowsFolderOnAWorker) {
    gui::FixtureTree tree(Fixture());
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    std::string start = tree.Path("sub");
    int row = gui::RowNamed(app, start);
    ASSERT_GE(row, 0);
    int later = gui::RowCount(app) - 1; // sub\deep, at least, comes after sub
    ASSERT_GT(later, row);
    // Selects a second row further down, so the command has to choose the lowest one, as Open
    // does.
    SelectOnly(app, {later, row});

    gui::DialogWatcher failure("Plinkard", IDOK);
    gui::Command(app, IDM_STARTHERE);
    // The survey runs on a worker, as every survey does: the command returns at once.
    EXPECT_EQ(gui::SurveyBusy(), 1);
    EXPECT_EQ(gui::WindowText(app), "Surveying " + start + " - Plinkard")
        << "the title names the folder from the start";
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WorkersRunning(), 0);
    EXPECT_EQ(gui::SurveyBusy(), 0);
    EXPECT_EQ(failure.Count(), 0) << failure.LastText();
    EXPECT_EQ(gui::WindowText(app), start + " - Plinkard");

    // Still the by-folder view: one row per folder of the new root.
    std::set<std::string> expected{start};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(start)) {
        if (entry.is_directory()) expected.insert(entry.path().string());
    }
    std::vector<std::string> names = gui::Names(app);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // The set drops repeated names, so the count is compared as well; a folder listed twice would
    // fail only here.
    EXPECT_EQ(names.size(), expected.size());

    // And the by-type view counts the files below it, by extension here.
    gui::Command(app, IDM_BYTYPE);
    // Under sub there are a.txt, b.log, deep\c.txt and deep\NOTES, so the type of the .txt files
    // counts 2 and the other two count 1 each. Names are lowered on both sides before they are
    // compared.
    std::map<std::string, int> filesByType;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(start)) {
        if (entry.is_regular_file()) ++filesByType[Lower(TypeNameOf(entry.path()))];
    }
    std::map<std::string, int> shown;
    for (const std::vector<std::string>& cells : gui::Rows(app)) shown[Lower(cells[0])] = std::stoi(cells[1]);
    EXPECT_EQ(shown, filesByType);
}

TEST(ItemCommands, FindShowsOneSearchWindowPresetWithTheTypesPatternsAndTheRoot) {
    CloseFindWindows cleanup;
    RecordLaunches record;
    gui::FixtureTree tree(Fixture());
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // A root given with a trailing backslash is searched without it.
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root() + "\\"));
    gui::Command(app, IDM_BYTYPE);

    // The fixture's types, each with the one extension of its files.
    std::map<std::string, std::set<std::string>> extensionsByType;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree.Root())) {
        if (entry.is_regular_file()) {
            extensionsByType[Lower(TypeNameOf(entry.path()))].insert(
                Lower(ExtensionOf(entry.path().filename().string())));
        }
    }
    // One row per type; a type that is missing or split in two shows up here, before the rows are
    // gone through.
    ASSERT_EQ(gui::RowCount(app), static_cast<int>(extensionsByType.size()));

    HWND findWindow = nullptr;
    for (int row = 0, rows = gui::RowCount(app); row < rows; ++row) {
        std::string type = Lower(gui::Cell(app, row, 0));
        SCOPED_TRACE("type " + type);
        // The expected pattern is built from a single extension, so a type that covers two on this
        // machine has to stop the test.
        ASSERT_EQ(extensionsByType[type].size(), 1u);
        std::string extension = *extensionsByType[type].begin();
        // Selects the last row as well, so Find must go by the lowest selected row. On the last
        // pass both are the same row.
        SelectOnly(app, {row, rows - 1});

        gui::Command(app, IDM_FIND);
        EXPECT_TRUE(Launched.empty()) << "Find reached the shell";
        // The first Find opens the window, every later one reuses it.
        std::vector<HWND> after = FindWindows();
        ASSERT_EQ(after.size(), 1u) << "a second search window";
        if (findWindow == nullptr) findWindow = after.front();
        EXPECT_EQ(after.front(), findWindow) << "the open window was not reused";
        EXPECT_EQ(GetForegroundWindow(), findWindow);
        EXPECT_EQ(GetFocus(), NameField(findWindow));
        // From the second pass on the window comes with the files found on the pass before, and a
        // new Find has to remove them.
        EXPECT_EQ(SendMessageA(GetDlgItem(findWindow, FIND_RESULTS_ID), LVM_GETITEMCOUNT, 0, 0), 0)
            << "the files of the last search are still listed";

        std::string patterns = gui::WindowText(NameField(findWindow));
        // For the files without an extension this expects "*." alone, and the search must then
        // list README and sub\deep\NOTES.
        EXPECT_EQ(patterns, "*." + extension);
        EXPECT_EQ(patterns, RowPatterns(app, row)) << "the patterns were changed on the way";
        EXPECT_EQ(gui::WindowText(LookInField(findWindow)), tree.Root());

        // Its search finds the files of the type.
        HWND findNow = GetDlgItem(findWindow, FIND_FINDNOW_ID);
        SendMessageA(findNow, BM_CLICK, 0, 0);
        // The search ends on another thread and reports through messages, so they are pumped until
        // the button is enabled again and no search is left alive; only then is the list complete.
        ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowEnabled(findNow) && LiveFindSearches() == 0; }));
        std::set<std::string> expected;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree.Root())) {
            if (entry.is_regular_file() && Lower(ExtensionOf(entry.path().filename().string())) == extension) {
                expected.insert(entry.path().string());
            }
        }
        HWND list = GetDlgItem(findWindow, FIND_RESULTS_ID);
        std::set<std::string> found;
        for (int i = 0, count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < count; ++i) {
            char name[260] = "", folder[260] = "";
            LVITEMA item{};
            item.cchTextMax = sizeof name;
            item.pszText = name;
            item.iSubItem = 0;
            SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
            item.pszText = folder;
            item.iSubItem = 1;
            SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
            // The list shows the name and the folder in separate columns; joined, they give the
            // full path that the directory walk yields.
            found.insert(std::string(folder) + "\\" + name);
        }
        EXPECT_EQ(found, expected);
        if (extension == "txt") items::Shoot(findWindow, "find-window");
    }
}

// Find does not hold the main window while its search window is not there
// yet: the window that shows later is preset as it shows, and a wait that
// finds none gives up.
TEST(ItemCommands, FindPresetsASearchWindowThatShowsLater) {
    CloseFindWindows cleanup;
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(FindWindows().empty());
    // Starts the wait directly, without the Find command, so no search window exists yet and the
    // controller has to remember the pattern.
    PresetFindWindowWhenShown(*MainControllerOf(app), "*.late");
    EXPECT_TRUE(MainControllerOf(app)->FindWait().waiting);
    // The main window's thread is free meanwhile: a command is carried out.
    gui::Command(app, IDM_BYFOLDER);
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    gui::PumpFor(200);
    // Opened by itself with no name given, so "*.late" can reach the field only through the wait.
    HWND late = OpenFindWindow(nullptr, "C:\\", nullptr);
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(gui::PumpUntil([&] { return gui::WindowText(NameField(late)) == "*.late"; }, 5000));
    EXPECT_FALSE(MainControllerOf(app)->FindWait().waiting);
    DestroyWindow(late);

    // A wait whose time has run out ends without setting anything.
    PresetFindWindowWhenShown(*MainControllerOf(app), "*.never");
    ASSERT_TRUE(MainControllerOf(app)->FindWait().waiting);
    // Moves the start back 15 seconds rather than letting the test wait that long. The tick count
    // is unsigned, so just after system start the value wraps: 5000 - 15000 becomes 4294957296,
    // and subtracting that from 5000 gives 15000 again.
    MainControllerOf(app)->FindWait().start = GetTickCount() - 15000;
    ASSERT_TRUE(gui::PumpUntil([&] { return !MainControllerOf(app)->FindWait().waiting; }, 5000));
    HWND after = OpenFindWindow(nullptr, "C:\\", nullptr);
    // Gives a wait that was still alive the chance to fill the new window, which would fail the
    // check below.
    gui::PumpFor(200);
    EXPECT_EQ(gui::WindowText(NameField(after)), "");
}

namespace {

// Reads the title as UTF-16, so characters outside the ANSI code page arrive whole. Text beyond
// 1023 characters is cut.
std::wstring WideWindowText(HWND window) {
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

// cchTextMax counts characters, not bytes, so it is 260 and not sizeof text. A cell holds at most
// 259 characters and the terminator.
std::wstring FoundCell(HWND list, int row, int column) {
    wchar_t text[260] = L"";
    LVITEMW item{};
    item.cchTextMax = 260;
    item.pszText = text;
    item.iSubItem = column;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

} // namespace

TEST(ItemCommands, NamesInEveryScriptReachOpenStartFromHereAndFindWhole) {
    CloseFindWindows cleanup;
    RecordLaunches record;
    win32test::NamesFixture tree;
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, tree.rootA));
    gui::Command(app, IDM_BYFOLDER);

    // Open: the folder whose path passes 259 bytes goes to the shell whole.
    const std::string deep = tree.PathA(names::LongJapaneseName() + "/奥の細道");
    int row = gui::RowNamed(app, deep);
    ASSERT_GE(row, 0);
    SelectOnly(app, {row});
    gui::Command(app, IDM_OPEN);
    ASSERT_EQ(LaunchedFiles.size(), 1u);
    EXPECT_EQ(LaunchedFiles[0], deep);
    // The file system has to know the path too, which shows that the long name is a real folder
    // and not just the same text on both sides.
    EXPECT_NE(GetFileAttributesW(win32test::Utf8(deep.c_str()).c_str()), INVALID_FILE_ATTRIBUTES);

    // Start from here on the Japanese folder: its name in the title and rows.
    const std::string japan = tree.PathA("日本");
    row = gui::RowNamed(app, japan);
    ASSERT_GE(row, 0);
    SelectOnly(app, {row});
    gui::DialogWatcher failure("Plinkard", IDOK);
    gui::Command(app, IDM_STARTHERE);
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(failure.Count(), 0) << failure.LastText();
    EXPECT_EQ(WideWindowText(app), win32test::Utf8((japan + " - Plinkard").c_str()));
    std::set<std::wstring> rows;
    // The cells are read as wide text and the expected paths converted from UTF-8, so neither side
    // passes through the ANSI code page.
    for (int r = 0; r < gui::RowCount(app); ++r) rows.insert(gui::CellW(app, r, 0));
    EXPECT_EQ(rows, (std::set<std::wstring>{win32test::Utf8(japan.c_str()),
                                            win32test::Utf8(tree.PathA("日本/東京").c_str())}));

    // Find for text files of the whole tree lists each with its names.
    ASSERT_TRUE(gui::RunSurvey(app, tree.rootA));
    gui::Command(app, IDM_BYTYPE);
    row = -1;
    for (int r = 0; r < gui::RowCount(app); ++r) {
        // The row is found by its patterns, since the name of the type depends on the system.
        if (RowPatterns(app, r) == "*.txt") row = r;
    }
    ASSERT_GE(row, 0);
    SelectOnly(app, {row});
    gui::Command(app, IDM_FIND);
    ASSERT_EQ(FindWindows().size(), 1u);
    HWND findWindow = FindWindows().front();
    EXPECT_EQ(WideWindowText(LookInField(findWindow)), win32test::Utf8(tree.rootA.c_str()));
    HWND findNow = GetDlgItem(findWindow, FIND_FINDNOW_ID);
    SendMessageA(findNow, BM_CLICK, 0, 0);
    ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowEnabled(findNow) && LiveFindSearches() == 0; }));
    HWND list = GetDlgItem(findWindow, FIND_RESULTS_ID);
    // Pairs rather than bare names, so files of the same name in different folders stay apart.
    std::set<std::pair<std::wstring, std::wstring>> found;
    for (int i = 0, count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < count; ++i) {
        found.emplace(FoundCell(list, i, 0), FoundCell(list, i, 1));
    }
    std::set<std::pair<std::wstring, std::wstring>> expected;
    // The helper gives folders relative to the root, so PathA makes them full before the
    // comparison with the folder column.
    for (const auto& [name, folder] : names::FilesEndingIn("txt")) {
        expected.emplace(win32test::Utf8(name.c_str()), win32test::Utf8(tree.PathA(folder).c_str()));
    }
    EXPECT_EQ(found, expected);
    items::Shoot(findWindow, "find-names");
}

// A type whose first pattern begins another ("*.html" and "*.htm"): Find
// presets every pattern of the type, and its search finds the files of each.
TEST(ItemCommands, FindPresetsEveryPatternOfTheType) {
    CloseFindWindows cleanup;
    gui::FixtureTree tree({{"index.html", 10}, {"page.htm", 20}, {"sub/other.HTML", 30}, {"notes.txt", 40}});
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYTYPE);
    int row = -1;
    for (int i = 0, rows = gui::RowCount(app); i < rows; ++i) {
        // The second column holds the number of files: index.html, page.htm and other.HTML make 3,
        // while the type of notes.txt has 1. This needs both extensions to belong to one type on
        // the machine.
        if (gui::Cell(app, i, 1) == "3") row = i;
    }
    ASSERT_GE(row, 0) << "the three pages are not one type";
    SelectOnly(app, {row});
    gui::Command(app, IDM_FIND);
    ASSERT_EQ(FindWindows().size(), 1u);
    HWND findWindow = FindWindows().front();

    std::string named = gui::WindowText(NameField(findWindow));
    EXPECT_EQ(named, RowPatterns(app, row));
    std::set<std::string> patterns;
    // Splits at spaces. For "*.html *.htm" the first space is at 6, giving "*.html"; from 7 on
    // there is none, so the end becomes 12 and gives "*.htm", and 13 ends the loop. Empty pieces
    // between two spaces are skipped.
    for (size_t at = 0; at < named.size();) {
        size_t end = named.find(' ', at);
        if (end == std::string::npos) end = named.size();
        if (end > at) patterns.insert(Lower(named.substr(at, end - at)));
        at = end + 1;
    }
    EXPECT_EQ(patterns, (std::set<std::string>{"*.html", "*.htm"})) << named;

    HWND findNow = GetDlgItem(findWindow, FIND_FINDNOW_ID);
    SendMessageA(findNow, BM_CLICK, 0, 0);
    ASSERT_TRUE(gui::PumpUntil([&] { return IsWindowEnabled(findNow) && LiveFindSearches() == 0; }));
    // Three, so notes.txt stays out, no page is listed twice, and the one in capitals is found as
    // well.
    EXPECT_EQ(SendMessageA(GetDlgItem(findWindow, FIND_RESULTS_ID), LVM_GETITEMCOUNT, 0, 0), 3);
}

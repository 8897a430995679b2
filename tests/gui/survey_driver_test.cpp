// The survey driver and the progress dialog: the failure box for a folder
// that cannot be surveyed, the dialog while a worker walks (its owner, place,
// texts and range), Cancel by button, Esc and close box, and what the list
// and status bar show afterwards.
#include <windows.h>
#include <commctrl.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/process_state.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "tests/gui/gui_support.h"
#include "tests/wine/wine_fixture.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

constexpr char kFailure[] = "Search cancelled or failed to complete";

class SurveyDriverTest : public ::testing::Test {
protected:
    AppWindow app;
};

void ExpectFailureBox(const gui::DialogWatcher& boxes, HWND main) {
    ASSERT_EQ(boxes.Count(), 1);
    gui::SeenBox box = boxes.Seen()[0];
    EXPECT_EQ(box.caption, "Plinkard");
    EXPECT_EQ(box.texts, (std::vector<std::string>{kFailure}));
    EXPECT_EQ(box.owner, main);
    EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_INFORMATION)) << "not the information icon";
}

TEST_F(SurveyDriverTest, AFolderThatCannotBeListedEndsWithTheFailureBox) {
    FixtureTree tree({{"a.txt", 1}});
    const std::string paths[] = {tree.Path("missing"), tree.Root() + "\\a.txt"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        gui::DialogWatcher boxes("Plinkard", IDOK);
        ASSERT_TRUE(gui::RunSurvey(app, path));
        ExpectFailureBox(boxes, app);
        // The title keeps the path; the list stays empty; one empty part.
        EXPECT_EQ(gui::WindowText(app), path + " - Plinkard");
        EXPECT_EQ(gui::RowCount(app), 0);
        EXPECT_EQ(gui::StatusEdges(app).size(), 1u);
        EXPECT_EQ(gui::StatusText(app, 0), "");
        EXPECT_EQ(SurveyBusy.load(), 0);
        EXPECT_EQ(ProgressDialogHandle.load(), nullptr);
    }
}

// What the watcher saw of the progress dialog while the walk ran.
struct DialogSeen {
    std::mutex mutex;
    bool seen = false;
    std::string caption;
    std::string counter;
    HWND owner = nullptr;
    RECT rect{};
    DWORD thread = 0;
    int rangeHigh = -1;
    bool cancelFocused = false;
};

void ReadProgressDialog(HWND dialog, DialogSeen& seen) {
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.seen = true;
    seen.caption = gui::WindowText(dialog);
    seen.counter = gui::WindowText(GetDlgItem(dialog, IDC_PROGRESSTEXT));
    seen.owner = GetWindow(dialog, GW_OWNER);
    GetWindowRect(dialog, &seen.rect);
    seen.thread = GetWindowThreadProcessId(dialog, nullptr);
    seen.rangeHigh = static_cast<int>(SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_GETRANGE, FALSE, 0));
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(seen.thread, &info);
    seen.cancelFocused = info.hwndFocus == GetDlgItem(dialog, IDCANCEL);
}

TEST_F(SurveyDriverTest, CancelStopsTheWalkByButtonEscOrCloseBox) {
    std::vector<gui::FixtureEntry> entries;
    const int folderCount = 4000;
    for (int i = 0; i < folderCount; ++i)
        entries.push_back({"d" + std::to_string(i / 40) + "/e" + std::to_string(i) + "/f.txt", 10});
    FixtureTree tree(entries);
    const int folders = folderCount + folderCount / 40 + 1;

    enum Way { BUTTON, ESCAPE, CLOSE_BOX };
    for (Way way : {BUTTON, ESCAPE, CLOSE_BOX}) {
        SCOPED_TRACE(way == BUTTON ? "Cancel button" : way == ESCAPE ? "Esc key" : "close box");
        DialogSeen seen;
        gui::DialogWatcher boxes("Plinkard", IDOK);
        gui::DialogWatcher progress("Searching...", 0, [&](HWND dialog) {
            ReadProgressDialog(dialog, seen);
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (way == BUTTON) PostMessageA(cancel, BM_CLICK, 0, 0);
            if (way == ESCAPE) PostMessageA(cancel, WM_KEYDOWN, VK_ESCAPE, 0);
            if (way == CLOSE_BOX) PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        ASSERT_TRUE(gui::RunSurvey(app, tree.Root(), 300000));
        ExpectFailureBox(boxes, app);
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            ASSERT_TRUE(seen.seen);
            EXPECT_EQ(seen.owner, app.Handle());
            EXPECT_NE(seen.thread, GetCurrentThreadId()) << "the dialog belongs to the worker";
            EXPECT_EQ(seen.rangeHigh, folders) << "the bar's range is the folder count";
            EXPECT_TRUE(seen.cancelFocused);
            EXPECT_EQ(seen.caption, "Searching...");
            // The counter shows a multiple of ten.
            ASSERT_GE(seen.counter.size(), 21u) << seen.counter;
            EXPECT_EQ(seen.counter.substr(seen.counter.size() - 20), "directories searched");
            EXPECT_EQ(std::stoi(seen.counter) % 10, 0) << seen.counter;
            // Centred over the main window.
            RECT main;
            GetWindowRect(app, &main);
            int width = seen.rect.right - seen.rect.left, height = seen.rect.bottom - seen.rect.top;
            EXPECT_EQ(seen.rect.left, main.left + (main.right - main.left - width) / 2);
            EXPECT_EQ(seen.rect.top, main.top + (main.bottom - main.top - height) / 2);
        }
        // The walk stopped early; the list stays empty until a view is picked,
        // which then shows what had been gathered.
        Survey* survey = MainSurvey(app);
        EXPECT_LT(survey->foldersSearched, static_cast<uint32_t>(folders));
        EXPECT_EQ(gui::RowCount(app), 0);
        EXPECT_EQ(gui::WindowText(app), tree.Root() + " - Plinkard");
        gui::Command(app, IDM_BYFOLDER);
        EXPECT_EQ(gui::RowCount(app), static_cast<int>(survey->foldersSearched));
        EXPECT_EQ(gui::StatusText(app, 0), std::to_string(survey->foldersSearched) + " directories");
        gui::Command(app, IDM_BYTYPE);
    }
}

TEST_F(SurveyDriverTest, ASecondSurveyStartsAfreshAndUsesTheCurrentView) {
    FixtureTree first({{"a.txt", 1}, {"b/c.ini", 2}});
    FixtureTree second({{"x/y/z.txt", 3}});
    ASSERT_TRUE(gui::RunSurvey(app, first.Root()));
    EXPECT_EQ(gui::RowCount(app), 2);
    gui::Command(app, IDM_BYFOLDER);
    ASSERT_TRUE(gui::RunSurvey(app, second.Root()));
    EXPECT_EQ(gui::WindowText(app), second.Root() + " - Plinkard");
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    EXPECT_EQ(gui::Names(app), (std::vector<std::string>{second.Root(), second.Path("x"), second.Path("x/y")}));
    EXPECT_EQ(gui::StatusText(app, 0), "3 directories");
    EXPECT_EQ(gui::StatusText(app, 1), "1 files");
    EXPECT_EQ(SurveyBusy.load(), 0);
    EXPECT_EQ(ProgressDialogHandle.load(), nullptr);
}

// As for a drive root chosen in the browser: the title shows the path as
// given, the survey works on it without its one trailing backslash.
TEST_F(SurveyDriverTest, ATrailingBackslashStaysInTheTitleOnly) {
    FixtureTree tree({{"a.txt", 1}});
    gui::DialogWatcher boxes("Plinkard", IDOK);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root() + "\\"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(gui::WindowText(app), tree.Root() + "\\ - Plinkard");
    EXPECT_EQ(std::string(MainSurvey(app)->rootPath->Text()), tree.Root());
    EXPECT_EQ(gui::RowCount(app), 1);
}

// However the path is spelt (as the command line, a shortcut or "Send to"
// may give it), the window shows the same rows and surveys the same root.
TEST_F(SurveyDriverTest, EverySpellingOfTheRootGivesTheSameRows) {
    FixtureTree tree({{"a.txt", 10}, {"sub/b.ini", 2000}, {"sub/deeper/c.txt", 300}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    std::vector<std::vector<std::vector<std::string>>> expected;
    for (UINT view : {IDM_BYTYPE, IDM_BYFOLDER}) {
        gui::Command(app, view);
        expected.push_back(gui::Rows(app));
    }
    ASSERT_EQ(expected[1].size(), 3u);
    std::string slashes = tree.Root();
    for (char& c : slashes) {
        if (c == '\\') c = '/';
    }
    const std::string cut = tree.Root().substr(0, tree.Root().rfind('\\'));
    const std::string last = tree.Root().substr(tree.Root().rfind('\\') + 1);
    const std::string spellings[] = {tree.Root() + "\\",  tree.Root() + "/",        tree.Root() + "\\\\",
                                     tree.Root() + "//",  tree.Root() + " ",        slashes,
                                     cut + "\\\\" + last, "\"" + tree.Root() + "\"", " \"" + slashes + "/\" "};
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE("[" + spelling + "]");
        gui::DialogWatcher boxes("Plinkard", IDOK);
        ASSERT_TRUE(gui::RunSurvey(app, spelling));
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(std::string(MainSurvey(app)->rootPath->Text()), tree.Root());
        int v = 0;
        for (UINT view : {IDM_BYTYPE, IDM_BYFOLDER}) {
            gui::Command(app, view);
            EXPECT_EQ(gui::Rows(app), expected[v++]);
        }
    }
}

// A folder whose path is longer than a listing can take is named as such.
TEST_F(SurveyDriverTest, APathTooLongToSurveySaysSo) {
    win32test::WineTree tree;
    std::wstring relative;
    while (tree.root.size() + 1 + relative.size() <= 300) {
        relative += (relative.empty() ? L"" : L"\\") + std::wstring(40, L'p');
        tree.Folder(relative);
    }
    const std::string path = tree.rootA + "\\" + win32test::Ansi(relative);
    gui::DialogWatcher boxes("Plinkard", IDOK);
    ASSERT_TRUE(gui::RunSurvey(app, path));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Seen()[0].texts, (std::vector<std::string>{"The folder's path is too long to survey: " +
                                                              std::to_string(path.size()) + " characters, at most 255."}));
    EXPECT_EQ(gui::RowCount(app), 0);
}

} // namespace

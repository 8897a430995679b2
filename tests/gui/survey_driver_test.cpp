// The survey driver and the progress dialog: the failure box for a folder
// that cannot be surveyed, the dialog while a worker walks (its owner, place,
// texts and range), Cancel by button, Esc and close box, the same by real
// keys with the focus they need, and what the list and status bar show
// afterwards.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/process_state.h"
#include "app/progress_dialog.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/view_mode.h"
#include "tests/gui/gated_platform.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/real_input.h"
#include "tests/native/forwarding_platform.h"
#include "tests/wine/wine_fixture.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

class SurveyDriverTest : public ::testing::Test {
protected:
    AppWindow app;
};

// Only a root that cannot be surveyed at all brings a box, which names it and why.
TEST_F(SurveyDriverTest, ARootThatCannotBeSurveyedNamesItselfAndWhy) {
    FixtureTree tree({{"a.txt", 1}});
    const std::string paths[] = {tree.Path("missing"), tree.Root() + "\\a.txt"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        gui::DialogWatcher boxes("Plinkard", IDOK);
        ASSERT_TRUE(gui::RunSurvey(app, path));
        ASSERT_EQ(boxes.Count(), 1);
        const gui::SeenBox box = boxes.Seen()[0];
        EXPECT_EQ(box.caption, "Plinkard");
        EXPECT_EQ(box.owner, app.Handle());
        EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_INFORMATION)) << "not the information icon";
        const std::string said = boxes.LastText();
        const std::string start = path + "\n\nThe folder could not be surveyed: ";
        EXPECT_EQ(said.compare(0, start.size(), start), 0) << said;
        if (path == paths[0]) {
            EXPECT_EQ(said, start + "not found.");
        }
        // The title keeps the path; the list stays empty.
        EXPECT_EQ(gui::WindowText(app), path + " - Plinkard");
        EXPECT_EQ(gui::RowCount(app), 0);
        EXPECT_EQ(gui::StatusText(app, 0), "0 directories");
        EXPECT_EQ(gui::SurveyBusy(), 0);
        EXPECT_EQ(ProgressDialogHandle.load(), nullptr);
    }
}

// The progress dialog as the user sees it, read while the survey is held.
struct DialogSeen {
    std::string caption;
    std::string counter;
    HWND owner = nullptr;
    RECT rect{};
    DWORD thread = 0;
    int rangeHigh = -1;
    bool cancelFocused = false;
};

DialogSeen ReadProgressDialog(HWND dialog) {
    DialogSeen seen;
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
    return seen;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The dialog opens as the walk begins, beside the main window or over its
// list's corner; Cancel, Esc and its close box stop the survey, shallow or
// deep, and the rows counted so far stay with a status part that says so.
// The survey is held at a folder while the test reads the dialog and presses.
TEST(SurveyDriverCancelTest, CancelStopsTheSurveyByButtonEscOrCloseBox) {
    // Each gate folder holds folders that a cancel there leaves unwalked.
    std::vector<gui::FixtureEntry> entries{
        {"shallow/s1/x.txt", 10}, {"shallow/s2/x.txt", 10}, {"a/b/c/d/e/f/g/deep/y/z.txt", 10}};
    for (int i = 0; i < 30; ++i) entries.push_back({"d" + std::to_string(i) + "/f.txt", 10});
    FixtureTree tree(entries);
    const int folders = 43; // all of them

    enum Way { BUTTON, ESCAPE, CLOSE_BOX };
    for (const char* gateName : {"shallow", "deep"}) {
        for (Way way : {BUTTON, ESCAPE, CLOSE_BOX}) {
            SCOPED_TRACE(std::string(gateName) + ", " +
                         (way == BUTTON   ? "Cancel button"
                          : way == ESCAPE ? "Esc key"
                                          : "close box"));
            GatedPlatform platform(gateName);
            MainWindowPlatform = &platform;
            AppWindow app;
            MainWindowPlatform = nullptr;
            gui::DialogWatcher boxes("Plinkard", IDOK);
            gui::StartSurvey(app, tree.Root());
            ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));

            HWND dialog = ProgressDialogHandle.load();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(IsWindowVisible(dialog));
            DialogSeen seen = ReadProgressDialog(dialog);
            EXPECT_EQ(seen.caption, "Searching...");
            EXPECT_EQ(seen.owner, app.Handle());
            EXPECT_NE(seen.thread, GetCurrentThreadId()) << "the dialog belongs to the worker";
            EXPECT_TRUE(seen.cancelFocused);
            EXPECT_TRUE(EndsWith(seen.counter, " directories searched")) << seen.counter;
            EXPECT_EQ(std::stoi(seen.counter) % 10, 0) << seen.counter;
            EXPECT_EQ(seen.rangeHigh, 1000) << "the bar's range: the folders done of those known";
            RECT main;
            GetWindowRect(app, &main);
            const POINT place = ProgressDialogPlace(main, seen.rect);
            EXPECT_EQ(seen.rect.left, place.x);
            EXPECT_EQ(seen.rect.top, place.y);
            EXPECT_TRUE(IsWindowEnabled(app)) << "the main window stays usable";

            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (way == BUTTON) PostMessageA(cancel, BM_CLICK, 0, 0);
            if (way == ESCAPE) PostMessageA(cancel, WM_KEYDOWN, VK_ESCAPE, 0);
            if (way == CLOSE_BOX) PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            // The survey hands the dialog its messages at most every 10 ms; a
            // walk that ends sooner after the press may rightly complete.
            Sleep(50);
            platform.Open();
            ASSERT_TRUE(gui::WaitForSurveys());
            EXPECT_EQ(boxes.Count(), 0) << "a cancel keeps what was counted, without a box";
            EXPECT_FALSE(IsWindow(dialog));

            // The rows counted so far are on screen, in the view chosen.
            Survey* survey = MainSurvey(app);
            EXPECT_LT(survey->foldersSearched, static_cast<uint32_t>(folders));
            EXPECT_EQ(gui::WindowText(app), tree.Root() + " - Plinkard");
            EXPECT_EQ(gui::SurveyBusy(), 0);
            EXPECT_EQ(gui::StatusText(app, 0), std::to_string(survey->foldersSearched) + " directories");
            const SurveyStanding standing = survey->Standing();
            EXPECT_EQ(gui::StatusPartStarting(app, "Cancelled: "),
                      "Cancelled: " + std::to_string(standing.foldersSearched) + " of about " +
                          std::to_string(standing.foldersKnown) + " folders searched");
            gui::Command(app, IDM_BYFOLDER);
            EXPECT_GT(gui::RowCount(app), 0) << "the folders walked so far";
            EXPECT_GE(gui::RowCount(app), static_cast<int>(survey->foldersSearched));
        }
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
    // The one folder with a file first, the others in the walk's order.
    EXPECT_EQ(gui::Names(app), (std::vector<std::string>{second.Path("x/y"), second.Root(), second.Path("x")}));
    EXPECT_EQ(gui::StatusText(app, 0), "3 directories");
    EXPECT_EQ(gui::StatusText(app, 1), "1 file");
    EXPECT_EQ(gui::SurveyBusy(), 0);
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
    const std::string spellings[] = {tree.Root() + "\\",  tree.Root() + "/",         tree.Root() + "\\\\",
                                     tree.Root() + "//",  tree.Root() + " ",         slashes,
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
    EXPECT_EQ(boxes.LastText(), path + "\n\nThe folder could not be surveyed: its path is too long to survey: " +
                                    std::to_string(path.size()) + " characters, at most 255.");
    EXPECT_EQ(gui::RowCount(app), 0);
}

// The real platform, except that once slowed each file's type name takes a
// few milliseconds: a survey of a few thousand files then lasts for seconds.
class SlowTypesPlatform : public ForwardingPlatform {
public:
    SlowTypesPlatform() : ForwardingPlatform(DefaultPlatform()) {}
    // While slow, every file is a type key of its own, so each is asked.
    void TypeKey(const char* fileName, std::string* key) const override {
        if (slow) key->assign(fileName);
        else inner.TypeKey(fileName, key);
    }
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) override {
        if (slow) Sleep(3);
        return inner.GetTypeName(fullPath, fileName, typeName, iconKey);
    }
    std::atomic<bool> slow{true};
};

struct FocusSeen {
    std::mutex mutex;
    HWND dialog = nullptr;
    HWND cancel = nullptr;
    HWND foreground[2] = {};
    HWND focus[2] = {};
};

void ReadFocus(HWND dialog, FocusSeen& seen, int when) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    std::lock_guard<std::mutex> lock(seen.mutex);
    seen.dialog = dialog;
    seen.cancel = GetDlgItem(dialog, IDCANCEL);
    seen.foreground[when] = GetForegroundWindow();
    seen.focus[when] = info.hwndFocus;
}

TEST(SurveyDriverKeysTest, EscEnterAndAltF4CancelFromTheMomentTheDialogAppears) {
    std::vector<gui::FixtureEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back({"d" + std::to_string(i / 40) + "/f" + std::to_string(i) + ".txt", 10});
    FixtureTree tree(entries);
    struct Case {
        const char* what;
        WORD key;
        std::vector<WORD> modifiers;
        bool startFromHere; // started from a row of the list, not by a path
    };
    const Case cases[] = {
        {"Esc", VK_ESCAPE, {}, false},
        {"Enter on Cancel", VK_RETURN, {}, false},
        {"Alt+F4", VK_F4, {VK_MENU}, false},
        {"Esc, Start from here", VK_ESCAPE, {}, true},
        {"Alt+F4, Start from here", VK_F4, {VK_MENU}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlowTypesPlatform slow;
        MainWindowPlatform = &slow;
        AppWindow app;
        MainWindowPlatform = nullptr;
        ASSERT_TRUE(input::BringToFront(app));
        if (c.startFromHere) {
            // A first, quick survey gives the root's row to start from.
            slow.slow = false;
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
            slow.slow = true;
            gui::Command(app, IDM_BYROOTFOLDER);
            gui::ClickHeader(app, 0); // by name: the root first
            gui::SelectRow(app, 0);
            ASSERT_EQ(gui::Cell(app, 0, 0), tree.Root());
        }
        gui::DialogWatcher boxes("Plinkard", IDOK);
        FocusSeen seen;
        gui::DialogWatcher progress("Searching...", 0, [&](HWND dialog) {
            ReadFocus(dialog, seen, 0);
            Sleep(300);
            ReadFocus(dialog, seen, 1);
            input::Press(c.key, c.modifiers);
        });
        if (c.startFromHere) {
            gui::Command(app, IDM_STARTHERE);
            ASSERT_TRUE(gui::WaitForSurveys(120000));
        } else {
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root(), 120000));
        }
        ASSERT_EQ(progress.Count(), 1);
        EXPECT_EQ(boxes.Count(), 0) << "a cancel keeps what was counted, without a box";
        EXPECT_NE(gui::StatusPartStarting(app, "Cancelled: "), "");
        EXPECT_LT(MainSurvey(app)->foldersSearched, 76u) << "the walk was not cancelled";
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            for (int when : {0, 1}) {
                const char* moment = when ? "a moment later" : "as it appeared";
                EXPECT_EQ(seen.foreground[when], seen.dialog) << moment;
                EXPECT_EQ(seen.focus[when], seen.cancel) << moment;
            }
        }
        // The main window takes the keys again.
        EXPECT_TRUE(IsWindow(app.Handle()));
        EXPECT_TRUE(gui::PumpUntil(
            [&] { return GetForegroundWindow() == app.Handle() && GetFocus() == gui::ListWindow(app); }, 5000))
            << "the list has not got the keys back";
        input::PressAndPump('2', {VK_CONTROL});
        EXPECT_EQ(MainViewMode(app), VIEW_BYFOLDER);
        EXPECT_GT(gui::RowCount(app), 0);
        input::PressAndPump(VK_DOWN);
        EXPECT_TRUE(gui::IsRowSelected(app, 0));
    }
}

} // namespace

// The help layer (contents, context popups, closing) and the main window's
// help branches: F1 in a menu and elsewhere, Help Topics, and closing help
// with the main window only when help was used.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/help.h"
#include "app/process_state.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"

namespace {

// FindWindowA looks through the top-level windows of the whole desktop and gives null when none
// has the class. The tests compare that null directly, so a help window left open by one test
// would be found by the next.
HWND Contents() { return FindWindowA(HELP_WINDOW_CLASS, nullptr); }
HWND Popup() { return FindWindowA(HELP_POPUP_CLASS, nullptr); }

// Passing the last window found as the "child after" argument makes the search go on below it; the
// null parent stands for the desktop. Two open popups give 2, where a plain FindWindowA would show
// just the topmost.
int CountWindows(const char* className) {
    int count = 0;
    for (HWND w = FindWindowExA(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExA(nullptr, w, className, nullptr)) {
        ++count;
    }
    return count;
}

// LB_GETTEXT takes no buffer size, so an entry has to fit in 511 characters and its terminator.
// For an index outside the list nothing is copied and the result is the empty string.
std::string ListText(HWND list, int index) {
    char text[512] = "";
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

// Works on its own copy, by length rather than up to a terminator, and folds letters by the
// system's rules instead of the C library's.
std::string Lower(std::string text) {
    CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// A plain substring match with case ignored on both sides: "Surveying" is found in "surveying a
// folder", and also inside a longer word.
bool Mentions(const std::string& text, const char* words) {
    return Lower(text).find(Lower(words)) != std::string::npos;
}

// Chooses a topic in the contents list as a click does.
void ChooseTopic(HWND contents, int index) {
    HWND list = GetDlgItem(contents, HELP_CONTENTS_ID);
    SendMessageA(list, LB_SETCURSEL, index, 0);
    // LB_SETCURSEL moves the selection without telling the parent, so the notification a real
    // click would cause is sent by hand. The selection has to be set first, for the handler to
    // find the new index.
    SendMessageA(contents, WM_COMMAND, MAKEWPARAM(HELP_CONTENTS_ID, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Closes whatever help a test leaves open and forgets that help was used.
struct HelpCleanup {
    // Tests declare this before their AppWindow, so it is destroyed after it, once the main window
    // has gone. HelpUsed is shared by the whole process; without the reset a test would start with
    // the value the last one left.
    ~HelpCleanup() {
        PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0);
        gui::PumpPending();
        HelpUsed = 0;
    }
};

const char FALLBACK[] = "There is no help for this item.";

// The item id stays 0, which stands for no item; callers set iCtrlId themselves when the request
// concerns one.
HELPINFO MenuHelp(DWORD contextId) {
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_MENUITEM;
    info.dwContextId = contextId;
    return info;
}

} // namespace

TEST(HelpLayer, PopupShowsTheTopicOfEachContextId) {
    HelpCleanup cleanup;
    HWND owner = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    // Only 200, 400 and 401 have topics here. 201 and 402 lie just past known ids, and 0 and
    // 0xFFFFFFFF are the ends of the 32-bit range, so an off-by-one or a wrapped lookup would show
    // a topic where the fallback is due.
    struct Case {
        ULONG_PTR contextId;
        std::vector<const char*> mentions; // empty: the fallback text
    } cases[] = {
        {200,
         {"File", "New...", "Refresh", "Save As...", "Exit", "Edit", "Copy", "Select All", "View", "Graph...", "Help",
          "About..."}},
        {400, {"Types", "Find", "patterns", "Find Now"}},
        {401, {"Folders", "Open", "Start from here"}},
        {0, {}},
        {201, {}},
        {402, {}},
        {999, {}},
        {1000, {}},
        {6200, {}},
        {0xFFFFFFFF, {}},
    };
    std::vector<std::string> topics;
    for (const Case& c : cases) {
        SCOPED_TRACE("context id " + std::to_string(c.contextId));
        // The ">Popup" after the file name is what sends a context request to the popup window
        // rather than the contents. The loop closes nothing between cases, so each request has to
        // replace the popup of the one before; the count of 1 below checks that.
        ASSERT_TRUE(PlinkardWinHelp(owner, "PLINKARD.HLP>Popup", HELP_CONTEXT, c.contextId));
        HWND popup = Popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(CountWindows(HELP_POPUP_CLASS), 1) << "an earlier popup was left open";
        EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_EQ(Contents(), nullptr) << "a context request opened the contents";
        std::string text = gui::WindowText(popup);
        if (c.mentions.empty()) {
            EXPECT_EQ(text, FALLBACK);
        } else {
            EXPECT_NE(text, FALLBACK);
            for (const char* word : c.mentions) EXPECT_TRUE(Mentions(text, word)) << word << " in: " << text;
            // Filled in the order of the cases, so the entries are the texts for 200, 400 and 401.
            topics.push_back(text);
        }
        // The whole popup lies in the work area, text and all.
        RECT rect{}, work{};
        GetWindowRect(popup, &rect);
        // The work area is the primary monitor's screen without the taskbar. The owner stands at
        // 100, 100, well inside it.
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_GE(rect.left, work.left);
        EXPECT_GE(rect.top, work.top);
        EXPECT_LE(rect.right, work.right);
        EXPECT_LE(rect.bottom, work.bottom);
        // Lying inside the work area is not enough, as an empty sliver would do so too; the height
        // has to leave room for text.
        EXPECT_GT(rect.bottom - rect.top, 20);
        if (c.contextId == HELPID_MAINMENU) items::Shoot(popup, "help-popup-200");
    }
    // Guards the indexing below: with fewer topics collected, topics[2] would be out of range.
    ASSERT_EQ(topics.size(), 3u);
    EXPECT_NE(topics[0], topics[1]);
    EXPECT_NE(topics[1], topics[2]);
    // Windows destroys owned windows along with their owner, so the popup of the last case goes
    // here too.
    DestroyWindow(owner);
    gui::PumpPending();
}

TEST(HelpLayer, PopupClosesOnAClickOrAKey) {
    HelpCleanup cleanup;
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {"left click", WM_LBUTTONDOWN, MK_LBUTTON},
        {"right click", WM_RBUTTONDOWN, MK_RBUTTON},
        {"a key", WM_KEYDOWN, VK_SPACE},
    };
    for (const Case& c : cases) {
        // The name and the window suffix are in lower case here and in capitals elsewhere; both
        // have to be accepted. A null owner has to do as well.
        ASSERT_TRUE(PlinkardWinHelp(nullptr, "plinkard.hlp>popup", HELP_CONTEXT, 401)) << c.what;
        HWND popup = Popup();
        ASSERT_NE(popup, nullptr) << c.what;
        // Sent rather than posted, so the popup has dealt with the input by the time the call
        // returns and the check needs no pumping.
        SendMessageA(popup, c.message, c.wParam, 0);
        EXPECT_FALSE(IsWindow(popup)) << c.what;
    }
}

TEST(HelpLayer, ContentsListEveryTopicAndShowTheOneChosen) {
    HelpCleanup cleanup;
    ASSERT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_FINDER, 0));
    HWND contents = Contents();
    ASSERT_NE(contents, nullptr);
    EXPECT_TRUE(IsWindowVisible(contents));
    EXPECT_EQ(gui::WindowText(contents), "Plinkard Help");
    EXPECT_EQ(Popup(), nullptr);
    HWND list = GetDlgItem(contents, HELP_CONTENTS_ID);
    HWND topic = GetDlgItem(contents, HELP_TOPIC_ID);
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));

    // The subjects a user of the program needs, each under a topic of its own.
    std::vector<const char*> subjects = {"Surveying",        "views",   "columns",     "Sorting",    "graph",
                                         "Opening a folder", "Finding", "its folders", "Cancelling", "Comparing",
                                         "keyboard"};
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) titles.push_back(ListText(list, i));
    for (const char* subject : subjects) {
        // The bool adds 0 or 1 per title. A subject nobody covers gives 0 and one that two titles
        // share gives 2, and both fail.
        int found = 0;
        for (const std::string& title : titles) found += Mentions(title, subject);
        EXPECT_EQ(found, 1) << "topics titled with '" << subject << "'";
    }

    // The first topic shows at once; each choice shows its own text.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    std::vector<std::string> texts;
    // Goes backwards because topic 0 is on show already: taken first, its check would pass even if
    // choosing did nothing. With three topics the texts are stored as 2, 1, 0, so back() is the
    // first topic and front() the last.
    for (int i = count - 1; i >= 0; --i) {
        ChooseTopic(contents, i);
        std::string text = gui::WindowText(topic);
        EXPECT_GT(text.size(), 100u) << titles[i];
        EXPECT_NE(text.find("\r\n"), std::string::npos) << "lines not broken in " << titles[i];
        // Compares with the text of each topic chosen so far, so a choice that leaves the old text
        // standing fails at once, and so do two titles that lead to the same text.
        for (const std::string& other : texts) EXPECT_NE(text, other) << titles[i];
        texts.push_back(text);
    }
    EXPECT_TRUE(Mentions(texts.back(), "New...")); // surveying a folder, chosen last
    items::Shoot(contents, "help-contents");
    EXPECT_TRUE(Mentions(texts.front(), "F1")) << titles.back(); // the last topic, chosen first

    // A second request brings the same window back rather than a second one.
    ASSERT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_FINDER, 0));
    EXPECT_EQ(Contents(), contents);
    EXPECT_EQ(CountWindows(HELP_WINDOW_CLASS), 1);
}

TEST(HelpLayer, ContextWithoutThePopupWindowShowsInTheContents) {
    HelpCleanup cleanup;
    // The same id as in the popup tests, but without ">Popup" in the file name: that alone decides
    // which window shows the topic.
    ASSERT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_CONTEXT, 401));
    HWND contents = Contents();
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(Mentions(gui::WindowText(GetDlgItem(contents, HELP_TOPIC_ID)), "Start from here"));
}

TEST(HelpLayer, QuitClosesEveryHelpWindow) {
    HelpCleanup cleanup;
    ASSERT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_FINDER, 0));
    ASSERT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP>Popup", HELP_CONTEXT, 200));
    // Both windows have to be open at this point, or the checks after HELP_QUIT would pass without
    // anything having been closed.
    ASSERT_NE(Contents(), nullptr);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0));
    EXPECT_EQ(Contents(), nullptr);
    EXPECT_EQ(Popup(), nullptr);
    // Nothing open: still a success, and nothing appears.
    EXPECT_TRUE(PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0));
    EXPECT_EQ(Contents(), nullptr);
}

TEST(HelpLayer, OnlyItsOwnFileAndCommandsAreServed) {
    HelpCleanup cleanup;
    // The file is matched by the last part of its path, whatever the case: a full path in lower
    // case is served, while the right name with ".BAK" after it is not. HELP_CONTENTS is 3, so the
    // fourth case sends 103, which is no WinHelp command.
    struct Case {
        const char* file;
        UINT command;
        bool served;
    } cases[] = {
        {"OTHER.HLP", HELP_FINDER, false},
        {"PLINKARD.HLP.BAK", HELP_FINDER, false},
        {nullptr, HELP_FINDER, false},
        {"PLINKARD.HLP", HELP_CONTENTS + 100, false},
        {"C:\\Program Files\\Plinkard\\plinkard.hlp", HELP_FINDER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(null)");
        // Comparing with FALSE turns the BOOL into a bool, so any non-zero result counts as
        // served.
        EXPECT_EQ(PlinkardWinHelp(nullptr, c.file, c.command, 0) != FALSE, c.served);
        EXPECT_EQ(Contents() != nullptr, c.served);
        // Closes what a served case opened, so that the next case's check for a contents window
        // starts from none.
        PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0);
    }
}

TEST(HelpMainWindow, F1InAMenuShowsThatMenusPopup) {
    HelpCleanup cleanup;
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // Cases that share a menu's id ask about different items and look for different phrases. An id
    // of 0 with a real item still gets the fallback popup; only without an item is such a request
    // passed over, as the next test shows.
    struct Case {
        DWORD contextId;
        int itemId;
        const char* mentions; // null: the fallback
    } cases[] = {
        {HELPID_MAINMENU, IDM_NEW, "Graph..."},
        {HELPID_MAINMENU, 0, "Graph..."},
        {HELPID_TYPESMENU, IDM_FIND, "Find Now"},
        {HELPID_TYPESMENU, IDM_SHOWFOLDERS, "Show Folders"},
        {HELPID_FOLDERSMENU, IDM_OPEN, "Start from here"},
        {HELPID_FOLDERSMENU, IDM_SHOWTYPES, "Show Types"},
        {HELPID_MAINMENU, IDM_BACK, "Back returns"},
        {HELPID_MAINMENU, IDM_DOTFOLDERS, "Include Folders Starting with '.' surveys"},
        {0, IDM_ABOUT, nullptr},
        {12345, IDM_NEW, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("context id " + std::to_string(c.contextId) + ", item " + std::to_string(c.itemId));
        // Cleared on each pass, so the 1 expected below can come from this request alone.
        HelpUsed = 0;
        HELPINFO info = MenuHelp(c.contextId);
        info.iCtrlId = c.itemId;
        EXPECT_EQ(SendMessageA(app, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 0);
        EXPECT_EQ(HelpUsed, 1);
        HWND popup = Popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(GetWindow(popup, GW_OWNER), app.Handle());
        std::string text = gui::WindowText(popup);
        if (c.mentions) {
            EXPECT_TRUE(Mentions(text, c.mentions)) << text;
        } else {
            EXPECT_EQ(text, FALLBACK);
        }
        EXPECT_EQ(Contents(), nullptr) << "a menu's F1 opened the contents";
    }
}

// The platform follows each F1 in a menu with a second request for no item
// and no help id; it must leave the first one's note in place.
TEST(HelpMainWindow, TheSecondRequestOfOneF1IsIgnored) {
    HelpCleanup cleanup;
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // Both values stand for no item, and the request has to be ignored with either.
    for (int itemId : {-1, 0}) {
        SCOPED_TRACE("item " + std::to_string(itemId));
        HELPINFO first = MenuHelp(HELPID_MAINMENU);
        first.iCtrlId = IDM_GRAPH;
        SendMessageA(app, WM_HELP, 0, reinterpret_cast<LPARAM>(&first));
        HWND note = Popup();
        ASSERT_NE(note, nullptr);
        // Cleared after the first request has set it, so that a second request which counted as
        // help used would show as 1.
        HelpUsed = 0;
        HELPINFO second = MenuHelp(0);
        second.iCtrlId = itemId;
        SendMessageA(app, WM_HELP, 0, reinterpret_cast<LPARAM>(&second));
        // Comparing handles catches a note that was closed and opened again with the same text,
        // which the text check below would let through.
        EXPECT_EQ(Popup(), note) << "the note was replaced";
        EXPECT_TRUE(Mentions(gui::WindowText(note), "Graph...")) << gui::WindowText(note);
        EXPECT_EQ(HelpUsed, 0);
        EXPECT_EQ(Contents(), nullptr);
        // Without this the next round's first request could fail and Popup() would still find the
        // old note.
        DestroyWindow(note);
    }
}

TEST(HelpMainWindow, F1OutsideMenusAndHelpTopicsOpenTheContents) {
    HelpCleanup cleanup;
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // The command case never reads contextType; its 0 only fills the field.
    struct Case {
        const char* what;
        bool byCommand;
        int contextType;
    } cases[] = {
        {"F1 in a window", false, HELPINFO_WINDOW},
        {"Help > Help Topics", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpUsed = 0;
        if (c.byCommand) {
            gui::Command(app, IDM_HELPTOPICS);
        } else {
            HELPINFO info{};
            info.cbSize = sizeof info;
            info.iContextType = c.contextType;
            info.iCtrlId = IDC_RESULTS;
            info.dwContextId = HELPID_TYPESMENU; // ignored outside menus
            EXPECT_EQ(SendMessageA(app, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 0);
        }
        EXPECT_EQ(HelpUsed, 1);
        EXPECT_NE(Contents(), nullptr);
        EXPECT_EQ(Popup(), nullptr);
        // Both cases expect an open contents window, so the first one's has to be gone before the
        // second is tried.
        PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0);
    }
}

TEST(HelpMainWindow, ClosingTheMainWindowClosesHelpOnlyWhenItWasUsed) {
    HelpCleanup cleanup;
    struct Case {
        const char* what;
        bool used;
    } cases[] = {{"help never asked for", false}, {"help asked for", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpUsed = 0;
        // Built anew on each pass, because Close ends the main window. HelpUsed is cleared before
        // that, or the value of an earlier pass would decide what closing does.
        gui::AppWindow app;
        ASSERT_TRUE(app.Created());
        if (c.used) {
            gui::Command(app, IDM_HELPTOPICS);
        } else {
            // A help window the program did not ask for: the viewer must
            // not be called at the end, so it stays.
            PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_FINDER, 0);
        }
        ASSERT_NE(Contents(), nullptr);
        EXPECT_EQ(app.Close(), 0);
        // With help used the window must be gone (false == !true); without it the window must
        // still stand (true == !false).
        EXPECT_EQ(Contents() != nullptr, !c.used);
        // Clears away the window that survives the first pass, so the second pass has to open its
        // own.
        PlinkardWinHelp(nullptr, "PLINKARD.HLP", HELP_QUIT, 0);
    }
}

TEST(HelpMainWindow, RealF1InTheMenusAsksForTheirContextIds) {
    HelpCleanup cleanup;
    gui::FixtureTree tree({{"a.txt", 1}, {"sub/b.log", 2}});
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // The two list popups are reached by right-clicking a row, so the list has to be filled first.
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    struct Case {
        const char* what;
        UINT view;
        bool contextMenu;
        const char* mentions;
    } cases[] = {
        {"menu bar, no popup open", IDM_BYTYPE, false, "Graph..."},
        {"Types popup", IDM_BYTYPE, true, "Find Now"},
        {"Folders popup", IDM_BYFOLDER, true, "Start from here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpUsed = 0;
        gui::Command(app, c.view);
        gui::SelectRow(app, 0);
        // The menu's own loop takes these keys from the queue: F1, then Esc
        // to leave the menu.
        PostMessageA(app, WM_KEYDOWN, VK_F1, 0);
        PostMessageA(app, WM_KEYDOWN, VK_ESCAPE, 0);
        // A menu runs its own message loop, and neither call returns until the menu has closed.
        // That is why F1 and Esc are posted beforehand: after this point they would come too late.
        if (c.contextMenu) {
            gui::RightClickList(app);
        } else {
            // With an lParam of 0 the menu bar is activated without a popup dropping down, which
            // is the case where no submenu is there to supply the help id.
            SendMessageA(app, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        // Lets the messages left over from the closing menu run, so a popup that dies with the
        // menu is gone before it is looked for.
        gui::PumpFor(100);
        EXPECT_EQ(HelpUsed, 1);
        HWND popup = Popup();
        ASSERT_NE(popup, nullptr) << "no popup, or it did not outlive the menu";
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_TRUE(Mentions(gui::WindowText(popup), c.mentions)) << gui::WindowText(popup);
        EXPECT_EQ(Contents(), nullptr);
        DestroyWindow(popup);
    }
}

namespace {

// "#32768" is the window class Windows gives to popup menus. A hidden window of that class counts
// as no menu. The search works across threads, so the watcher can use it too.
HWND ShownMenu() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// What a user sees of F1 in an open menu, read from a second thread while
// the menu's own loop runs on the test's thread.
struct NoteSeen {
    bool menuOpened = false;
    bool noteShown = false;
    bool menuClosed = false;
    bool noteInFront = false;
    std::string text;
    bool noteClosed = false;
};

} // namespace

// Real keys and mouse: each popup of the menu bar and of the list shows its
// topic; the menu closes for the note, and Esc or a click puts it away.
TEST(HelpMainWindow, RealF1InEveryMenuShowsItsNoteUntilEscOrAClick) {
    HelpCleanup cleanup;
    gui::FixtureTree tree({{"a.txt", 1}, {"sub/b.log", 2}});
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // A fixed place and size keep the screen points used below meaningful: the window ends at 700,
    // 500.
    SetWindowPos(app, nullptr, 0, 0, 700, 500, SWP_NOZORDER);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    HWND list = gui::ListWindow(app);
    enum Close { ESCAPE, CLICK_ELSEWHERE, CLICK_ON_NOTE };
    struct Case {
        const char* what;
        UINT view;
        std::function<void()> open;  // on the test's thread
        std::function<void()> point; // on the watcher's, once the menu shows (may be null)
        const char* mentions;
        Close close;
    };
    HMENU bar = GetMenu(app);
    // The rectangle is read when the returned function runs, not when the table is built, because
    // an item has a place on the screen only while its menu is open. popup and item are captured
    // by value, as the parameters are gone by then. The sleep gives the menu's loop time to follow
    // the mouse.
    auto overItem = [&](int popup, int item) {
        return [&, popup, item] {
            RECT rect{};
            GetMenuItemRect(app, GetSubMenu(bar, popup), item, &rect);
            input::MouseAt(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
            Sleep(300);
        };
    };
    // The positions given to overItem count from zero and include separators: (2, 4) is the fifth
    // entry of the bar's third popup. VK_MENU is the Alt key.
    const Case cases[] = {
        {"File by keyboard", IDM_BYTYPE, [] { input::Press('F', {VK_MENU}); }, nullptr, "Refresh", ESCAPE},
        {"View by keyboard", IDM_BYTYPE, [] { input::Press('V', {VK_MENU}); }, [] { input::Press(VK_DOWN); },
         "By Root Folder", CLICK_ELSEWHERE},
        {"Help by keyboard", IDM_BYTYPE, [] { input::Press('H', {VK_MENU}); }, nullptr, "About...", CLICK_ON_NOTE},
        {"View with the mouse on Graph...", IDM_BYTYPE, [] { input::Press('V', {VK_MENU}); }, overItem(2, 4),
         "Graph...", ESCAPE},
        {"Types by Shift+F10", IDM_BYTYPE, [] { input::Press(VK_F10, {VK_SHIFT}); }, nullptr, "Find Now", ESCAPE},
        {"Folders by the Menu key", IDM_BYFOLDER, [] { input::Press(VK_APPS); }, nullptr, "Start from here",
         CLICK_ELSEWHERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui::Command(app, c.view);
        gui::SelectRow(app, 0);
        // Below the window's bottom edge at 500, so a resting pointer does not choose an item in
        // the menu that opens.
        input::MouseAt(POINT{600, 700});
        ASSERT_TRUE(input::BringToFront(app));
        HelpUsed = 0;
        NoteSeen seen;
        std::atomic<bool> done{false};
        // The test's own thread is held in the menu's loop while the menu is open, so the keys and
        // the looking have to come from a second thread. It uses seen, done and c by reference,
        // and must be joined before they go out of scope.
        std::thread watcher([&] {
            seen.menuOpened = gui::WaitFor([] { return ShownMenu() != nullptr; }, 4000);
            if (seen.menuOpened) {
                Sleep(200);
                if (c.point) c.point();
                input::Press(VK_F1);
                HWND note = nullptr;
                // The condition also stores the handle, which the later steps use. If no popup
                // turns up it stays null, and the wait for closing ends at once because null is no
                // window.
                seen.noteShown = gui::WaitFor([&] { return (note = Popup()) != nullptr && IsWindowVisible(note); },
                                              4000);
                Sleep(300);
                seen.menuClosed = ShownMenu() == nullptr;
                seen.noteInFront = GetForegroundWindow() == note;
                seen.text = gui::WindowText(note);
                RECT rect{};
                GetWindowRect(note, &rect);
                if (c.close == ESCAPE) input::Press(VK_ESCAPE);
                if (c.close == CLICK_ON_NOTE) input::Click(POINT{rect.left + 5, rect.top + 5});
                if (c.close == CLICK_ELSEWHERE) {
                    RECT client{};
                    // These are screen coordinates of the whole list window. With its right at 690
                    // and bottom at 480 the click goes to 670, 460; if the note covers that point,
                    // the lower left corner is used, so the click never lands on the note.
                    GetWindowRect(list, &client);
                    POINT away{client.right - 20, client.bottom - 20};
                    if (PtInRect(&rect, away)) away = POINT{client.left + 20, client.bottom - 20};
                    input::Click(away);
                }
                seen.noteClosed = gui::WaitFor([&] { return !IsWindow(note); }, 4000);
            }
            // Reached whether or not a menu opened, so the pumping thread is always released.
            done = true;
        });
        c.open();
        // The watcher's waits and sleeps add up to at most 4000 + 200 + 300 + 4000 + 300 + 4000 =
        // 12800 ms, so 15000 leaves it time to report a failure itself.
        bool finished = gui::PumpUntil([&] { return done.load(); }, 15000);
        if (!finished) input::Press(VK_ESCAPE);
        // Has to come before the first ASSERT: an ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the whole process.
        watcher.join();
        ASSERT_TRUE(finished);
        ASSERT_TRUE(seen.menuOpened);
        ASSERT_TRUE(seen.noteShown) << "no note appeared";
        EXPECT_TRUE(seen.menuClosed) << "the menu stayed open over the note";
        EXPECT_TRUE(seen.noteInFront);
        EXPECT_NE(seen.text, FALLBACK);
        EXPECT_TRUE(Mentions(seen.text, c.mentions)) << seen.text;
        EXPECT_TRUE(seen.noteClosed) << "the note stayed";
        EXPECT_EQ(HelpUsed, 1);
        EXPECT_EQ(Contents(), nullptr) << "the F1 also opened the contents";
        // Activation comes back through messages, so they are run before checking that the
        // keyboard is with the list again.
        gui::PumpFor(200);
        EXPECT_EQ(GetForegroundWindow(), app.Handle());
        EXPECT_EQ(GetFocus(), list);
    }
}

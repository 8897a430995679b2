// The About box: no owner, centred on the screen, closed by OK and by Enter,
// left open by IDCANCEL, Esc and a close request.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/about.h"
#include "app/process_state.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/gui_support.h"

namespace {

// What a timer, running inside the box's own modal loop, saw and did.
struct AboutRun {
    bool closeWithEnter = false;
    HWND main = nullptr;
    // 0 waits for the box, then tries the three refusals; 1 judges Esc and closes the box; 2 only
    // waits, to force a box that stays open.
    int step = 0;
    int ticks = 0;
    HWND box = nullptr;
    RECT rect{};
    HWND owner = reinterpret_cast<HWND>(-1);
    bool mainEnabled = false;
    std::vector<std::string> texts;
    bool iconShown = false;
    bool openAfterCancel = false;
    bool openAfterClose = false;
    bool openAfterEsc = false;
    bool forced = false;
    bool busy = false;
};
// A timer procedure gets no pointer of its own, so the run reaches Tick through here. RunBox sets
// it before the timer starts and clears it after the timer is killed, as Tick follows it
// unchecked.
AboutRun* Run = nullptr;

// #32770 is the class of system dialogs. A hidden one is passed over, so nothing is measured
// before the box shows; FALSE ends the search at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Posted, not sent: the dialog's loop must take the key from the queue to turn Esc into IDCANCEL
// and Enter into the default button's click. A sent message would go past that to the window
// procedure.
void PostKey(HWND box, WPARAM key) {
    HWND focus = GetFocus();
    PostMessageA(focus ? focus : box, WM_KEYDOWN, key, 0);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    AboutRun& run = *Run;
    if (run.busy) return; // a screenshot pumps messages, this timer's too
    ++run.ticks;
    if (run.step == 0) {
        EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&run.box));
        if (!run.box) return;
        GetWindowRect(run.box, &run.rect);
        run.owner = GetWindow(run.box, GW_OWNER);
        run.mainEnabled = run.main && IsWindowEnabled(run.main);
        gui::SeenBox seen = gui::ReadBox(run.box);
        run.texts = seen.texts;
        run.iconShown = seen.icon != nullptr;
        run.busy = true;
        items::Shoot(run.box, "about-box");
        run.busy = false;
        // Sent, so each request is handled before the line after it looks. IsWindow alone would
        // not do: EndDialog hides the box at once, but it is destroyed only when the modal loop
        // ends.
        SendMessageA(run.box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        run.openAfterCancel = IsWindow(run.box) && IsWindowVisible(run.box);
        SendMessageA(run.box, WM_CLOSE, 0, 0);
        run.openAfterClose = IsWindow(run.box) && IsWindowVisible(run.box);
        PostKey(run.box, VK_ESCAPE); // carried out by the box's loop before the next tick
        run.step = 1;
    } else if (run.step == 1) {
        run.openAfterEsc = IsWindow(run.box) && IsWindowVisible(run.box);
        if (run.closeWithEnter) {
            PostKey(run.box, VK_RETURN);
        } else {
            SendMessageA(GetDlgItem(run.box, IDOK), BM_CLICK, 0, 0);
        }
        run.step = 2;
    } else if (run.ticks > 200 && run.box && IsWindow(run.box)) {
        // Never left hanging: a box that did not close fails the test.
        run.forced = true;
        // -2 becomes the result of the box, unlike both IDOK and the -1 of a box that could not be
        // made.
        EndDialog(run.box, -2);
    }
}

// Runs `show` (which must open the box modally) with the timer answering it.
AboutRun RunBox(bool closeWithEnter, HWND main, const std::function<void()>& show) {
    AboutRun run;
    run.closeWithEnter = closeWithEnter;
    run.main = main;
    Run = &run;
    // Without a window the timer's messages go to the thread's queue, where the box's modal loop
    // dispatches them while show() blocks. The id passed is ignored; the one returned is what
    // KillTimer needs.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, Tick);
    show();
    KillTimer(nullptr, timer);
    Run = nullptr;
    return run;
}

// Halves are cut to whole pixels: with a full-screen width of 1024, a box 301 wide must start at
// (1024 - 301) / 2 = 361.
void ExpectCentredOnTheScreen(const RECT& rect) {
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    EXPECT_GT(width, 0);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2);
}

} // namespace

TEST(AboutBox, ClosesOnlyThroughOkAndSitsInTheMiddleOfTheScreen) {
    for (bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "click on OK");
        INT_PTR result = 0;
        AboutRun run = RunBox(byEnter, nullptr, [&] {
            result = DialogBoxParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDlgProc, 0);
        });
        ASSERT_NE(run.box, nullptr) << "the box never appeared";
        EXPECT_FALSE(run.forced) << "the box did not close";
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(run.openAfterCancel) << "IDCANCEL closed the box";
        EXPECT_TRUE(run.openAfterClose) << "a close request closed the box";
        EXPECT_TRUE(run.openAfterEsc) << "Esc closed the box";
        EXPECT_FALSE(IsWindow(run.box));
        ExpectCentredOnTheScreen(run.rect);
    }
}

TEST(AboutBox, FromTheMenuHasNoOwnerAndLeavesTheMainWindowUsable) {
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    // Far from the middle, so that centring on the window would show.
    SetWindowPos(app, nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    AboutRun run = RunBox(false, app, [&] { gui::Command(app, IDM_ABOUT); });
    ASSERT_NE(run.box, nullptr) << "the box never appeared";
    EXPECT_FALSE(run.forced) << "the box did not close";
    EXPECT_EQ(run.owner, nullptr);
    // A modal dialog disables its owner, so a main window still enabled shows from the other side
    // that the box has none.
    EXPECT_TRUE(run.mainEnabled) << "the main window was disabled while the box was shown";
    ExpectCentredOnTheScreen(run.rect);
    EXPECT_TRUE(run.iconShown);
    ASSERT_GE(run.texts.size(), 2u);
    EXPECT_EQ(run.texts[0], "Plinkard");
    EXPECT_EQ(run.texts[1], "Version 1.0");
    EXPECT_TRUE(IsWindow(app)) << "closing the box closed the program";
}

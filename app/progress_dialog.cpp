#include "app/progress_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "app/process_state.h"
#include "res/resource.h"

namespace {

// How often, at most, the survey hands the dialog its waiting messages: a
// press of Cancel is seen within this time, however the walk goes.
constexpr DWORD kHandleInterval = 10;
// At most this many messages at a time, so that a message that keeps coming
// cannot hold the survey.
constexpr int kMessagesAtOnce = 64;
// The bar's steps: fine enough for any tree, the folders done of those known.
constexpr int32_t kBarRange = 1000;

} // namespace

POINT ProgressDialogPlace(const RECT& owner, const RECT& dialog) {
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Beside the window where the screen has room, so that it hides none of
    // the rows; else over the list's lower right corner, above the status
    // bar, where the last rows' numbers are.
    if (owner.right + width <= work.right) return POINT{owner.right, std::max(owner.top, work.top)};
    if (owner.left - width >= work.left) return POINT{owner.left - width, std::max(owner.top, work.top)};
    const int statusBar = GetSystemMetrics(SM_CYCAPTION);
    return POINT{std::max(owner.left, owner.right - width - 2 * GetSystemMetrics(SM_CXVSCROLL)),
                 std::max(owner.top, owner.bottom - height - 2 * statusBar)};
}

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        RECT owner{};
        RECT own{};
        GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
        GetWindowRect(dialog, &own);
        const POINT at = ProgressDialogPlace(owner, own);
        SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 0, 0);
        // Enter presses Cancel, the only button, as it does where it has the focus.
        SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
        return TRUE;
    }
    case WM_COMMAND:
        // Button, Esc and close box all arrive as IDCANCEL; the survey stops
        // at its next check and then takes the dialog down.
        if (LOWORD(wParam) == IDCANCEL) {
            if (auto* progress = reinterpret_cast<WindowProgress*>(GetWindowLongPtrA(dialog, DWLP_USER))) {
                progress->RequestCancel();
            }
        }
        return TRUE;
    default: return FALSE;
    }
}

WindowProgress::WindowProgress(HINSTANCE instance, HWND owner, StatusSink* statusBar,
                               const std::atomic<int>& closeRequested)
    : instance(instance), owner(owner), status(statusBar), closeRequested(closeRequested) {}

WindowProgress::~WindowProgress() {
    // Only a survey on this thread can have left one (Start from here).
    if (dialog != nullptr && GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId()) {
        DestroyWindow(TakeDialog());
    }
}

void WindowProgress::Begin() {
    if (begun) return;
    begun = true;
    cancelPressed = false;
    shownPosition = 0;
    lastHandled = GetTickCount();
    dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_SEARCHING), owner, ProgressDlgProc,
                                reinterpret_cast<LPARAM>(this));
    if (dialog == nullptr) return;
    ProgressDialogHandle = dialog;
    ShowWindow(dialog, SW_SHOW);
    // Showing a window of a thread other than the foreground one need not
    // activate it; the keys must reach Cancel from the start.
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
}

void WindowProgress::ShowCounter() {
    if (dialog != nullptr) SetDlgItemTextA(dialog, IDC_PROGRESSTEXT, counter.Text().c_str());
}

void WindowProgress::WalkBegan() {
    walkBegun = true;
    counter.WalkBegan();
    Begin();
    if (dialog != nullptr) {
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETRANGE32, 0, kBarRange);
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    }
    ShowCounter(); // the template's text is only there to size the control
    status.WalkBegan();
}

void WindowProgress::Standing(const SurveyStanding& standing) {
    const int32_t position = BarPosition(standing, kBarRange);
    if (dialog != nullptr && position != shownPosition) {
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        shownPosition = position;
    }
    if (counter.Searched(standing.foldersSearched)) ShowCounter();
}

// The window says that the survey did not complete once it has ended; the
// folders themselves go into a saved document.
void WindowProgress::FolderNotListed(const std::string&, ListingProblem) {}

void WindowProgress::SurveyEnded(SurveyOutcome outcome) {
    status.SurveyEnded(outcome);
    begun = false;
}

bool WindowProgress::CancelRequested() {
    if (dialog != nullptr && GetTickCount() - lastHandled >= kHandleInterval) HandleDialogMessages();
    return cancelPressed || closeRequested.load() != 0;
}

void WindowProgress::HandleDialogMessages() {
    MSG msg;
    for (int i = 0; i < kMessagesAtOnce && PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE); ++i) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    lastHandled = GetTickCount();
}

HWND WindowProgress::TakeDialog() {
    HWND taken = dialog;
    dialog = nullptr;
    begun = false;
    // The dialog may outlive this object (its thread destroys it last): it
    // no longer reaches it.
    if (taken != nullptr) SetWindowLongPtrA(taken, DWLP_USER, 0);
    HWND expected = taken;
    ProgressDialogHandle.compare_exchange_strong(expected, nullptr);
    return taken;
}

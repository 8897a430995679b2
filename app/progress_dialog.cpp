#include "app/progress_dialog.h"

#include <commctrl.h>

#include "app/process_state.h"
#include "engine/survey.h"
#include "res/resource.h"

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        RECT owner{};
        RECT own{};
        GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
        GetWindowRect(dialog, &own);
        int x = owner.left + ((owner.right - owner.left) - (own.right - own.left)) / 2;
        int y = owner.top + ((owner.bottom - owner.top) - (own.bottom - own.top)) / 2;
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ProgressSurvey = reinterpret_cast<Survey*>(lParam);
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        // Button, Esc and close box all arrive as IDCANCEL; the walk stops at
        // its next check and the survey then destroys this dialog.
        if (LOWORD(wParam) == IDCANCEL && ProgressSurvey != nullptr) ProgressSurvey->cancelRequested = 1;
        return TRUE;
    default: return FALSE;
    }
}

WindowHandle ProgressDialog::Create(ModuleHandle instance, WindowHandle owner, Survey* survey) {
    return CreateDialogParamA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(IDD_SEARCHING),
                              static_cast<HWND>(owner), ProgressDlgProc, reinterpret_cast<LPARAM>(survey));
}

void ProgressDialog::SetRange(WindowHandle dialog, uint32_t maximum) {
    if (dialog == nullptr) return;
    SendDlgItemMessageA(static_cast<HWND>(dialog), IDC_PROGRESS, PBM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
}

void ProgressDialog::SetStep(WindowHandle dialog, int step) {
    if (dialog == nullptr) return;
    SendDlgItemMessageA(static_cast<HWND>(dialog), IDC_PROGRESS, PBM_SETSTEP, step, 0);
}

void ProgressDialog::SetPosition(WindowHandle dialog, uint32_t position) {
    if (dialog == nullptr) return;
    SendDlgItemMessageA(static_cast<HWND>(dialog), IDC_PROGRESS, PBM_SETPOS, position, 0);
}

void ProgressDialog::SetText(WindowHandle dialog, const char* text) {
    if (dialog == nullptr) return;
    SendDlgItemMessageA(static_cast<HWND>(dialog), IDC_PROGRESSTEXT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void ProgressDialog::Show(WindowHandle dialog) {
    if (dialog == nullptr) return;
    ShowWindow(static_cast<HWND>(dialog), SW_SHOW);
    UpdateWindow(static_cast<HWND>(dialog));
}

void ProgressDialog::Destroy(WindowHandle dialog) {
    if (dialog != nullptr) DestroyWindow(static_cast<HWND>(dialog));
}

void ProgressDialog::PumpMessage(WindowHandle dialog) {
    if (dialog == nullptr) return;
    HWND handle = static_cast<HWND>(dialog);
    MSG msg;
    if (!PeekMessageA(&msg, handle, 0, 0, PM_REMOVE)) return;
    if (!IsDialogMessageA(handle, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

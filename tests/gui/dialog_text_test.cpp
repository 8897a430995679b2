// The dialogs' texts must fit their controls with the face the platform
// really chooses for "MS Sans Serif", not only with the original face.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "res/resource.h"

namespace {

// TRUE for WM_INITDIALOG lets the system set the default focus; FALSE for the rest leaves each
// message to the dialog manager's own handling.
INT_PTR CALLBACK InertDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

struct TextFit {
    int textWidth;
    int controlWidth;
};

// The width `text` needs in `control`'s own font, and the control's width.
TextFit Measure(HWND control, const char* text) {
    HDC dc = GetDC(control);
    // A DC from GetDC starts with the system font, so without this the width would be for the
    // wrong face.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    // The control's font must be out of the DC before its release; it is only borrowed, so it is
    // not deleted.
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    RECT client{};
    GetClientRect(control, &client);
    // A client rectangle starts at 0, so its right edge is the width.
    return {size.cx, client.right};
}

HWND ChildWithText(HWND dialog, const char* text) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        // Holds 63 characters and the terminator; a longer caption is cut and cannot match in
        // full.
        char buffer[64] = {};
        GetWindowTextA(child, buffer, sizeof buffer);
        if (std::string(buffer) == text) return child;
    }
    return nullptr;
}

TEST(DialogTextTest, TheLongestCounterFitsTheProgressDialog) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SEARCHING), nullptr,
                                     InertDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The largest 32-bit unsigned count, 2^32 - 1, measured as one unwrapped line without being
    // set in the control.
    TextFit fit = Measure(GetDlgItem(dialog, IDC_PROGRESSTEXT), "4,294,967,295 directories searched");
    EXPECT_LE(fit.textWidth, fit.controlWidth);
    DestroyWindow(dialog);
}

TEST(DialogTextTest, TheVersionLineFitsTheAboutBox) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), nullptr, InertDialogProc,
                                     0);
    ASSERT_NE(dialog, nullptr);
    for (const char* text : {"Plinkard", "Version 1.0"}) {
        // Found by exact caption, so a changed text in the template fails here before any
        // measuring.
        HWND control = ChildWithText(dialog, text);
        ASSERT_NE(control, nullptr) << text;
        TextFit fit = Measure(control, text);
        EXPECT_LE(fit.textWidth, fit.controlWidth) << text;
    }
    DestroyWindow(dialog);
}

} // namespace

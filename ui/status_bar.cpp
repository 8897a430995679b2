#include "ui/status_bar.h"

#include <commctrl.h>

StatusBar::StatusBar(HWND parentWindow, int controlId) : parentWindow(parentWindow) {
    barWindow = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parentWindow, static_cast<UINT>(controlId));
    int32_t edges[1] = {-1};
    SetParts(1, edges);
}

void StatusBar::SetParts(int count, int32_t* rightEdges) {
    if (rightEdges[0] == -1) {
        RECT client{};
        GetClientRect(barWindow, &client);
        rightEdges[0] = client.right;
    }
    SendMessageA(barWindow, SB_SETPARTS, count, reinterpret_cast<LPARAM>(rightEdges));
}

void StatusBar::SetPartText(int part, const char* text) {
    SendMessageA(barWindow, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text));
}

void StatusBar::SetSimple(int on) { SendMessageA(barWindow, SB_SIMPLE, on, 0); }

void StatusBar::SetText(const char* text) {
    SendMessageA(barWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    InvalidateRect(barWindow, nullptr, TRUE);
}

void StatusBar::Resize(int width, int height) {
    SendMessageA(barWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    // The bar moves itself but does not always repaint what it shows.
    InvalidateRect(barWindow, nullptr, TRUE);
}

#include "ui/status_bar.h"

#include <commctrl.h>

#include <string>

#include "engine/wide_text.h"

StatusBar::StatusBar(HWND parentWindow, int controlId) : parentWindow(parentWindow) {
    barWindow = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "", parentWindow,
                                    static_cast<UINT>(controlId));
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

int32_t StatusBar::PartWidth(const char* text) const {
    HDC dc = GetDC(barWindow);
    if (dc == nullptr) return StatusSink::PartWidth(text);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(barWindow, WM_GETFONT, 0, 0)));
    const std::wstring wide = WideText(text);
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(barWindow, dc);
    // The part's sunken border and the gaps either side of its text.
    int borders[3] = {0, 0, 0};
    SendMessageA(barWindow, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    return extent.cx + 2 * borders[2] + 12;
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

#include "ui/cell_tip.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

constexpr UINT_PTR kToolId = 1;
// The room the list view keeps beside a cell's text: a text that needs more
// than the cell's width less this is drawn cut short.
constexpr int kTextPadding = 12;
// UTF-16 units: any path a cell shows fits.
constexpr int kTextCapacity = 520;

TOOLINFOW ToolOf(HWND list) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = list;
    tool.uId = kToolId;
    return tool;
}

} // namespace

CellTip::CellTip(HWND list) : list(list) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(list, GWLP_HINSTANCE));
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr, instance, nullptr);
    if (tip == nullptr) return;
    // One tool whose rectangle is the cut cell under the mouse (empty when
    // there is none); clicks on the tip go through to the list.
    TOOLINFOW tool = ToolOf(list);
    tool.uFlags = TTF_TRANSPARENT;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SetWindowSubclass(list, ListProc, kToolId, reinterpret_cast<DWORD_PTR>(this));
}

CellTip::~CellTip() {
    if (tip == nullptr) return;
    RemoveWindowSubclass(list, ListProc, kToolId);
    DestroyWindow(tip);
}

void CellTip::Follow(POINT at) {
    LVHITTESTINFO hit{};
    hit.pt = at;
    SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    int newRow = (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
    int newColumn = newRow >= 0 ? hit.iSubItem : -1;
    if (newRow == row && newColumn == column) return;
    row = newRow;
    column = newColumn;
    SendMessageA(tip, TTM_POP, 0, 0);

    wchar_t text[kTextCapacity] = L"";
    cell = RECT{};
    if (row >= 0) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = kTextCapacity;
        SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        RECT bounds{};
        bounds.top = column;
        bounds.left = LVIR_LABEL; // column 0 without its icon
        SendMessageA(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
        int needed = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
        if (text[0] != L'\0' && needed + kTextPadding > bounds.right - bounds.left) cell = bounds;
    }
    if (IsRectEmpty(&cell)) text[0] = L'\0';
    SetTool(text);
}

void CellTip::SetTool(const wchar_t* text) {
    TOOLINFOW tool = ToolOf(list);
    tool.rect = cell;
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CellTip::Forget() {
    row = column = -1;
    cell = RECT{};
    SendMessageA(tip, TTM_POP, 0, 0);
    SetTool(L"");
}

// Lays the tip's text over the cell's own, as a label tip unfolds a label.
bool CellTip::PlaceOverCell() {
    if (IsRectEmpty(&cell)) return false;
    RECT place = cell;
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&place), 2);
    SendMessageA(tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&place));
    SetWindowPos(tip, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

LRESULT CALLBACK CellTip::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    CellTip* cellTip = reinterpret_cast<CellTip*>(self);
    switch (message) {
    case WM_MOUSEMOVE: cellTip->Follow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        MSG relayed{};
        relayed.hwnd = list;
        relayed.message = message;
        relayed.wParam = wParam;
        relayed.lParam = lParam;
        SendMessageA(cellTip->tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        break;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == cellTip->tip) {
            return header->code == TTN_SHOW ? cellTip->PlaceOverCell() : 0;
        }
        break;
    }
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_SIZE:
    case LVM_DELETEALLITEMS:
    case LVM_SETCOLUMNWIDTH:
        // The cell under the mouse may now be another one, or hold another text.
        cellTip->Forget();
        break;
    default: break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

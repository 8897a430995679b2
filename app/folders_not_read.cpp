#include "app/folders_not_read.h"

#include <commctrl.h>

#include <algorithm>

#include "app/clipboard.h"
#include "app/main_controller.h"
#include "app/process_state.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/wide_text.h"
#include "res/resource.h"

namespace {

constexpr int kMargin = 8;
constexpr int kNoteHeight = 34;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;

// What the window shows: its rows and how they are sorted.
struct NotReadState {
    std::vector<FolderNotRead> rows;
    int sortColumn = -1;
    bool ascending = true;
};

HWND OpenWindow = nullptr;

NotReadState* StateOf(HWND window) { return reinterpret_cast<NotReadState*>(GetWindowLongPtrA(window, 0)); }

void FillList(HWND window) {
    NotReadState* state = StateOf(window);
    HWND list = GetDlgItem(window, FOLDERS_NOT_READ_LIST);
    if (state == nullptr || list == nullptr) return;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < state->rows.size(); ++i) {
        std::wstring folder = WideText(state->rows[i].folder.c_str());
        std::wstring reason = WideText(state->rows[i].reason.c_str());
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = folder.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = reason.data();
        SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void SortBy(HWND window, int column) {
    NotReadState* state = StateOf(window);
    if (state == nullptr) return;
    state->ascending = column == state->sortColumn ? !state->ascending : true;
    state->sortColumn = column;
    const bool ascending = state->ascending;
    std::stable_sort(state->rows.begin(), state->rows.end(),
                     [column, ascending](const FolderNotRead& a, const FolderNotRead& b) {
                         const std::string& x = column == 0 ? a.folder : a.reason;
                         const std::string& y = column == 0 ? b.folder : b.reason;
                         const int order = lstrcmpiA(x.c_str(), y.c_str());
                         return ascending ? order < 0 : order > 0;
                     });
    FillList(window);
}

// The selected rows, or all when none is selected, on the clipboard.
void CopyRowsOf(HWND window) {
    NotReadState* state = StateOf(window);
    HWND list = GetDlgItem(window, FOLDERS_NOT_READ_LIST);
    if (state == nullptr || list == nullptr) return;
    std::vector<FolderNotRead> chosen;
    for (int row = -1; (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
        if (static_cast<size_t>(row) < state->rows.size()) chosen.push_back(state->rows[row]);
    if (chosen.empty()) chosen = state->rows;
    PutOnClipboard(window, FoldersNotReadText(chosen));
}

void Layout(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right - 2 * kMargin;
    const int buttonsTop = client.bottom - kMargin - kButtonHeight;
    MoveWindow(GetDlgItem(window, FOLDERS_NOT_READ_NOTE_ID), kMargin, kMargin, width, kNoteHeight, TRUE);
    MoveWindow(GetDlgItem(window, FOLDERS_NOT_READ_LIST), kMargin, kMargin + kNoteHeight, width,
               buttonsTop - kMargin - (kMargin + kNoteHeight), TRUE);
    MoveWindow(GetDlgItem(window, FOLDERS_NOT_READ_COPY), client.right - kMargin - 2 * kButtonWidth - kMargin,
               buttonsTop, kButtonWidth, kButtonHeight, TRUE);
    MoveWindow(GetDlgItem(window, IDCANCEL), client.right - kMargin - kButtonWidth, buttonsTop, kButtonWidth,
               kButtonHeight, TRUE);
    HWND list = GetDlgItem(window, FOLDERS_NOT_READ_LIST);
    RECT listRect{};
    GetClientRect(list, &listRect);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, std::max(120, static_cast<int>(listRect.right) - 160));
}

HWND Child(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id) {
    HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AppInstance, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

void Create(HWND window) {
    Child(window, L"STATIC", WideText(FOLDERS_NOT_READ_NOTE).c_str(), SS_LEFT, FOLDERS_NOT_READ_NOTE_ID);
    HWND list = Child(window, WC_LISTVIEWW, L"", WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                      FOLDERS_NOT_READ_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const wchar_t* titles[] = {L"Folder", L"Reason"};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(titles[i]);
        column.cx = i == 0 ? 320 : 150;
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    Child(window, L"BUTTON", L"&Copy", WS_TABSTOP | BS_PUSHBUTTON, FOLDERS_NOT_READ_COPY);
    Child(window, L"BUTTON", L"Close", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL);
}

LRESULT CALLBACK NotReadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(new NotReadState));
        Create(window);
        return 0;
    case WM_SIZE: Layout(window); return 0;
    case WM_SETFOCUS: SetFocus(GetDlgItem(window, FOLDERS_NOT_READ_LIST)); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == FOLDERS_NOT_READ_COPY) CopyRowsOf(window);
        if (LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
        return 0;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != FOLDERS_NOT_READ_LIST) return 0;
        if (header->code == LVN_COLUMNCLICK) SortBy(window, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        if (header->code == LVN_KEYDOWN) {
            const NMLVKEYDOWN* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
            if (key->wVKey == 'C' && GetKeyState(VK_CONTROL) < 0) CopyRowsOf(window);
            if (key->wVKey == VK_ESCAPE) DestroyWindow(window);
        }
        return 0;
    }
    case WM_DESTROY:
        delete StateOf(window);
        SetWindowLongPtrA(window, 0, 0);
        if (OpenWindow == window) OpenWindow = nullptr;
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool RegisterOnce() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = NotReadWndProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = AppInstance;
    windowClass.hIcon = LoadIconA(AppInstance, MAKEINTRESOURCEA(IDI_APP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FOLDERS_NOT_READ_CLASS;
    registered = RegisterClassA(&windowClass) != 0;
    return registered;
}

} // namespace

std::string FoldersNotReadText(const std::vector<FolderNotRead>& rows) {
    std::string text = "Folder\tReason\r\n";
    for (const FolderNotRead& row : rows) text += row.folder + "\t" + row.reason + "\r\n";
    return text;
}

void ShowFoldersNotRead(MainController& main) {
    const HWND mainWindow = main.Window();
    const Survey* survey = main.TheSurvey();
    if (survey == nullptr || !RegisterOnce()) return;
    std::vector<FolderNotRead> rows;
    {
        // A survey that runs adds to them meanwhile.
        auto hold = survey->HoldStanding();
        for (const Survey::UnlistedFolder& unlisted : survey->unlisted)
            rows.push_back(FolderNotRead{unlisted.folder, ListingProblemText(unlisted.problem)});
    }
    if (OpenWindow == nullptr) {
        RECT main{};
        GetWindowRect(mainWindow, &main);
        OpenWindow = CreateWindowExA(0, FOLDERS_NOT_READ_CLASS, FOLDERS_NOT_READ_TITLE,
                                     WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, main.left + 40,
                                     main.top + 60, 560, 300, mainWindow, nullptr, AppInstance, nullptr);
        if (OpenWindow == nullptr) return;
    }
    if (NotReadState* state = StateOf(OpenWindow)) {
        state->rows = std::move(rows);
        state->sortColumn = -1;
    }
    FillList(OpenWindow);
    ShowWindow(OpenWindow, SW_SHOW);
    SetForegroundWindow(OpenWindow);
}

#include "app/help.h"

#include <commctrl.h>

#include <string>

#include "app/process_state.h"
#include "res/resource.h"

namespace {

// Only compared with the name a caller passes; the texts themselves come from string resources.
constexpr char HELP_FILE[] = "PLINKARD.HLP";
constexpr char HELP_POPUP_FILE[] = "PLINKARD.HLP>Popup";
constexpr char HELP_TITLE[] = "Plinkard Help";
// Topic n has its title at the first title id plus n and its text at the first text id plus n, so
// the titles must end before the texts begin.
constexpr int MAX_TOPICS = IDS_HELPTEXT_FIRST - IDS_HELPTITLE_FIRST;
// Larger ids get the "no topic" text without a lookup, so an id such as 1000 can't run into
// strings past the context range.
constexpr ULONG_PTR MAX_CONTEXT_ID = 999;
constexpr int MARGIN = 8;
constexpr int CONTENTS_WIDTH = 210;
constexpr int POPUP_TEXT_WIDTH = 320;
constexpr int POPUP_PADDING = 8;

// The open help windows, on the thread that made them; null when closed.
HWND ContentsWindow = nullptr;
HWND PopupWindow = nullptr;

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// Arial at the dialogs' size: with the stock GUI font, the blank after some
// letters comes out too narrow in the edit control, where "how the" reads
// "howthe".
HFONT HelpFont() {
    static HFONT font = [] {
        LOGFONTA face{};
        face.lfHeight = -13;
        face.lfWeight = FW_NORMAL;
        face.lfCharSet = DEFAULT_CHARSET;
        face.lfQuality = DEFAULT_QUALITY;
        face.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
        lstrcpynA(face.lfFaceName, "Arial", LF_FACESIZE);
        HFONT made = CreateFontIndirectA(&face);
        return made != nullptr ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

// A string that does not exist comes back empty, which callers read as "no such text". Text beyond
// 8191 bytes is cut off.
std::string LoadText(UINT id) {
    char buffer[8192];
    int length = LoadStringA(Module(), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string ContextText(ULONG_PTR contextId) {
    std::string text;
    if (contextId <= MAX_CONTEXT_ID) text = LoadText(IDS_HELPCONTEXT_FIRST + static_cast<UINT>(contextId));
    return text.empty() ? LoadText(IDS_HELPNOTOPIC) : text;
}

// The edit control breaks lines only at "\r\n".
std::string WithCarriageReturns(const std::string& text) {
    // "a\nb" becomes "a\r\nb". The text must come with bare line feeds, since an existing "\r\n"
    // would gain a second carriage return.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Whether `helpFile` names our help file, and which window it asks for.
bool ParseHelpFile(LPCSTR helpFile, bool* popup) {
    if (!helpFile) return false;
    std::string file = helpFile;
    std::string window;
    // The window part is split off before the folder is. "C:\HELP\PLINKARD.HLP>Popup" gives the
    // window "Popup" and then the file "PLINKARD.HLP"; without a '>' the window stays empty and no
    // popup is asked for.
    size_t bracket = file.find('>');
    if (bracket != std::string::npos) {
        window = file.substr(bracket + 1);
        file.erase(bracket);
    }
    // The colon counts as a separator so that a name with only a drive, such as "C:PLINKARD.HLP",
    // is recognised as well.
    size_t slash = file.find_last_of("\\/:");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    *popup = lstrcmpiA(window.c_str(), "Popup") == 0;
    return lstrcmpiA(file.c_str(), HELP_FILE) == 0;
}

// ---- The contents window ------------------------------------------------

void ShowTopicText(HWND window, const std::string& text) {
    SetDlgItemTextA(window, HELP_TOPIC_ID, WithCarriageReturns(text).c_str());
}

// Selecting a row by message sends no LBN_SELCHANGE, so the call from that notice's handler does
// not come back here.
void ShowTopic(HWND window, int topic) {
    HWND list = GetDlgItem(window, HELP_CONTENTS_ID);
    SendMessageA(list, LB_SETCURSEL, topic, 0);
    ShowTopicText(window, LoadText(IDS_HELPTEXT_FIRST + topic));
}

// Esc closes the help from either pane, as it closes a viewer's window.
LRESULT CALLBACK CloseOnEscape(HWND child, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        PostMessageA(GetParent(child), WM_CLOSE, 0, 0);
        return 0;
    }
    // The edit control would take Esc as a character and beep.
    if (message == WM_CHAR && wParam == VK_ESCAPE) return 0;
    if (message == WM_GETDLGCODE) return DefSubclassProc(child, message, wParam, lParam) | DLGC_WANTALLKEYS;
    return DefSubclassProc(child, message, wParam, lParam);
}

HWND AddChild(HWND parent, const char* className, DWORD style, int id) {
    HWND child = CreateWindowExA(WS_EX_CLIENTEDGE, className, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(INT_PTR{id}), Module(), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(HelpFont()), FALSE);
    if (child != nullptr) SetWindowSubclass(child, CloseOnEscape, 1, 0);
    return child;
}

void OnContentsCreate(HWND window) {
    HWND list = AddChild(window, "ListBox", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                         HELP_CONTENTS_ID);
    AddChild(window, "Edit", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, HELP_TOPIC_ID);
    for (int topic = 0; topic < MAX_TOPICS; ++topic) {
        std::string title = LoadText(IDS_HELPTITLE_FIRST + topic);
        if (title.empty()) break;
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
    }
    ShowTopic(window, 0);
}

void OnContentsSize(HWND window, int width, int height) {
    int inner = height - 2 * MARGIN;
    if (inner < 0) inner = 0;
    int textLeft = 2 * MARGIN + CONTENTS_WIDTH;
    int textWidth = width - textLeft - MARGIN;
    MoveWindow(GetDlgItem(window, HELP_CONTENTS_ID), MARGIN, MARGIN, CONTENTS_WIDTH, inner, TRUE);
    MoveWindow(GetDlgItem(window, HELP_TOPIC_ID), textLeft, MARGIN, textWidth > 0 ? textWidth : 0, inner, TRUE);
}

LRESULT CALLBACK ContentsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnContentsCreate(window); return 0;
    case WM_SIZE: OnContentsSize(window, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETFOCUS: SetFocus(GetDlgItem(window, HELP_CONTENTS_ID)); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == HELP_CONTENTS_ID && HIWORD(wParam) == LBN_SELCHANGE) {
            int topic = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
            if (topic >= 0) ShowTopic(window, topic);
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        // A read-only edit would be grey; the topic reads better on white.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(window, HELP_TOPIC_ID)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    case WM_DESTROY:
        if (ContentsWindow == window) ContentsWindow = nullptr;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- The popup ----------------------------------------------------------

LRESULT CALLBACK PopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT rect;
        GetClientRect(window, &rect);
        FillRect(dc, &rect, GetSysColorBrush(COLOR_INFOBK));
        InflateRect(&rect, -POPUP_PADDING, -POPUP_PADDING);
        char text[8192];
        GetWindowTextA(window, text, sizeof text);
        HGDIOBJ oldFont = SelectObject(dc, HelpFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        DrawTextA(dc, text, -1, &rect, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: DestroyWindow(window); return 0;
    case WM_HELP:
        // F1 on a note asks for nothing more: this also swallows the second
        // request that the platform derives from the F1 that opened the note.
        return TRUE;
    case WM_ACTIVATE:
        // Like a note on paper: a click anywhere else puts it away.
        if (LOWORD(wParam) == WA_INACTIVE) PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        if (PopupWindow == window) PopupWindow = nullptr;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterHelpClasses() {
    WNDCLASSA existing;
    // The contents class is registered last, so its presence means that the popup's class is there
    // too.
    if (GetClassInfoA(Module(), HELP_WINDOW_CLASS, &existing)) return true;
    WNDCLASSA popup{};
    popup.lpfnWndProc = PopupWndProc;
    popup.hInstance = Module();
    popup.hCursor = LoadCursor(nullptr, IDC_ARROW);
    popup.lpszClassName = HELP_POPUP_CLASS;
    if (!RegisterClassA(&popup) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    WNDCLASSA contents{};
    contents.lpfnWndProc = ContentsWndProc;
    contents.hInstance = Module();
    contents.hIcon = LoadIcon(Module(), MAKEINTRESOURCE(IDI_APP));
    contents.hCursor = LoadCursor(nullptr, IDC_ARROW);
    contents.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    contents.lpszClassName = HELP_WINDOW_CLASS;
    return RegisterClassA(&contents) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND OpenContents() {
    if (ContentsWindow && IsWindow(ContentsWindow)) {
        ShowWindow(ContentsWindow, IsIconic(ContentsWindow) ? SW_RESTORE : SW_SHOWNORMAL);
        SetForegroundWindow(ContentsWindow);
        return ContentsWindow;
    }
    // Not owned: the help stays open beside the program, as a viewer would.
    ContentsWindow = CreateWindowExA(0, HELP_WINDOW_CLASS, HELP_TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                     CW_USEDEFAULT, 660, 440, nullptr, nullptr, Module(), nullptr);
    if (!ContentsWindow) return nullptr;
    ShowWindow(ContentsWindow, SW_SHOWNORMAL);
    UpdateWindow(ContentsWindow);
    return ContentsWindow;
}

bool ShowPopup(HWND owner, const std::string& text) {
    if (PopupWindow) DestroyWindow(PopupWindow);

    RECT textRect{0, 0, POPUP_TEXT_WIDTH, 0};
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, HelpFont());
    DrawTextA(screen, text.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    RECT frame{0, 0, textRect.right + 2 * POPUP_PADDING, textRect.bottom + 2 * POPUP_PADDING};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;

    // Below the mouse, moved in where it would leave the work area.
    POINT at{};
    GetCursorPos(&at);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int x = at.x - width / 2;
    int y = at.y + 16;
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = at.y - 16 - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;

    PopupWindow = CreateWindowExA(WS_EX_TOOLWINDOW, HELP_POPUP_CLASS, text.c_str(), WS_POPUP | WS_BORDER, x, y, width,
                                  height, owner, nullptr, Module(), nullptr);
    if (!PopupWindow) return false;
    ShowWindow(PopupWindow, SW_SHOW);
    UpdateWindow(PopupWindow);
    return true;
}

} // namespace

// TRUE means that the request was carried out. Another file name, an unhandled command or a window
// that can't be made gives FALSE.
BOOL PlinkardWinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    bool popup = false;
    if (!ParseHelpFile(helpFile, &popup)) return FALSE;
    // Handled before registration, since closing needs no window classes. It succeeds even when
    // nothing is open.
    if (command == HELP_QUIT) {
        if (PopupWindow) DestroyWindow(PopupWindow);
        if (ContentsWindow) DestroyWindow(ContentsWindow);
        return TRUE;
    }
    if (!RegisterHelpClasses()) return FALSE;
    if (command == HELP_FINDER) return OpenContents() != nullptr;
    if (command == HELP_CONTEXT) {
        std::string text = ContextText(data);
        if (popup) return ShowPopup(owner, text);
        HWND window = OpenContents();
        if (!window) return FALSE;
        // A context text need not belong to a listed topic, so -1 removes the selection instead of
        // leaving an unrelated title marked.
        SendDlgItemMessageA(window, HELP_CONTENTS_ID, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ShowTopicText(window, text);
        return TRUE;
    }
    return FALSE;
}

namespace {

// For one F1 in a menu this platform asks twice: for the highlighted item
// with its popup's help id, then for no item (-1 or 0) with id 0. The second
// would replace the first one's note with the "no help" text.
bool IsEchoOfMenuRequest(const HELPINFO& request) {
    return request.iContextType == HELPINFO_MENUITEM && request.dwContextId == 0 &&
           (request.iCtrlId == -1 || request.iCtrlId == 0);
}

} // namespace

void OnHelpRequest(HWND mainWindow, const HELPINFO* request) {
    // Returns before anything else happens, so the note already on screen stays.
    if (request && IsEchoOfMenuRequest(*request)) return;
    HelpUsed = 1;
    if (request && request->iContextType == HELPINFO_MENUITEM) {
        // The note replaces the menu, so that Esc and a click go to the note.
        EndMenu();
        PlinkardWinHelp(mainWindow, HELP_POPUP_FILE, HELP_CONTEXT, request->dwContextId);
    } else {
        // Requests from outside a menu, and those without details, open the contents window.
        PlinkardWinHelp(mainWindow, HELP_FILE, HELP_FINDER, 0);
    }
}

void ShowHelpTopics(HWND mainWindow) {
    PlinkardWinHelp(mainWindow, HELP_FILE, HELP_FINDER, 0);
    HelpUsed = 1;
}

void CloseHelpIfUsed(HWND mainWindow) {
    // HelpUsed stays set, so a later call repeats the quit command and finds both handles null.
    if (HelpUsed) PlinkardWinHelp(mainWindow, HELP_FILE, HELP_QUIT, 0);
}

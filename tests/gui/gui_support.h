#pragma once
// Helpers of the in-process GUI tests: fixture trees, the real main window,
// a message pump like the program's loop, readers of what the user sees,
// watchers that answer modal boxes from a second thread, and screenshots.
// Everything runs on the test's thread unless a comment says otherwise.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.h"
#include "app/main_window.h"
#include "app/main_controller.h"
#include "ui/window_messages.h"
#include "app/process_state.h"
#include "res/resource.h"
#include "ui/results_list.h"
#include "tests/wine/wine_fixture.h"

namespace gui {

// The space the file at `path` takes on its drive, asked of the file itself
// (opened for no access at all, so nothing is read); ~0 when it cannot be had.
inline uint64_t AllocationOf(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ~uint64_t{0};
    FILE_STANDARD_INFO info{};
    const bool known = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) != 0;
    CloseHandle(file);
    return known ? static_cast<uint64_t>(info.AllocationSize.QuadPart) : ~uint64_t{0};
}
inline uint64_t AllocationOf(const std::string& path) { return AllocationOf(win32test::Wide(path)); }

// ---- Fixture trees -------------------------------------------------------

// One entry of a fixture: a relative path with '/' separators and the file's
// size in bytes; a path ending in '/' is a folder (possibly empty).
struct FixtureEntry {
    std::string path;
    uint64_t size = 0;
};

// A tree in a fresh folder under the temp folder, removed by the destructor.
// Files are made by extending them to their size (sparse where the file
// system allows, so multi-gigabyte files cost nothing). Paths are the
// program's texts (UTF-8 under its manifest) and are made with the wide calls,
// so that a name of any script is on disk as it is written here.
class FixtureTree {
public:
    explicit FixtureTree(const std::vector<FixtureEntry>& entries) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int serial = 0;
        char name[64];
        wsprintfA(name, "plinkard-%lu-%d-%lu", GetCurrentProcessId(), ++serial, GetTickCount());
        root = std::string(temp) + name;
        CreateDirectoryA(root.c_str(), nullptr);
        for (const FixtureEntry& entry : entries) Add(entry);
    }
    ~FixtureTree() { win32test::RemoveTree(win32test::Wide(root)); }
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // The Windows path of the tree's folder, without a trailing backslash.
    const std::string& Root() const { return root; }
    // The Windows path of `relative` ('/' separators) inside the tree.
    std::string Path(const std::string& relative) const {
        std::string path = root;
        if (!relative.empty()) path += "\\" + relative;
        for (char& c : path)
            if (c == '/') c = '\\';
        while (path.size() > root.size() && path.back() == '\\') path.pop_back();
        return path;
    }
    // Adds one more entry (its parent folders are made as needed).
    void Add(const FixtureEntry& entry) {
        const std::wstring path = win32test::Wide(Path(entry.path));
        const bool isFolder = !entry.path.empty() && entry.path.back() == '/';
        // Every folder on the way, from the tree's own down.
        for (size_t at = root.size() + 1; at < path.size(); ++at) {
            if (path[at] == L'\\') CreateDirectoryW(win32test::Long(path.substr(0, at)).c_str(), nullptr);
        }
        if (isFolder) {
            CreateDirectoryW(win32test::Long(path).c_str(), nullptr);
            return;
        }
        HANDLE file = CreateFileW(win32test::Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER size;
        size.QuadPart = static_cast<LONGLONG>(entry.size);
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }

private:
    std::string root;
};

// ---- Message pump ----------------------------------------------------------

// The wParam of the last WM_QUIT the pump met, -1 when none since the reset.
inline int& LastQuitCode() {
    static int code = -1;
    return code;
}

// Handles this thread's pending messages with the program's own loop step
// (progress dialog, the main window's keys, dispatch). WM_QUIT is recorded,
// not obeyed.
inline void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            LastQuitCode() = static_cast<int>(msg.wParam);
            continue;
        }
        HandleLoopMessage(&msg);
    }
}

// Pumps until `done()` holds (checked after every batch of messages); false
// when it still does not hold after `timeoutMs`.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000) {
    DWORD start = GetTickCount();
    for (;;) {
        PumpPending();
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Polls `done()` without pumping, for a thread that watches the windows of
// another (a menu's or a dialog's loop); false when it still does not hold
// after `timeoutMs`.
inline bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// Pumps for `ms` milliseconds (lets painting and posted messages settle).
inline void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

// ---- The application -------------------------------------------------------

// The real main window, created as CreateMainWindow does at start-up (classes
// are registered once by gui_main.cpp). One per test.
class AppWindow {
public:
    // `commandLine` is what the program would get after its own name.
    explicit AppWindow(const std::string& commandLine = "", int showCommand = SW_SHOWNORMAL)
        : commandText(commandLine.begin(), commandLine.end()) {
        commandText.push_back('\0');
        LastQuitCode() = -1;
        created = CreateMainWindow(AppInstance, commandText.data(), showCommand);
        handle = MainWindowHandle;
    }
    ~AppWindow() { Close(); }
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    HWND Handle() const { return handle; }
    operator HWND() const { return handle; }
    int Created() const { return created; }

    // Closes the window as its close box does and pumps until it is gone
    // (a running worker survey is waited for). The WM_QUIT code, or -1.
    int Close(DWORD timeoutMs = 60000) {
        if (handle && IsWindow(handle)) {
            PostMessageA(handle, WM_CLOSE, 0, 0);
            PumpUntil([&] { return !IsWindow(handle) && LastQuitCode() != -1; }, timeoutMs);
        }
        handle = nullptr;
        return LastQuitCode();
    }

private:
    std::vector<char> commandText; // must outlive the posted UM_STARTSURVEY
    int created = 0;
    HWND handle = nullptr;
};

// Starts a worker survey of `path` as the start-up does (UM_STARTSURVEY; sent,
// so the copy is made before this returns) without waiting for its end.
inline void StartSurvey(HWND main, const std::string& path) {
    SendMessageA(main, UM_STARTSURVEY, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

// The state of the main window that exists now; null when there is none.
inline MainController* CurrentState() {
    return IsWindow(MainWindowHandle) ? MainControllerOf(MainWindowHandle) : nullptr;
}
// Worker surveys of that window not yet done; 0 without a window.
inline int WorkersRunning() {
    MainController* state = CurrentState();
    return state != nullptr ? state->WorkersRunning() : 0;
}
// Whether that window has a survey running (File and View gray).
inline int SurveyBusy() {
    MainController* state = CurrentState();
    return state != nullptr && state->Busy() ? 1 : 0;
}

// Pumps until every worker survey has ended (counted itself off), then once
// more, for what it posted before (its outcome); false on timeout.
inline bool WaitForSurveys(DWORD timeoutMs = 60000) {
    bool ended = PumpUntil([] { return WorkersRunning() == 0; }, timeoutMs);
    PumpPending();
    return ended;
}

// Surveys `path` on a worker thread and pumps until the survey has ended.
inline bool RunSurvey(HWND main, const std::string& path, DWORD timeoutMs = 60000) {
    StartSurvey(main, path);
    return WaitForSurveys(timeoutMs);
}

// A menu command as the menu sends it (synchronous).
inline void Command(HWND main, UINT id) { SendMessageA(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
inline void PostCommand(HWND main, UINT id) { PostMessageA(main, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// ---- Reading the results list ----------------------------------------------

inline HWND ListWindow(HWND main) { return GetDlgItem(main, IDC_RESULTS); }
inline HWND StatusWindow(HWND main) { return GetDlgItem(main, IDC_STATUS); }

inline int RowCount(HWND main) { return static_cast<int>(SendMessageA(ListWindow(main), LVM_GETITEMCOUNT, 0, 0)); }

// The text a cell shows (asked of the list, which asks the program).
inline std::string Cell(HWND main, int row, int column) {
    char buffer[520] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(ListWindow(main), LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// The text a cell shows, read as the list paints it: in UTF-16, in a buffer
// of the size the list itself asks with.
inline std::wstring CellW(HWND main, int row, int column) {
    wchar_t buffer[260] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 260;
    SendMessageW(ListWindow(main), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

inline int ColumnCount(HWND main);

// Every row's cells, one per column shown, top to bottom.
inline std::vector<std::vector<std::string>> Rows(HWND main) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0, count = RowCount(main), columns = ColumnCount(main); row < count; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < columns; ++column) cells.push_back(Cell(main, row, column));
        rows.push_back(cells);
    }
    return rows;
}

// Column 0 of every row, top to bottom.
inline std::vector<std::string> Names(HWND main) {
    std::vector<std::string> names;
    for (int row = 0, count = RowCount(main); row < count; ++row) names.push_back(Cell(main, row, 0));
    return names;
}

// The first row whose name is `name`, or -1.
inline int RowNamed(HWND main, const std::string& name) {
    const std::vector<std::string> names = Names(main);
    for (size_t row = 0; row < names.size(); ++row)
        if (names[row] == name) return static_cast<int>(row);
    return -1;
}

inline int ColumnCount(HWND main) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(ListWindow(main), LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

// The header text, format (LVCFMT_*) and width of a column.
struct ColumnInfo {
    std::string text;
    int format = -1;
    int width = -1;
};
inline ColumnInfo Column(HWND main, int column) {
    char buffer[260] = "";
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    info.pszText = buffer;
    info.cchTextMax = sizeof buffer;
    ColumnInfo result;
    if (SendMessageA(ListWindow(main), LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&info))) {
        result.text = buffer;
        result.format = info.fmt & LVCFMT_JUSTIFYMASK;
        result.width = info.cx;
    }
    return result;
}
inline std::string Header(HWND main, int column) { return Column(main, column).text; }

// The list's client width less the widths of the other columns.
inline int SpareWidth(HWND main) {
    RECT client{};
    GetClientRect(ListWindow(main), &client);
    int spare = client.right;
    for (int column = 1; column < ColumnCount(main); ++column) spare -= Column(main, column).width;
    return spare;
}

// The tally behind a row, from the model the list draws (the list view
// itself holds no item values: its rows are the program's); null when none.
inline TallyNode* RowTally(HWND main, int row) {
    ResultsList* results = MainResults(main);
    if (results == nullptr || row < 0 || static_cast<size_t>(row) >= results->Model().Size()) return nullptr;
    return &results->Model().Row(static_cast<size_t>(row));
}

// The image index the program gives a row.
inline int RowImage(HWND main, int row) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageA(ListWindow(main), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

// The number of images in the list's small (LVSIL_SMALL) or normal list.
inline int ImageCount(HWND main, int which) {
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageA(ListWindow(main), LVM_GETIMAGELIST, which, 0));
    return list ? ImageList_GetImageCount(list) : -1;
}

inline bool IsRowSelected(HWND main, int row) {
    return (SendMessageA(ListWindow(main), LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}
// The row with the focus, -1 when none; the selected rows, in order.
inline int FocusedRow(HWND main) {
    return static_cast<int>(SendMessageA(ListWindow(main), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}
inline std::vector<int> SelectedRows(HWND main) {
    std::vector<int> rows;
    for (int row = 0, count = RowCount(main); row < count; ++row)
        if (IsRowSelected(main, row)) rows.push_back(row);
    return rows;
}
inline void SelectRow(HWND main, int row, bool selected = true) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageA(ListWindow(main), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// A left click on a column's header, as the mouse gives it.
inline void ClickHeader(HWND main, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(ListWindow(main), LVM_GETHEADER, 0, 0));
    RECT rect{};
    SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect));
    LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
    PumpPending();
}

// The right click notification of the list (the popup menu it opens is
// modal: answer it with a PopupMenuWatcher started before).
inline void RightClickList(HWND main) {
    NMHDR header{};
    header.hwndFrom = ListWindow(main);
    header.idFrom = IDC_RESULTS;
    header.code = NM_RCLICK;
    SendMessageA(main, WM_NOTIFY, IDC_RESULTS, reinterpret_cast<LPARAM>(&header));
}

// ---- Pixels ------------------------------------------------------------------

// A 32-bit top-down bitmap with a memory context, to paint into and read.
class Canvas {
public:
    Canvas(int width, int height) : width(width), height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    RECT Client() const { return {0, 0, width, height}; }

    // The colour at (x, y) as 0x00BBGGRR, like the slice colours.
    uint32_t At(int x, int y) const {
        GdiFlush();
        uint32_t pixel = bits[static_cast<size_t>(y) * width + x]; // 0x00RRGGBB in memory order B, G, R
        return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
    }

    // How many pixels of a colour lie in [left, right) x [top, bottom).
    int Count(uint32_t colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height && At(x, y) == colour) ++n;
        return n;
    }
    int CountOther(uint32_t colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height && At(x, y) != colour) ++n;
        return n;
    }

    HDC dc = nullptr;
    int width;
    int height;

private:
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

// ---- Status bar, title, menus ----------------------------------------------

// The right edges of the status bar's parts (one entry per part).
inline std::vector<int> StatusEdges(HWND main) {
    int edges[64];
    int count = static_cast<int>(SendMessageA(StatusWindow(main), SB_GETPARTS, 64, reinterpret_cast<LPARAM>(edges)));
    return std::vector<int>(edges, edges + count);
}
inline std::string StatusText(HWND main, int part) {
    char buffer[520] = "";
    if (LOWORD(SendMessageA(StatusWindow(main), SB_GETTEXTLENGTHA, part, 0)) < sizeof buffer)
        SendMessageA(StatusWindow(main), SB_GETTEXTA, part, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// The text of the status bar's part that begins with `start`, or "".
inline std::string StatusPartStarting(HWND main, const std::string& start) {
    for (size_t part = 0; part < StatusEdges(main).size(); ++part) {
        const std::string text = StatusText(main, static_cast<int>(part));
        if (text.compare(0, start.size(), start) == 0) return text;
    }
    return "";
}

// The rectangle of one status bar part, in the bar's client area.
inline RECT StatusPartRect(HWND main, int part) {
    RECT rect{};
    SendMessageA(StatusWindow(main), SB_GETRECT, part, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

// What the screen shows of `window`'s client area, copied into a canvas.
inline void CaptureClient(HWND window, Canvas& canvas) {
    HDC dc = GetDC(window);
    BitBlt(canvas.dc, 0, 0, canvas.width, canvas.height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

// How many pixels the screen shows as dark as text (every channel below 100)
// inside `rect` of `window`'s client area: what is really painted there, not
// what the control holds.
inline int DarkPixels(HWND window, RECT rect) {
    RECT client{};
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0) return 0;
    Canvas canvas(client.right, client.bottom);
    CaptureClient(window, canvas);
    int dark = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
            uint32_t pixel = canvas.At(x, y);
            if ((pixel & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && ((pixel >> 16) & 0xFF) < 100) ++dark;
        }
    }
    return dark;
}

inline std::string WindowText(HWND window) {
    char buffer[1024] = "";
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

// Lets the main window set its menu states as when the user opens the menu.
inline HMENU OpenMenuBar(HWND main) {
    HMENU bar = GetMenu(main);
    SendMessageA(main, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    return bar;
}
// Is the menu bar's popup at `position` (0 File, 1 View, 2 Help) grayed?
inline bool IsPopupGrayed(HWND main, int position) {
    return (GetMenuState(OpenMenuBar(main), position, MF_BYPOSITION) & MF_GRAYED) != 0;
}
inline bool IsChecked(HWND main, UINT command) {
    return (GetMenuState(OpenMenuBar(main), command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}
// The texts of a menu's items, top to bottom ("" for a separator).
inline std::vector<std::string> MenuTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        char buffer[260] = "";
        GetMenuStringA(menu, i, buffer, sizeof buffer, MF_BYPOSITION);
        texts.push_back(buffer);
    }
    return texts;
}

// ---- Modal boxes, answered from a second thread -----------------------------

// What a watcher saw of one box.
struct SeenBox {
    std::string caption;
    std::vector<std::string> texts; // its static texts, in child order
    HWND owner = nullptr;
    HICON icon = nullptr; // the icon of an SS_ICON static, if any
};

inline SeenBox ReadBox(HWND box) {
    SeenBox seen;
    seen.caption = WindowText(box);
    seen.owner = GetWindow(box, GW_OWNER);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Static") != 0) continue;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            seen.icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        else if (!WindowText(child).empty()) seen.texts.push_back(WindowText(child));
    }
    return seen;
}

// Watches for visible top-level windows of class "#32770" with this caption;
// for each one it records what it shows, runs `act` (on the watcher's thread,
// may be null) and then presses the button `buttonId` (0: presses nothing).
class DialogWatcher {
public:
    DialogWatcher(std::string caption, int buttonId, std::function<void(HWND)> act = nullptr)
        : caption(std::move(caption)), buttonId(buttonId), act(std::move(act)), thread([this] { Watch(); }) {}
    ~DialogWatcher() {
        stop = true;
        thread.join();
    }
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    int Count() const { return count.load(); }
    std::vector<SeenBox> Seen() const {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    // The first static text of the last box seen, "" when none was seen.
    std::string LastText() const {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.empty() || seen.back().texts.empty() ? "" : seen.back().texts.front();
    }

private:
    void Watch() {
        HWND answered = nullptr;
        while (!stop) {
            HWND box = FindWindowA("#32770", caption.c_str());
            if (box && box != answered && IsWindowVisible(box)) {
                SeenBox read = ReadBox(box);
                if (act) act(box);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    seen.push_back(read);
                }
                ++count;
                if (buttonId) {
                    HWND button = GetDlgItem(box, buttonId);
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                }
                answered = box;
            } else if (!box) {
                answered = nullptr;
            }
            Sleep(20);
        }
    }

    std::string caption;
    int buttonId;
    std::function<void(HWND)> act;
    mutable std::mutex mutex;
    std::vector<SeenBox> seen;
    std::atomic<int> count{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Watches for the popup menu window ("#32768"), records the texts of the
// menu it shows and its help context id, then closes it with Esc.
class PopupMenuWatcher {
public:
    PopupMenuWatcher() : thread([this] { Watch(); }) {}
    ~PopupMenuWatcher() {
        stop = true;
        thread.join();
    }
    PopupMenuWatcher(const PopupMenuWatcher&) = delete;
    PopupMenuWatcher& operator=(const PopupMenuWatcher&) = delete;

    int Count() const { return count.load(); }
    std::vector<std::string> Texts() const {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    DWORD HelpId() const { return helpId.load(); }
    // The commands of the items that were gray.
    std::vector<UINT> Grayed() const {
        std::lock_guard<std::mutex> lock(mutex);
        return grayed;
    }
    // Where the last popup stood on the screen.
    RECT Rect() const {
        std::lock_guard<std::mutex> lock(mutex);
        return rect;
    }
    // The popup's window, found while it was open (for a screenshot).
    std::function<void(HWND)> onOpen;

private:
    void Watch() {
        while (!stop) {
            HWND popup = FindWindowA("#32768", nullptr);
            if (popup && IsWindowVisible(popup)) {
                HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    texts = MenuTexts(menu);
                    grayed.clear();
                    for (int item = 0, count = GetMenuItemCount(menu); item < count; ++item) {
                        if (GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED)
                            grayed.push_back(GetMenuItemID(menu, item));
                    }
                }
                helpId = GetMenuContextHelpId(menu);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    GetWindowRect(popup, &rect);
                }
                if (onOpen) onOpen(popup);
                ++count;
                PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
                while (!stop && IsWindow(popup) && IsWindowVisible(popup)) Sleep(10);
            }
            Sleep(20);
        }
    }

    mutable std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<UINT> grayed;
    RECT rect{};
    std::atomic<DWORD> helpId{0};
    std::atomic<int> count{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

// ---- Screenshots -------------------------------------------------------------

// Saves what the screen shows of `window` (its whole rectangle) as a 24-bit
// BMP; false when nothing could be written. scripts/screenshots.sh turns BMPs
// into PNGs.
inline bool SaveScreenshot(HWND window, const std::string& bmpPath) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as the file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageBytes;
    bool written = false;
    if (FILE* out = std::fopen(bmpPath.c_str(), "wb")) {
        written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                  std::fwrite(bits, imageBytes, 1, out) == 1;
        std::fclose(out);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

} // namespace gui

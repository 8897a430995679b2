/*
 * Runs a top-level search window whose list is filled by a worker thread. Find Now reads the two
 * fields and makes a FileSearch, which posts FM_FOUND and FM_DONE back; the handlers move its
 * results into a vector that the list refers to by index and asks for cell text on demand. Each
 * search carries a new generation number, so notices still queued from an earlier one are dropped.
 * The window's state hangs on its user data between WM_NCCREATE and WM_NCDESTROY, and a search
 * must be deleted, which joins its thread, before that state goes. Shell launches pass through
 * here too, with the verb Find diverted to this window and the rest handed on.
 */
#include "app/find_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "app/file_search.h"
#include "engine/text_string.h"
#include "engine/wide_text.h"
#include "res/resource.h"
#include "results/format.h"

namespace {

constexpr char PAGE_CLASS[] = "PlinkardFindPage";

// The list's columns, in order.
enum FoundColumn { NAME_COLUMN, FOLDER_COLUMN, SIZE_COLUMN, TYPE_COLUMN, MODIFIED_COLUMN, FOUND_COLUMNS };
constexpr int FOLDER_WIDTH = 240;
constexpr int SIZE_WIDTH = 70;
constexpr int TYPE_WIDTH = 130;
constexpr int MODIFIED_WIDTH = 120;
// FitNameColumn never goes below this, so in a narrow window the list scrolls sideways and the
// names stay readable.
constexpr int LEAST_NAME_WIDTH = 120;

constexpr int MARGIN = 8;
constexpr int BUTTON_WIDTH = 88;
constexpr int BUTTON_HEIGHT = 24;
// Height of the tab control with its row of tabs. What TCM_ADJUSTRECT leaves inside must hold two
// field rows: 8 + 22 + 8 + 22 = 60 pixels.
constexpr int PAGE_HEIGHT = 96;
constexpr int FIELD_HEIGHT = 22;
constexpr int LABEL_WIDTH = 64;

std::atomic<ShellLauncher> Launcher{nullptr};

// The state of one search window, kept in its GWLP_USERDATA from WM_NCCREATE
// to WM_NCDESTROY. Used only on the window's thread.
class FindFilesWindow {
public:
    explicit FindFilesWindow(HWND window) : window(window) {}

    void OnCreate();
    void OnSize(int width, int height);
    void OnCommand(int id, int code);
    LRESULT OnNotify(NMHDR* header);
    void OnFound(WPARAM generation);
    void OnDone(WPARAM generation);
    void OnDestroy();

    void StartSearch();
    void StopSearch();
    void OpenFound(int index);
    // Ends any search, empties the list and fills in both fields; the
    // Named field then has the keyboard focus.
    void Preset(const char* lookIn, const char* patterns);

private:
    HWND AddControl(HWND parent, const char* className, const char* text, DWORD style, int id, DWORD extendedStyle = 0);
    void AddColumn(int index, const char* title, int width, int format);
    void ShowCount();
    void ShowSearching(bool searching);
    void EndSearchAndClear();
    void UpdateTitle();
    void SortBy(int column);
    void ShowSortArrow();
    void FitNameColumn();

    HWND window;
    HWND tabs = nullptr;
    HWND page = nullptr;
    HWND nameField = nullptr;
    HWND lookInField = nullptr;
    HWND findNow = nullptr;
    HWND stop = nullptr;
    HWND results = nullptr;
    HWND status = nullptr;
    HFONT font = nullptr;
    // In the order found. Each row's lParam is an index into this vector, so it may only be
    // appended to, or cleared together with the list; sorting moves rows and leaves the vector
    // alone.
    std::vector<FoundFile> found;
    // Owned. Non-null from StartSearch until FM_DONE is handled or the search is ended early, so a
    // stopped search whose thread is still winding down counts as running.
    FileSearch* search = nullptr;
    // Number of the latest search. It only goes up, and FM_FOUND and FM_DONE carry it in wParam.
    WPARAM generation = 0;
    // Shown by ShowCount only once the search is gone. OnDone sets it again from the search's own
    // flag.
    bool stoppedByUser = false;
    int sortColumn = -1; // none: the order found
    bool sortAscending = true;
};

// How the list is sorted: LVM_SORTITEMS hands it to CompareFound.
struct FoundOrder {
    const std::vector<FoundFile>* found;
    int column;
    bool ascending;
};

// The lParams are indexes into the vector, since LVM_SORTITEMS passes each row's lParam and not
// its position. Text is compared without regard to case.
int CALLBACK CompareFound(LPARAM a, LPARAM b, LPARAM context) {
    const FoundOrder& o = *reinterpret_cast<const FoundOrder*>(context);
    const FoundFile& x = (*o.found)[static_cast<size_t>(a)];
    const FoundFile& y = (*o.found)[static_cast<size_t>(b)];
    int result = 0;
    switch (o.column) {
    case NAME_COLUMN: result = lstrcmpiA(x.name.c_str(), y.name.c_str()); break;
    case FOLDER_COLUMN: result = lstrcmpiA(x.folder.c_str(), y.folder.c_str()); break;
    // Compared and not subtracted: the difference of two 64-bit sizes would not fit the int
    // result.
    case SIZE_COLUMN: result = x.size < y.size ? -1 : (x.size > y.size ? 1 : 0); break;
    case TYPE_COLUMN: result = lstrcmpiA(x.type.c_str(), y.type.c_str()); break;
    case MODIFIED_COLUMN: result = x.modified < y.modified ? -1 : (x.modified > y.modified ? 1 : 0); break;
    }
    // Ties in the order found, whichever way.
    if (result == 0) return a < b ? -1 : (a > b ? 1 : 0);
    return o.ascending ? result : -result;
}

std::string ModifiedText(int64_t secondsSince1970) {
    if (secondsSince1970 == 0) return "";
    // A FILETIME counts 100-nanosecond ticks from 1601, which is 11644473600 seconds before 1970.
    // One second after 1970 gives 11644473601 * 10000000 = 116444736010000000. A time before 1970
    // is negative, and the unsigned sum wraps back to the right value: -1 gives 11644473599
    // seconds.
    const uint64_t ticks = (static_cast<uint64_t>(secondsSince1970) + 11644473600ull) * 10000000ull;
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return "";
    // The text takes 16 characters and its terminator, as in "2001-02-03 04:05".
    char text[32];
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return text;
}

FindFilesWindow* StateOf(HWND window) {
    return reinterpret_cast<FindFilesWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Without a dialog manager in the program's message loop, Tab and Enter are
// handled here for the window's controls.
LRESULT CALLBACK ControlKeys(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR top) {
    // The search window itself, not the control's parent: the fields are children of the page,
    // while the tab order and the Find Now button belong to the window.
    HWND topWindow = reinterpret_cast<HWND>(top);
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        bool back = GetKeyState(VK_SHIFT) < 0;
        // The page has WS_EX_CONTROLPARENT, so this search goes into it and the fields and the
        // buttons form one ring. Disabled controls are passed over.
        if (HWND next = GetNextDlgTabItem(topWindow, control, back)) SetFocus(next);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        char className[16] = "";
        GetClassNameA(control, className, sizeof className);
        // Enter in a field acts as a click on Find Now, even while a search runs: StartSearch ends
        // the running one first.
        if (lstrcmpiA(className, "Edit") == 0) {
            SendMessageA(topWindow, WM_COMMAND, MAKEWPARAM(FIND_FINDNOW_ID, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(topWindow, FIND_FINDNOW_ID)));
            return 0;
        }
        // A button would otherwise answer only to Space. Enter in the list matches neither class
        // and goes on to the list view, which reports it as NM_RETURN.
        if (lstrcmpiA(className, "Button") == 0) {
            SendMessageA(control, BM_CLICK, 0, 0);
            return 0;
        }
    }
    if (message == WM_CHAR && (wParam == '\t' || wParam == '\r')) return 0; // no beep
    // A subclass has to be taken off before its window is gone; the message still goes down the
    // chain below.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(control, ControlKeys, 0);
    return DefSubclassProc(control, message, wParam, lParam);
}

HWND FindFilesWindow::AddControl(HWND parent, const char* className, const char* text, DWORD style, int id,
                                 DWORD extendedStyle) {
    // Made with no size, as OnSize places everything. The id travels in the menu parameter, as it
    // does for child windows.
    HWND control = CreateWindowExA(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(INT_PTR{id}), GetModuleHandleA(nullptr), nullptr);
    if (!control) return nullptr;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Only controls that can take the focus need the key handling. They are handed the top-level
    // window, whatever their parent is.
    if (style & WS_TABSTOP) {
        SetWindowSubclass(control, ControlKeys, 0, reinterpret_cast<DWORD_PTR>(window));
    }
    return control;
}

void FindFilesWindow::AddColumn(int index, const char* title, int width, int format) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<char*>(title);
    column.iSubItem = index;
    SendMessageA(results, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

void FindFilesWindow::OnCreate() {
    // Set before the first AddControl, which sends it to each control. A stock object, so it is
    // not deleted.
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // No WS_TABSTOP: with a single tab there is nothing to choose, so Tab skips it.
    tabs = AddControl(window, WC_TABCONTROLA, "", WS_CLIPSIBLINGS, 0);
    TCITEMA tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<char*>(FIND_PAGE_TITLE);
    SendMessageA(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));

    // The page is a direct child of the top-level window, above the tab
    // control, as the shell's dialog has it.
    page = AddControl(window, PAGE_CLASS, FIND_PAGE_TITLE, WS_CLIPSIBLINGS, FIND_PAGE_ID, WS_EX_CONTROLPARENT);
    // A later sibling lies below an earlier one; the page must lie above.
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // OnSize finds each label as the sibling just before its field, so a label must be created
    // directly ahead of its field with nothing in between. The labels share the id -1 and can't be
    // looked up by it.
    AddControl(page, "Static", "Named:", SS_LEFT, -1);
    nameField = AddControl(page, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, FIND_NAMEFIELD_ID, WS_EX_CLIENTEDGE);
    AddControl(page, "Static", "Look in:", SS_LEFT, -1);
    lookInField = AddControl(page, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, FIND_LOOKIN_ID, WS_EX_CLIENTEDGE);

    findNow = AddControl(window, "Button", "Find Now", WS_TABSTOP | BS_DEFPUSHBUTTON, FIND_FINDNOW_ID);
    stop = AddControl(window, "Button", "Stop", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, FIND_STOP_ID);

    results = AddControl(window, WC_LISTVIEWA, "", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                         FIND_RESULTS_ID, WS_EX_CLIENTEDGE);
    // A cut name shows whole in a tip when the mouse rests on it.
    const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_INFOTIP;
    // The first value is the mask of the styles to change, the second their new state; other
    // extended styles stay as they are.
    SendMessageA(results, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    // Cells are asked for in UTF-16, whose 260 units hold any path.
    SendMessageA(results, LVM_SETUNICODEFORMAT, TRUE, 0);
    // Columns go in by their enum value, which is also the subitem number that OnNotify, SortBy
    // and CompareFound switch on.
    AddColumn(NAME_COLUMN, "Name", 200, LVCFMT_LEFT);
    AddColumn(FOLDER_COLUMN, "In Folder", FOLDER_WIDTH, LVCFMT_LEFT);
    AddColumn(SIZE_COLUMN, "Size", SIZE_WIDTH, LVCFMT_RIGHT);
    AddColumn(TYPE_COLUMN, "Type", TYPE_WIDTH, LVCFMT_LEFT);
    AddColumn(MODIFIED_COLUMN, "Modified", MODIFIED_WIDTH, LVCFMT_LEFT);

    status = AddControl(window, STATUSCLASSNAMEA, "", 0, FIND_STATUS_ID);
}

void FindFilesWindow::OnSize(int width, int height) {
    // A status bar places itself along the bottom edge when it gets WM_SIZE, whatever the
    // parameters. It has to be told first, because its height is measured next and taken from the
    // list's.
    SendMessageA(status, WM_SIZE, 0, 0);
    RECT statusRect{};
    GetWindowRect(status, &statusRect);
    int statusHeight = statusRect.bottom - statusRect.top;

    // Three margins: left of the tabs, between tabs and buttons, and right of the buttons. A
    // client width of 764 gives 764 - 24 - 88 = 652, so the tabs end at 660 and the buttons start
    // at 668.
    int tabsWidth = width - 3 * MARGIN - BUTTON_WIDTH;
    if (tabsWidth < 100) tabsWidth = 100;
    MoveWindow(tabs, MARGIN, MARGIN, tabsWidth, PAGE_HEIGHT, TRUE);
    RECT inner{MARGIN, MARGIN, MARGIN + tabsWidth, MARGIN + PAGE_HEIGHT};
    // With FALSE the message turns the tab control's outer rectangle into the area its page may
    // cover, below the row of tabs.
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inner));
    MoveWindow(page, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, TRUE);

    int pageWidth = inner.right - inner.left;
    int fieldWidth = pageWidth - LABEL_WIDTH - 3 * MARGIN;
    // Siblings stand in creation order, so the one before each field is its label.
    HWND labels[2] = {GetWindow(nameField, GW_HWNDPREV), GetWindow(lookInField, GW_HWNDPREV)};
    HWND fields[2] = {nameField, lookInField};
    for (int row = 0; row < 2; ++row) {
        // The rows start at 8 and at 8 + 22 + 8 = 38. The label is set 4 pixels lower so that its
        // text lines up with the text inside the field.
        int y = MARGIN + row * (FIELD_HEIGHT + MARGIN);
        MoveWindow(labels[row], MARGIN, y + 4, LABEL_WIDTH, FIELD_HEIGHT - 4, TRUE);
        MoveWindow(fields[row], 2 * MARGIN + LABEL_WIDTH, y, fieldWidth, FIELD_HEIGHT, TRUE);
    }

    int buttonsX = width - MARGIN - BUTTON_WIDTH;
    MoveWindow(findNow, buttonsX, MARGIN + 20, BUTTON_WIDTH, BUTTON_HEIGHT, TRUE);
    MoveWindow(stop, buttonsX, MARGIN + 20 + BUTTON_HEIGHT + 6, BUTTON_WIDTH, BUTTON_HEIGHT, TRUE);

    int listTop = 2 * MARGIN + PAGE_HEIGHT;
    int listHeight = height - statusHeight - listTop;
    // A minimised or very low window makes the height negative; it is held at 0.
    MoveWindow(results, 0, listTop, width, listHeight > 0 ? listHeight : 0, TRUE);
    FitNameColumn();
}

// The name takes what the other columns leave, the scroll bar's room kept.
void FindFilesWindow::FitNameColumn() {
    RECT client{};
    GetClientRect(results, &client);
    // With a vertical scroll bar showing, the client width already leaves it out. Without one its
    // width is taken off, so that the bar's later arrival doesn't bring up a horizontal one. With
    // a client width of 764, a 17-pixel bar and the starting widths: 764 - 17 - 560 = 187 for the
    // name.
    int spare = client.right;
    if (!(GetWindowLongA(results, GWL_STYLE) & WS_VSCROLL)) spare -= GetSystemMetrics(SM_CXVSCROLL);
    for (int column = FOLDER_COLUMN; column < FOUND_COLUMNS; ++column)
        spare -= static_cast<int>(SendMessageA(results, LVM_GETCOLUMNWIDTH, column, 0));
    SendMessageA(results, LVM_SETCOLUMNWIDTH, NAME_COLUMN,
                 MAKELPARAM(spare > LEAST_NAME_WIDTH ? spare : LEAST_NAME_WIDTH, 0));
}

// Reads the fields into buffers of the same sizes as StartSearch does, so the title shows the text
// a search would be given. Longer text is cut.
void FindFilesWindow::UpdateTitle() {
    char patterns[1024] = "";
    char lookIn[PATH_TEXT_SIZE] = "";
    GetWindowTextA(nameField, patterns, sizeof patterns);
    GetWindowTextA(lookInField, lookIn, sizeof lookIn);
    SetWindowTextA(window, FindTitle(patterns, lookIn).c_str());
}

// Names, folders and types from A to Z, sizes and dates from the largest
// and newest down on the first click; the next click turns it round.
void FindFilesWindow::SortBy(int column) {
    if (column == sortColumn) {
        sortAscending = !sortAscending;
    } else {
        sortColumn = column;
        sortAscending = column != SIZE_COLUMN && column != MODIFIED_COLUMN;
    }
    // May live on the stack: LVM_SORTITEMS is sent, and the sort is finished when the call
    // returns.
    FoundOrder order{&found, sortColumn, sortAscending};
    SendMessageA(results, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&order), reinterpret_cast<LPARAM>(CompareFound));
    ShowSortArrow();
}

// Only the two arrow bits change; the format is read first so that alignment and the other flags
// survive being written back. With sortColumn at -1 this clears every arrow.
void FindFilesWindow::ShowSortArrow() {
    HWND header = reinterpret_cast<HWND>(SendMessageA(results, LVM_GETHEADER, 0, 0));
    for (int column = 0; column < FOUND_COLUMNS; ++column) {
        HDITEMA item{};
        item.mask = HDI_FORMAT;
        if (!SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item))) continue;
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sortColumn) item.fmt |= sortAscending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageA(header, HDM_SETITEMA, column, reinterpret_cast<LPARAM>(&item));
    }
}

void FindFilesWindow::ShowCount() {
    std::string text = CountText(found.size(), "file", "files") + " found";
    // While a stopped search is still winding down its count may grow, so the note waits until the
    // search has been deleted.
    if (!search && stoppedByUser) text += "; search stopped";
    SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void FindFilesWindow::ShowSearching(bool searching) {
    EnableWindow(findNow, !searching);
    EnableWindow(stop, searching);
    // The button that was pressed may just have been disabled.
    HWND focus = GetFocus();
    // A disabled window gets no keys, so leaving the focus on it would make the keyboard dead.
    // Focus in a field or the list is left where it is.
    if (!focus || !IsWindowEnabled(focus)) SetFocus(searching ? stop : findNow);
}

// Shared by StartSearch and Preset. Notices of the ended search may still sit in the queue; they
// are refused because search is null, or, once a new search has begun, because the generation
// differs. Results it had not yet handed over are lost with it.
void FindFilesWindow::EndSearchAndClear() {
    StopSearch();
    delete search; // waits for the stopped search's thread
    search = nullptr;
    // The rows go before the vector they index.
    SendMessageA(results, LVM_DELETEALLITEMS, 0, 0);
    found.clear();
    // StopSearch has just set this if a search was running, but being replaced is not a stop to be
    // reported.
    stoppedByUser = false;
    sortColumn = -1;
    ShowSortArrow();
}

void FindFilesWindow::StartSearch() {
    EndSearchAndClear();
    char patterns[1024] = "";
    char lookIn[PATH_TEXT_SIZE] = "";
    GetWindowTextA(nameField, patterns, sizeof patterns);
    GetWindowTextA(lookInField, lookIn, sizeof lookIn);
    // The number is raised before the thread starts, so its first notice already carries the new
    // one. That notice waits in this thread's queue until the handler returns, by which time
    // search is set. An empty Look in field gives a search that finds nothing and reports FM_DONE
    // at once.
    search = new FileSearch(window, ++generation, lookIn, patterns);
    ShowSearching(true);
    ShowCount();
    UpdateTitle();
}

// Only asks. The search object stays, and the buttons keep their state, until FM_DONE comes; files
// found meanwhile are still added. With no search running it does nothing.
void FindFilesWindow::StopSearch() {
    if (!search) return;
    stoppedByUser = true;
    search->RequestStop();
}

void FindFilesWindow::Preset(const char* lookIn, const char* patterns) {
    EndSearchAndClear();
    // After EndSearchAndClear no FM_DONE will be accepted, so the buttons have to be put back
    // here.
    ShowSearching(false);
    SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
    SetWindowTextA(lookInField, lookIn ? lookIn : "");
    SetWindowTextA(nameField, patterns ? patterns : "");
    UpdateTitle();
    SetFocus(nameField);
}

void FindFilesWindow::OnCommand(int id, int code) {
    // The title follows the fields as they are typed or preset.
    if (code == EN_CHANGE && (id == FIND_NAMEFIELD_ID || id == FIND_LOOKIN_ID)) UpdateTitle();
    if (code != BN_CLICKED) return;
    if (id == FIND_FINDNOW_ID) StartSearch();
    if (id == FIND_STOP_ID) StopSearch();
}

void FindFilesWindow::OnFound(WPARAM from) {
    // Both tests are needed: after Preset the generation is still the old one but there is no
    // search, and after a new Find Now there is a search but with another number.
    if (!search || from != generation) return;
    // Also lets the worker post its next FM_FOUND. It posts one notice however many files pile up
    // before this call, so the queue is not flooded.
    std::vector<FoundFile> batch = search->TakeFound();
    if (batch.empty()) return;
    // One repaint per batch: a list that redraws after every insertion is slow.
    SendMessageA(results, WM_SETREDRAW, FALSE, 0);
    for (FoundFile& file : batch) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        // Taken before the push, so the size is at once the new row's position at the end and the
        // file's index in the vector.
        item.iItem = static_cast<int>(found.size());
        // The list stores no text of its own and asks for each cell through LVN_GETDISPINFOW as it
        // is drawn.
        item.pszText = LPSTR_TEXTCALLBACKA;
        item.lParam = static_cast<LPARAM>(found.size());
        found.push_back(std::move(file));
        SendMessageA(results, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Found files take their places in the order chosen.
    if (sortColumn >= 0) {
        const int column = sortColumn;
        sortColumn = -1;
        sortAscending = !sortAscending;
        SortBy(column);
    }
    SendMessageA(results, WM_SETREDRAW, TRUE, 0);
    FitNameColumn();
    InvalidateRect(results, nullptr, TRUE);
    ShowCount();
}

void FindFilesWindow::OnDone(WPARAM from) {
    if (!search || from != generation) return;
    OnFound(from); // whatever came after the last notice
    // Read before the delete. It tells a search that was stopped from one that ran to its end.
    stoppedByUser = search->StopWasRequested();
    // Joins the thread, which posted FM_DONE as nearly its last act, so the wait is short.
    delete search;
    search = nullptr;
    ShowSearching(false);
    ShowCount();
}

LRESULT FindFilesWindow::OnNotify(NMHDR* header) {
    // The tab control and the page's controls send their notices here as well.
    if (header->idFrom != static_cast<UINT_PTR>(FIND_RESULTS_ID)) return 0;
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        // In UTF-16 (LVM_SETUNICODEFORMAT), so that a folder past 259 bytes
        // in UTF-8 shows whole.
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
        // The file's index, not the row, so the right text shows whatever the sort order.
        size_t index = static_cast<size_t>(item.lParam);
        if (!(item.mask & LVIF_TEXT) || index >= found.size()) return 0;
        const FoundFile& file = found[index];
        // Holds the built text of a size or a date. Declared outside the switch because text
        // points into it until CopyAsWide has run.
        std::string size;
        const char* text = "";
        switch (item.iSubItem) {
        case NAME_COLUMN: text = file.name.c_str(); break;
        case FOLDER_COLUMN: text = file.folder.c_str(); break;
        case SIZE_COLUMN:
            size = FormatAutomaticSize(file.size);
            text = size.c_str();
            break;
        case TYPE_COLUMN: text = file.type.c_str(); break;
        case MODIFIED_COLUMN:
            size = ModifiedText(file.modified);
            text = size.c_str();
            break;
        }
        // Written into the buffer the list supplies, within the length it gives.
        CopyAsWide(text, item.pszText, item.cchTextMax);
        return 0;
    }
    case LVN_COLUMNCLICK: SortBy(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem); return 0;
    // iItem is -1 for a double click beside the rows; OpenFound ignores that, as it does the -1 of
    // an Enter with no focused row.
    case NM_DBLCLK: OpenFound(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem); return 0;
    case NM_RETURN: OpenFound(static_cast<int>(SendMessageA(results, LVM_GETNEXTITEM, -1, LVNI_FOCUSED))); return 0;
    }
    return 0;
}

void FindFilesWindow::OpenFound(int index) {
    if (index < 0) return;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    if (!SendMessageA(results, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return;
    // After a sort the row number no longer matches the vector, so the index is fetched from the
    // row.
    size_t at = static_cast<size_t>(item.lParam);
    if (at >= found.size()) return;
    std::string path = JoinPath(found[at].folder, found[at].name.c_str());
    // lpVerb stays null, which asks for the file type's default action and keeps LaunchShellVerb
    // from taking it for Find.
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = window;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    LaunchShellVerb(&info);
}

// The state has no destructor that frees the search, so it is ended here, while the window still
// exists for the worker to post to.
void FindFilesWindow::OnDestroy() {
    StopSearch();
    delete search; // returns once the search's thread has ended
    search = nullptr;
}

LRESULT CALLBACK FindWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The message then goes on to DefWindowProcA, whose result lets the creation proceed.
        // WM_CREATE comes later and finds the state in place.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new FindFilesWindow(window)));
    }
    FindFilesWindow* state = StateOf(window);
    // A top-level window gets messages before WM_NCCREATE, and for those there is no state yet.
    if (!state) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: state->OnCreate(); return 0;
    case WM_SIZE: state->OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_COMMAND: state->OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: return state->OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case FM_FOUND: state->OnFound(wParam); return 0;
    case FM_DONE: state->OnDone(wParam); return 0;
    case WM_DESTROY: state->OnDestroy(); return 0;
    case WM_NCDESTROY:
        // Cleared before the delete, so that StateOf gives null and not a dangling pointer from
        // here on.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete state;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The page only carries its controls; their notices go to the window.
LRESULT CALLBACK PageWndProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        // Sent, not posted: the notice's structure lives only during the call, and its result must
        // go back to the control.
        return SendMessageA(GetParent(page), message, wParam, lParam);
    }
    if (message == WM_CTLCOLORSTATIC) {
        // The labels sit on the tab's face colour, not on white.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return DefWindowProcA(page, message, wParam, lParam);
}

bool RegisterFindClasses(HINSTANCE instance) {
    WNDCLASSA existing;
    // The window's class is registered last, so finding it means that the page's class is there
    // too.
    if (GetClassInfoA(instance, FIND_CLASS, &existing)) return true;
    WNDCLASSA pageClass{};
    pageClass.lpfnWndProc = PageWndProc;
    pageClass.hInstance = instance;
    pageClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    pageClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    pageClass.lpszClassName = PAGE_CLASS;
    // An existing class counts as success, as another thread may have registered it since the
    // check above.
    if (!RegisterClassA(&pageClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    WNDCLASSA findClass{};
    findClass.lpfnWndProc = FindWndProc;
    findClass.hInstance = instance;
    findClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    findClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    findClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    findClass.lpszClassName = FIND_CLASS;
    return RegisterClassA(&findClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

HWND OpenFindWindow(HWND owner, const char* lookIn, const char* patterns) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterFindClasses(instance)) return nullptr;
    HWND window = CreateWindowExA(WS_EX_CONTROLPARENT, FIND_CLASS, FindTitle(patterns, lookIn).c_str(),
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 780, 460, owner,
                                  nullptr, instance, nullptr);
    if (!window) return nullptr;
    // Shown before Preset, so that the focus Preset gives to the Named field is not changed by the
    // window's activation.
    ShowWindow(window, SW_SHOWNORMAL);
    StateOf(window)->Preset(lookIn, patterns);
    UpdateWindow(window);
    return window;
}

HWND ShowFindWindow(HWND owner, const char* lookIn, const char* patterns) {
    // Walks the top-level windows of this class on the whole desktop, other processes' included.
    for (HWND window = FindWindowExA(nullptr, nullptr, FIND_CLASS, nullptr); window;
         window = FindWindowExA(nullptr, window, FIND_CLASS, nullptr)) {
        FindFilesWindow* state = StateOf(window);
        // The state may be used only after the thread check: for a window of another process the
        // value is an address that means nothing here, and another thread's state must not be
        // touched.
        if (!state || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) continue;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        state->Preset(lookIn, patterns);
        return window;
    }
    return OpenFindWindow(owner, lookIn, patterns);
}

BOOL LaunchShellVerb(SHELLEXECUTEINFOA* info) {
    // A null verb means the default action and goes to the launcher.
    if (info->lpVerb && lstrcmpiA(info->lpVerb, "Find") == 0) {
        HWND window = ShowFindWindow(info->hwnd, info->lpFile, nullptr);
        // The shell's convention: an instance value above 32 means success.
        info->hInstApp = reinterpret_cast<HINSTANCE>(window ? 33 : SE_ERR_NOASSOC);
        return window != nullptr;
    }
    ShellLauncher launcher = Launcher.load();
    return launcher ? launcher(info) : ShellExecuteExA(info);
}

void SetShellLauncher(ShellLauncher launcher) { Launcher = launcher; }

// For "*.gz, *.tgz" the first pattern runs from 0 to the comma at 4. The next search skips the
// comma and the blank to 6, finds no further separator and takes the rest, giving "*.gz; *.tgz".
// Runs of separators add nothing, and text made up of them alone reads "All Files", as null or
// empty text does.
std::string FindTitle(const char* patterns, const char* lookIn) {
    std::string title = "Find: ";
    std::string joined;
    const std::string text = patterns != nullptr ? patterns : "";
    // The patterns as the field separates them: blanks, commas and semicolons.
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \t,;", at);
        if (start == std::string::npos) break;
        const size_t end = text.find_first_of(" \t,;", start);
        if (!joined.empty()) joined += "; ";
        joined += text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        at = end == std::string::npos ? text.size() : end;
    }
    title += joined.empty() ? "All Files" : joined;
    if (lookIn != nullptr && *lookIn != '\0') title += std::string(" in ") + lookIn;
    return title;
}

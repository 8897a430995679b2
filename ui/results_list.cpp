#include "ui/results_list.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/type_icons.h"
#include "engine/wide_text.h"
#include "ui/cell_tip.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

namespace {

constexpr int kNameColumnWidth = 150;
constexpr int kValueColumnWidth = 90;
// The list's own subclass (the cell tip has another) and its message, which
// carries a piece of work from another thread to the list's.
constexpr UINT_PTR kRowsSubclass = 2;
constexpr UINT kRunOnListThread = WM_APP + 0x2a0;

// The text of one cell of `node`'s row; none for a column beyond the seven.
bool CellText(const TallyNode& node, int column, char* text) {
    switch (column) {
    case 0: GetNameText(node, text, PATH_TEXT_SIZE); return true;
    case 1: GetCountText(node, text); return true;
    case 2: GetTotalText(node, text); return true;
    case 3: GetAverageText(node, text); return true;
    case 4: GetShareOfTotalText(node, text); return true;
    case 5: GetShareOfDiskText(node, text); return true;
    case ON_DISK_COLUMN: GetOnDiskText(node, text); return true;
    default: return false;
    }
}

} // namespace

ResultsList::ResultsList(HINSTANCE instance, HWND parentWindow, ResultsListSetup setup)
    : parentWindow(parentWindow), instance(instance), setup(std::move(setup)) {
    viewMode = 1;
    created = 1;
    RECT client{};
    GetClientRect(parentWindow, &client);

    CreateImageLists();

    listWindow = CreateWindowExA(0, "SysListView32", "",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_EDITLABELS | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                                 client.right, client.bottom, parentWindow,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(this->setup.listId)), instance, nullptr);
    if (listWindow == nullptr) {
        // Nothing holds the image lists yet.
        ImageList_Destroy(largeImages);
        ImageList_Destroy(smallImages);
        largeImages = smallImages = nullptr;
        created = 0;
        return;
    }
    // Without its subclass, another thread could not empty the list.
    if (!SetWindowSubclass(listWindow, ListProc, kRowsSubclass, reinterpret_cast<DWORD_PTR>(this))) {
        created = 0;
        return;
    }
    // Cells are asked for in UTF-16, whose 260 units hold any path.
    SendMessageA(listWindow, LVM_SETUNICODEFORMAT, TRUE, 0);
    SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages));
    SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages));

    for (int i = 0; i < COLUMN_COUNT; ++i) {
        if (!InsertColumn(i, InitialColumnTitle(i))) {
            created = 0;
            return;
        }
    }
    cellTip = std::make_unique<CellTip>(listWindow);
}

ResultsList::~ResultsList() {
    cellTip.reset();
    if (listWindow != nullptr) RemoveWindowSubclass(listWindow, ListProc, kRowsSubclass);
}

LRESULT CALLBACK ResultsList::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == kRunOnListThread) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void ResultsList::OnListThread(const std::function<void()>& work) {
    if (listWindow == nullptr) return;
    if (GetWindowThreadProcessId(listWindow, nullptr) == GetCurrentThreadId()) {
        work();
    } else {
        SendMessageA(listWindow, kRunOnListThread, 0, reinterpret_cast<LPARAM>(&work));
    }
}

bool ResultsList::InsertColumn(int index, ColumnTitle titleId) {
    char title[260] = "";
    if (setup.titleText) lstrcpynA(title, setup.titleText(titleId).c_str(), sizeof title);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    // The name on the left, the numbers on the right.
    column.fmt = index == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
    column.cx = index == 0 ? kNameColumnWidth : kValueColumnWidth;
    column.pszText = title;
    column.iSubItem = index;
    return SendMessageA(listWindow, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)) != -1;
}

void ResultsList::CreateImageLists() {
    // Full colour, so the shell's icons look as they do in the shell.
    largeImages = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 10, 10);
    smallImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 10, 10);
    HICON defaultFile = LoadIconA(instance, MAKEINTRESOURCEA(setup.defaultIconId));
    AddIcon(defaultFile, 1);
    AddIcon(defaultFile, 0);
}

void ResultsList::Reset(int recreateImageLists) {
    BeginBulkUpdate();
    // The rows go at once, on the list's thread: the caller may free their
    // tallies next.
    OnListThread([this, recreateImageLists] {
        rows.clear();
        SendMessageA(listWindow, LVM_DELETEALLITEMS, 0, 0);
        // Tallies that are not the survey's may go with the rows, and new
        // ones come at their addresses.
        rowNames.Forget();
        if (!recreateImageLists) return;
        // The survey's tallies are about to go too, and its icons.
        surveyNames.Forget();
        imageOfIcons.clear();
        HIMAGELIST oldLarge = largeImages;
        HIMAGELIST oldSmall = smallImages;
        CreateImageLists();
        // The new lists are attached before the old ones go, so the list never
        // holds a destroyed list, even for a paint in between.
        SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages));
        SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages));
        ImageList_Destroy(oldLarge);
        ImageList_Destroy(oldSmall);
    });
    incoming.clear();
    incomingChanged = true;
    EndBulkUpdate();
}

void ResultsList::AddIconsOfRows() {
    if (setup.icons == nullptr) return;
    int32_t needed = 0;
    for (const TallyNode* node : rows) needed = std::max(needed, node->iconNumber + 1);
    for (size_t number = imageOfIcons.size(); number < static_cast<size_t>(needed); ++number) {
        const TypeIcons::Pair pair = setup.icons->At(static_cast<int32_t>(number));
        // Both lists take the pair or neither keeps it, so that an index
        // means the same picture in each.
        const int large = AddIcon(pair.large, 1);
        const int small = large < 0 ? -1 : AddIcon(pair.small, 0);
        if (large >= 0 && small < 0) ImageList_Remove(largeImages, large);
        imageOfIcons.push_back(small);
    }
}

int ResultsList::ImageOf(const TallyNode& node) const {
    if (viewMode == VIEW_BYTYPE && comparison != nullptr && comparison->IsGone(&node)) return -1;
    const size_t number = static_cast<size_t>(node.iconNumber);
    return node.iconNumber == kNoIcons || number >= imageOfIcons.size() ? 0 : imageOfIcons[number];
}

int ResultsList::AddIcon(IconHandle icon, int large) {
    // The image list copies the icon's bitmaps, so the caller may destroy it.
    return ImageList_ReplaceIcon(large ? largeImages : smallImages, -1, static_cast<HICON>(icon));
}

void ResultsList::InsertRow(TallyNode* node, int index) {
    if (node == nullptr) return;
    BeginBulkUpdate();
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), incoming.size());
    incoming.insert(incoming.begin() + static_cast<std::ptrdiff_t>(at), node);
    incomingChanged = true;
    EndBulkUpdate();
}

void ResultsList::SetColumnTitle(int column, ColumnTitle titleId) {
    // At most 29 characters, as the header always had.
    char title[30] = "";
    if (setup.titleText) lstrcpynA(title, setup.titleText(titleId).c_str(), sizeof title);
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT | LVCF_SUBITEM;
    info.pszText = title;
    info.iSubItem = column;
    SendMessageA(listWindow, LVM_SETCOLUMNA, column, reinterpret_cast<LPARAM>(&info));
}

void ResultsList::SetViewMode(int mode) { viewMode = mode; }

void ResultsList::SetComparison(const ListComparison* shown) {
    comparison = shown;
    const bool wanted = shown != nullptr;
    if (wanted == (columnCount > COLUMN_COUNT)) return;
    if (wanted) {
        if (!InsertColumn(CHANGE_COLUMN, ColumnTitle::Change)) return;
        columnCount = COLUMN_COUNT + 1;
    } else {
        SendMessageA(listWindow, LVM_DELETECOLUMN, CHANGE_COLUMN, 0);
        columnCount = COLUMN_COUNT;
    }
    FitNameColumn();
}

void ResultsList::BeginBulkUpdate() {
    if (bulkDepth++ != 0) return;
    SendMessageA(listWindow, WM_SETREDRAW, FALSE, 0);
    OnListThread([this] { incoming = rows; });
    incomingChanged = false;
}

void ResultsList::EndBulkUpdate() {
    if (bulkDepth == 0 || --bulkDepth != 0) return;
    const bool changed = incomingChanged;
    if (changed) {
        OnListThread([this] {
            rows = std::move(incoming);
            // The icons of the types among the new rows, on the list's own thread.
            AddIconsOfRows();
            // A new set of rows starts with none selected or focused...
            SendMessageA(listWindow, LVM_DELETEALLITEMS, 0, 0);
            SendMessageA(listWindow, LVM_SETITEMCOUNT, rows.size(), 0);
        });
    }
    incoming.clear();
    incomingChanged = false;
    // When the new rows bring the vertical scroll bar, column 0 is narrowed
    // for it while the list does not redraw, so that the list is laid out
    // once, not again after the bar has come (each costs some 15 ms under
    // Wine). Widened before the bar has gone, it would bring a horizontal one.
    if (changed) {
        RECT client{};
        GetClientRect(listWindow, &client);
        const int width = ClientWidthForRows();
        if (width < client.right) FitNameColumn(width);
    }
    SendMessageA(listWindow, WM_SETREDRAW, TRUE, 0);
    // ... at the top (the list view scrolls only while it redraws).
    if (changed) SendMessageA(listWindow, LVM_ENSUREVISIBLE, 0, FALSE);
    // The rows may have brought or taken away the vertical scroll bar.
    FitNameColumn();
    InvalidateRect(listWindow, nullptr, TRUE);
}

void ResultsList::LearnNameOrder(const Survey& survey) {
    // One group per collection: a view's rows are one collection's.
    std::vector<std::vector<const TallyNode*>> groups;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) groups.push_back(TalliesOf(survey, mode));
    NameOrder learnt;
    learnt.Learn(groups);
    OnListThread([this, &learnt] { surveyNames = std::move(learnt); });
}

int ResultsList::OnNotify(HWND, UINT, WPARAM controlId, LPARAM notification) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(notification);
    if (controlId != static_cast<WPARAM>(setup.listId) || header == nullptr) return 0;
    // Cells, sorts and searches read the tallies a survey may be adding to;
    // a menu or a command, which may wait on the user, is run without them.
    std::unique_lock<std::recursive_mutex> hold;
    const bool readsTallies = header->code == LVN_GETDISPINFOW || header->code == LVN_ODFINDITEMW ||
                              header->code == LVN_COLUMNCLICK;
    if (readsTallies && setup.holdTallies) hold = setup.holdTallies();
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        // Asked in UTF-16 (LVM_SETUNICODEFORMAT at creation): the list's 260
        // units hold any path, where its 260 bytes for the A form would cut
        // a long UTF-8 name short.
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(notification)->item;
        if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= rows.size()) break;
        const TallyNode& node = *rows[static_cast<size_t>(item.iItem)];
        if (item.mask & LVIF_IMAGE) item.iImage = ImageOf(node);
        char text[PATH_TEXT_SIZE] = "";
        if (!(item.mask & LVIF_TEXT)) break;
        if (item.iSubItem == CHANGE_COLUMN && comparison != nullptr) {
            comparison->GetChangeText(node, text);
            CopyAsWide(text, item.pszText, item.cchTextMax);
        } else if (CellText(node, item.iSubItem, text)) {
            CopyAsWide(text, item.pszText, item.cchTextMax);
        }
        break;
    }
    case LVN_ODFINDITEMW: {
        // Typing a name's first letters, which the list view leaves to the
        // owner of its rows.
        const NMLVFINDITEMW* find = reinterpret_cast<const NMLVFINDITEMW*>(notification);
        // A partial search is by text too, whether or not it says so.
        if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || find->lvfi.psz == nullptr) return -1;
        return FindRow(find->iStart, find->lvfi.psz, (find->lvfi.flags & LVFI_PARTIAL) != 0,
                       (find->lvfi.flags & LVFI_WRAP) != 0);
    }
    case LVN_COLUMNCLICK: SortOnClick(reinterpret_cast<const NMLISTVIEW*>(notification)->iSubItem); break;
    case NM_RCLICK:
        if (setup.onContextMenu) {
            POINT cursor{};
            GetCursorPos(&cursor);
            setup.onContextMenu(viewMode, cursor);
        }
        break;
    case NM_RETURN:
        if (setup.onEnter) setup.onEnter(viewMode);
        break;
    default: break;
    }
    return 0;
}

void ResultsList::Resize(int width, int height) {
    RECT bar{};
    HWND status = GetDlgItem(parentWindow, setup.statusBarId);
    if (status != nullptr) GetClientRect(status, &bar);
    MoveWindow(listWindow, 0, 0, width, height - bar.bottom, TRUE);
    FitNameColumn();
}

void ResultsList::FitNameColumn() {
    RECT client{};
    GetClientRect(listWindow, &client);
    FitNameColumn(client.right);
}

int ResultsList::ClientWidthForRows() {
    RECT client{};
    GetClientRect(listWindow, &client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const bool shown = (GetWindowLongA(listWindow, GWL_STYLE) & WS_VSCROLL) != 0;
    const size_t perPage = static_cast<size_t>(SendMessageA(listWindow, LVM_GETCOUNTPERPAGE, 0, 0));
    const bool needed = rows.size() > perPage;
    return client.right + (shown ? bar : 0) - (needed ? bar : 0);
}

void ResultsList::FitNameColumn(int clientWidth) {
    int spare = clientWidth;
    for (int column = 1; column < columnCount; ++column)
        spare -= static_cast<int>(SendMessageA(listWindow, LVM_GETCOLUMNWIDTH, column, 0));
    int width = spare > kNameColumnWidth ? spare : kNameColumnWidth;
    if (SendMessageA(listWindow, LVM_GETCOLUMNWIDTH, 0, 0) != width)
        SendMessageA(listWindow, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(width, 0));
}

void ResultsList::ShowContextMenuAtFocusedRow() {
    if (!setup.onContextMenu) return;
    int row = static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row < 0)
        row = static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    POINT at{0, 0};
    if (row >= 0) {
        SendMessageA(listWindow, LVM_ENSUREVISIBLE, row, FALSE);
        RECT label{};
        label.left = LVIR_LABEL;
        if (SendMessageA(listWindow, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label)))
            at = POINT{label.left, (label.top + label.bottom) / 2};
    } else {
        RECT header{};
        GetWindowRect(reinterpret_cast<HWND>(SendMessageA(listWindow, LVM_GETHEADER, 0, 0)), &header);
        at.y = header.bottom - header.top;
    }
    ClientToScreen(listWindow, &at);
    setup.onContextMenu(viewMode, at);
}

int ResultsList::GetRowCount() { return static_cast<int>(SendMessageA(listWindow, LVM_GETITEMCOUNT, 0, 0)); }

int ResultsList::GetSelectedCount() { return static_cast<int>(SendMessageA(listWindow, LVM_GETSELECTEDCOUNT, 0, 0)); }

int ResultsList::GetRow(int index, LVITEMA* item) {
    if (item == nullptr || index < 0 || static_cast<size_t>(index) >= rows.size()) return 0;
    item->mask = LVIF_STATE | LVIF_PARAM;
    item->iItem = index;
    item->iSubItem = 0;
    item->stateMask = LVIS_SELECTED;
    item->state = static_cast<UINT>(SendMessageA(listWindow, LVM_GETITEMSTATE, index, LVIS_SELECTED));
    item->lParam = reinterpret_cast<LPARAM>(rows[static_cast<size_t>(index)]);
    return 1;
}

std::vector<int> ResultsList::SelectedRows() {
    std::vector<int> selected;
    const size_t count = static_cast<size_t>(GetSelectedCount());
    if (count == 0) return selected;
    // The list view looks for the next selected row one row at a time.
    auto next = [this](int after) {
        return static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(after), LVNI_SELECTED));
    };
    for (int row = next(-1); row >= 0 && static_cast<size_t>(row) < rows.size() && selected.size() < count;
         row = next(row))
        selected.push_back(row);
    return selected;
}

std::vector<const TallyNode*> ResultsList::ShownTallies(bool selectedOnly) {
    if (!selectedOnly) return std::vector<const TallyNode*>(rows.begin(), rows.end());
    std::vector<const TallyNode*> tallies;
    for (int row : SelectedRows()) tallies.push_back(rows[static_cast<size_t>(row)]);
    return tallies;
}

void ResultsList::SelectAll() {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Row -1 is every row.
    SendMessageA(listWindow, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

void ResultsList::SortOnClick(int column) {
    if (column == sortColumn) {
        sortAscending = sortAscending ? 0 : 1;
    } else {
        sortAscending = 1;
        sortColumn = column;
    }
    SortShownRows();
}

void ResultsList::SortBy(int column, int ascending) {
    sortColumn = column;
    sortAscending = ascending;
    SortShownRows();
}

void ResultsList::UpdateRows(std::vector<TallyNode*> fresh) {
    const RowSelection selection = SaveSelection();
    rows = std::move(fresh);
    AddIconsOfRows();
    if (sortColumn >= 0) {
        // The sort reads the numbers a survey is changing: they hold still meanwhile.
        std::unique_lock<std::recursive_mutex> hold;
        if (setup.holdTallies) hold = setup.holdTallies();
        NameOrder& names = surveyNames.KnowsAll(rows) ? surveyNames : rowNames;
        SortRows(rows, sortColumn, sortAscending, names, comparison);
    }
    // The list stays scrolled where the user left it.
    SendMessageA(listWindow, LVM_SETITEMCOUNT, rows.size(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    RestoreSelection(selection);
    FitNameColumn();
    InvalidateRect(listWindow, nullptr, FALSE);
}

void ResultsList::SortShownRows() {
    const RowSelection selection = SaveSelection();
    NameOrder& names = surveyNames.KnowsAll(rows) ? surveyNames : rowNames;
    SortRows(rows, sortColumn, sortAscending, names, comparison);
    RestoreSelection(selection);
    InvalidateRect(listWindow, nullptr, TRUE);
}

RowSelection ResultsList::SaveSelection() {
    RowSelection saved;
    auto tallyAt = [this](int row) -> const TallyNode* {
        return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : nullptr;
    };
    const int count = GetSelectedCount();
    saved.all = count > 0 && static_cast<size_t>(count) == rows.size();
    if (!saved.all) {
        saved.selectedRows = SelectedRows();
        for (int row : saved.selectedRows) saved.selected.push_back(tallyAt(row));
    }
    saved.focused = tallyAt(
        static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
    saved.mark = tallyAt(static_cast<int>(SendMessageA(listWindow, LVM_GETSELECTIONMARK, 0, 0)));
    return saved;
}

void ResultsList::RestoreSelection(const RowSelection& saved) {
    auto setState = [this](int row, UINT state, UINT mask) {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageA(listWindow, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    };
    int focusedRow = -1;
    int markRow = -1;
    std::vector<int> selectedRows;
    const std::unordered_set<const TallyNode*> selected(saved.selected.begin(), saved.selected.end());
    for (size_t row = 0; row < rows.size(); ++row) {
        const TallyNode* node = rows[row];
        if (node == saved.focused) focusedRow = static_cast<int>(row);
        if (node == saved.mark) markRow = static_cast<int>(row);
        if (!saved.all && selected.count(node) != 0) selectedRows.push_back(static_cast<int>(row));
    }
    if (saved.all) {
        // After a sort every row is still selected; only rows that came back need it.
        if (static_cast<size_t>(GetSelectedCount()) != rows.size()) setState(-1, LVIS_SELECTED, LVIS_SELECTED);
    } else {
        // Row by row: the list view goes through every row for a change of all.
        for (int row : saved.selectedRows)
            if (static_cast<size_t>(row) < rows.size()) setState(row, 0, LVIS_SELECTED);
        for (int row : selectedRows) setState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (focusedRow >= 0) {
        setState(focusedRow, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        const int focused = static_cast<int>(
            SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (focused >= 0) setState(focused, 0, LVIS_FOCUSED);
    }
    SendMessageA(listWindow, LVM_SETSELECTIONMARK, 0, markRow);
}

ShownRows ResultsList::SaveShown() {
    ShownRows shown;
    shown.rows = rows;
    shown.viewMode = viewMode;
    shown.comparison = comparison;
    shown.sortColumn = sortColumn;
    shown.sortAscending = sortAscending;
    shown.selection = SaveSelection();
    shown.topRow = static_cast<int>(SendMessageA(listWindow, LVM_GETTOPINDEX, 0, 0));
    return shown;
}

void ResultsList::ShowAgain(const ShownRows& shown) {
    BeginBulkUpdate();
    Reset(0);
    SetViewMode(shown.viewMode);
    SetComparison(shown.comparison);
    SetColumnTitle(0, shown.viewMode == VIEW_BYTYPE ? ColumnTitle::Type : ColumnTitle::Folder);
    incoming = shown.rows;
    incomingChanged = true;
    EndBulkUpdate();
    sortColumn = shown.sortColumn;
    sortAscending = shown.sortAscending;
    RestoreSelection(shown.selection);
    ScrollTo(shown.topRow);
}

void ResultsList::ScrollTo(int topRow) {
    // The old top row at the top: the page below it first, then the row itself.
    const int count = static_cast<int>(rows.size());
    if (topRow > 0 && topRow < count) {
        const int perPage = static_cast<int>(SendMessageA(listWindow, LVM_GETCOUNTPERPAGE, 0, 0));
        SendMessageA(listWindow, LVM_ENSUREVISIBLE, std::min(count - 1, topRow + std::max(perPage, 1) - 1), FALSE);
        SendMessageA(listWindow, LVM_ENSUREVISIBLE, topRow, FALSE);
    }
}

int ResultsList::FindRow(int start, const wchar_t* text, bool partial, bool wrap) const {
    const int count = static_cast<int>(rows.size());
    if (count == 0) return -1;
    if (start < 0 || start >= count) start = 0;
    const int length = lstrlenW(text);
    char name[PATH_TEXT_SIZE];
    wchar_t wide[PATH_TEXT_SIZE];
    for (int step = 0; step < count; ++step) {
        const int row = start + step;
        if (row >= count && !wrap) break;
        const TallyNode& node = *rows[static_cast<size_t>(row % count)];
        GetNameText(node, name, PATH_TEXT_SIZE);
        CopyAsWide(name, wide, PATH_TEXT_SIZE);
        const int nameLength = lstrlenW(wide);
        if (partial ? nameLength < length : nameLength != length) continue;
        if (CompareStringOrdinal(wide, length, text, length, TRUE) == CSTR_EQUAL) return row % count;
    }
    return -1;
}

/*
 * Shows tallies in a report-style list view window. A row stores no text, only a pointer to its
 * tally; the control asks for texts and icons through OnNotify, and sorting hands the same
 * pointers to CompareRows. So a tally must outlive its row, and Reset must run before tallies are
 * freed. SetComparison adds or removes the Change column and belongs before the rows are inserted,
 * because InsertRow prepares just the cells of the columns present. Bulk updates switch painting
 * off around larger changes and refit the name column at the end.
 */
#include "results/results_list.h"

#include <utility>

#include "engine/tally.h"
#include "engine/wide_text.h"
#include "results/cell_tip.h"
#include "results/list_comparison.h"
#include "results/tally_display.h"

namespace {

// The name column's least width; FitNameColumn gives it whatever the other columns leave over.
constexpr int kNameColumnWidth = 150;
constexpr int kValueColumnWidth = 90;

// The text of one cell of `node`'s row; none for a column beyond the six.
bool CellText(const TallyNode& node, int column, char* text) {
    switch (column) {
    case 0: GetNameText(node, text, PATH_TEXT_SIZE); return true;
    case 1: GetCountText(node, text); return true;
    case 2: GetTotalText(node, text); return true;
    case 3: GetAverageText(node, text); return true;
    case 4: GetShareOfTotalText(node, text); return true;
    case 5: GetShareOfDiskText(node, text); return true;
    default: return false;
    }
}

} // namespace

ResultsList::ResultsList(HINSTANCE instance, HWND parentWindow, ResultsListSetup setup)
    : parentWindow(parentWindow), instance(instance), setup(std::move(setup)) {
    // The parameter `setup` is moved from by now, so the body reads this->setup. `created` drops
    // to 0 when the window or a column cannot be made.
    viewMode = 1;
    created = 1;
    RECT client{};
    GetClientRect(parentWindow, &client);

    CreateImageLists();

    listWindow = CreateWindowExA(0, "SysListView32", "",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_EDITLABELS | LVS_REPORT,
                                 0, 0, client.right, client.bottom, parentWindow,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(this->setup.listId)), instance, nullptr);
    if (listWindow == nullptr) {
        // Nothing holds the image lists yet.
        ImageList_Destroy(largeImages);
        ImageList_Destroy(smallImages);
        largeImages = smallImages = nullptr;
        created = 0;
        return;
    }
    // Cells are asked for in UTF-16, whose 260 units hold any path.
    SendMessageA(listWindow, LVM_SETUNICODEFORMAT, TRUE, 0);
    // Without LVS_SHAREIMAGELISTS the control destroys its attached image lists with itself, so
    // the destructor does not.
    SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages));
    SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages));

    for (int i = 0; i < COLUMN_COUNT; ++i) {
        char title[260] = "";
        if (this->setup.titleText) lstrcpynA(title, this->setup.titleText(InitialColumnTitle(i)).c_str(), sizeof title);
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.cx = i == 0 ? kNameColumnWidth : kValueColumnWidth;
        column.pszText = title;
        column.iSubItem = i;
        if (SendMessageA(listWindow, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column)) == -1) {
            created = 0;
            return;
        }
    }
    cellTip = std::make_unique<CellTip>(listWindow);
}

ResultsList::~ResultsList() = default;

void ResultsList::CreateImageLists() {
    // Full colour, so the shell's icons look as they do in the shell.
    largeImages = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 10, 10);
    smallImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 10, 10);
    HICON defaultFile = LoadIconA(instance, MAKEINTRESOURCEA(setup.defaultIconId));
    // In new lists this gives the default icon index 0 in both. The control uses one index for
    // either list, so an icon must be added to both in the same order.
    AddIcon(defaultFile, 1);
    AddIcon(defaultFile, 0);
}

void ResultsList::Reset(int recreateImageLists) {
    BeginBulkUpdate();
    SendMessageA(listWindow, LVM_DELETEALLITEMS, 0, 0);
    // New lists hold just the default icon, so icon indices handed out earlier no longer apply.
    if (recreateImageLists) {
        HIMAGELIST oldLarge = largeImages;
        HIMAGELIST oldSmall = smallImages;
        CreateImageLists();
        // The new lists are attached before the old ones go, so the list never
        // holds a destroyed list, even for a paint in between.
        SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages));
        SendMessageA(listWindow, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages));
        ImageList_Destroy(oldLarge);
        ImageList_Destroy(oldSmall);
    }
    EndBulkUpdate();
}

int ResultsList::AddIcon(IconHandle icon, int large) {
    // The image list copies the icon's bitmaps, so the caller may destroy it.
    return ImageList_ReplaceIcon(large ? largeImages : smallImages, -1, static_cast<HICON>(icon));
}

void ResultsList::InsertRow(TallyNode* node, int index) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = index;
    item.iSubItem = 0;
    item.state = 0;
    item.stateMask = 0;
    // These marks make the control send LVN_GETDISPINFO when it needs the cell, so a changed tally
    // shows its new text at the next paint.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = reinterpret_cast<LPARAM>(node);
    SendMessageA(listWindow, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // Inserting a row sets its first cell only; each further cell needs its own callback mark.
    // columnCount takes in the Change column when it is shown.
    for (int subItem = 1; subItem < columnCount; ++subItem) {
        LVITEMA cell{};
        cell.iSubItem = subItem;
        cell.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(listWindow, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&cell));
    }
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
    // Taken over even when the column stays, so a second comparison replaces the first without
    // rebuilding the column.
    comparison = shown;
    const bool wanted = shown != nullptr;
    if (wanted == (columnCount > COLUMN_COUNT)) return;
    if (wanted) {
        char title[30] = "";
        if (setup.titleText) lstrcpynA(title, setup.titleText(ColumnTitle::Change).c_str(), sizeof title);
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_RIGHT;
        column.cx = kValueColumnWidth;
        column.pszText = title;
        column.iSubItem = CHANGE_COLUMN;
        // columnCount changes only after the insertion has worked, since it is also the record of
        // whether the column exists.
        if (SendMessageA(listWindow, LVM_INSERTCOLUMNA, CHANGE_COLUMN, reinterpret_cast<LPARAM>(&column)) == -1) return;
        columnCount = COLUMN_COUNT + 1;
    } else {
        SendMessageA(listWindow, LVM_DELETECOLUMN, CHANGE_COLUMN, 0);
        columnCount = COLUMN_COUNT;
    }
    FitNameColumn();
}

void ResultsList::BeginBulkUpdate() {
    // Calls nest: only the outermost pair stops and restarts painting, so a Reset within a larger
    // fill does not repaint halfway.
    if (bulkDepth++ == 0) SendMessageA(listWindow, WM_SETREDRAW, FALSE, 0);
}

void ResultsList::EndBulkUpdate() {
    // An End without a Begin is ignored; otherwise the depth would go below zero.
    if (bulkDepth == 0 || --bulkDepth != 0) return;
    SendMessageA(listWindow, WM_SETREDRAW, TRUE, 0);
    // The rows may have brought or taken away the vertical scroll bar.
    FitNameColumn();
    InvalidateRect(listWindow, nullptr, TRUE);
}

int ResultsList::OnNotify(HWND, UINT, WPARAM controlId, LPARAM notification) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(notification);
    if (controlId != static_cast<WPARAM>(setup.listId) || header == nullptr) return 0;
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        // Asked in UTF-16 (LVM_SETUNICODEFORMAT at creation): the list's 260
        // units hold any path, where its 260 bytes for the A form would cut
        // a long UTF-8 name short.
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(notification)->item;
        const TallyNode* node = reinterpret_cast<const TallyNode*>(item.lParam);
        if (node == nullptr) break;
        if (item.mask & LVIF_IMAGE) item.iImage = node->GetIconIndex();
        char text[PATH_TEXT_SIZE] = "";
        // The icon is answered before this test, as the control may ask for it without the text.
        if (!(item.mask & LVIF_TEXT)) break;
        if (item.iSubItem == CHANGE_COLUMN && comparison != nullptr) {
            comparison->GetChangeText(*node, text);
            CopyAsWide(text, item.pszText, item.cchTextMax);
        } else if (CellText(*node, item.iSubItem, text)) {
            CopyAsWide(text, item.pszText, item.cchTextMax);
        }
        break;
    }
    case LVN_COLUMNCLICK: {
        int column = reinterpret_cast<const NMLISTVIEW*>(notification)->iSubItem;
        // From a list sorted by column 1, clicks on 2, 2 and 3 give 2 ascending, 2 descending, 3
        // ascending.
        if (column == sortColumn) {
            sortAscending = sortAscending ? 0 : 1;
        } else {
            sortAscending = 1;
            sortColumn = column;
        }
        SortRows();
        break;
    }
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
    // Without a status bar `bar` stays zero and the list takes the full height. A client rectangle
    // starts at 0, so its bottom is the bar's height.
    if (status != nullptr) GetClientRect(status, &bar);
    MoveWindow(listWindow, 0, 0, width, height - bar.bottom, TRUE);
    FitNameColumn();
}

void ResultsList::FitNameColumn() {
    RECT client{};
    GetClientRect(listWindow, &client);
    // With 700 to share and 540 taken by the others, the name gets 160; with 630 taken, 70 is too
    // little and it gets 150.
    int spare = client.right;
    for (int column = 1; column < columnCount; ++column)
        spare -= static_cast<int>(SendMessageA(listWindow, LVM_GETCOLUMNWIDTH, column, 0));
    int width = spare > kNameColumnWidth ? spare : kNameColumnWidth;
    if (SendMessageA(listWindow, LVM_GETCOLUMNWIDTH, 0, 0) != width)
        SendMessageA(listWindow, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(width, 0));
}

void ResultsList::ShowContextMenuAtFocusedRow() {
    if (!setup.onContextMenu) return;
    // The focused row comes first, then the first selected one; the menu opens at the left of its
    // label, halfway down. With neither, it opens just below the header.
    int row = static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (row < 0) row = static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    POINT at{0, 0};
    if (row >= 0) {
        SendMessageA(listWindow, LVM_ENSUREVISIBLE, row, FALSE);
        RECT label{};
        // LVM_GETITEMRECT reads from `left` which rectangle is wanted before it overwrites the
        // structure.
        label.left = LVIR_LABEL;
        if (SendMessageA(listWindow, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label)))
            at = POINT{label.left, (label.top + label.bottom) / 2};
    } else {
        RECT header{};
        GetWindowRect(reinterpret_cast<HWND>(SendMessageA(listWindow, LVM_GETHEADER, 0, 0)), &header);
        at.y = header.bottom - header.top;
    }
    // The position so far is in the list's client coordinates; the callback gets the screen's, as
    // with a right click.
    ClientToScreen(listWindow, &at);
    setup.onContextMenu(viewMode, at);
}

int ResultsList::GetRowCount() { return static_cast<int>(SendMessageA(listWindow, LVM_GETITEMCOUNT, 0, 0)); }

int ResultsList::GetSelectedCount() {
    return static_cast<int>(SendMessageA(listWindow, LVM_GETSELECTEDCOUNT, 0, 0));
}

int ResultsList::GetRow(int index, LVITEMA* item) {
    if (item == nullptr) return 0;
    // Only state and lParam are asked for, so no text buffer is needed, and stateMask limits the
    // state to the selected bit. A result of 0 means that the row could not be read.
    item->mask = LVIF_STATE | LVIF_PARAM;
    item->iItem = index;
    item->iSubItem = 0;
    item->stateMask = LVIS_SELECTED;
    return static_cast<int>(SendMessageA(listWindow, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

std::vector<const TallyNode*> ResultsList::ShownTallies(bool selectedOnly) {
    std::vector<const TallyNode*> tallies;
    const int count = GetRowCount();
    // Going by row index gives the tallies in the order shown, after any sorting. The pointers are
    // borrowed; the caller must not free them.
    for (int row = 0; row < count; ++row) {
        LVITEMA item{};
        if (GetRow(row, &item) == 0 || item.lParam == 0) continue;
        if (selectedOnly && (item.state & LVIS_SELECTED) == 0) continue;
        tallies.push_back(reinterpret_cast<const TallyNode*>(item.lParam));
    }
    return tallies;
}

void ResultsList::SelectAll() {
    LVITEMA item{};
    // stateMask names the bits to change, so focus and other states stay.
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Row -1 is every row.
    SendMessageA(listWindow, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

void ResultsList::SortBy(int column, int ascending) {
    sortColumn = column;
    sortAscending = ascending;
    SortRows();
}

void ResultsList::SortRows() {
    // LVM_SORTITEMS passes CompareRows the two rows' lParam values, the tallies, and `this` as the
    // third argument, since a static callback has no object.
    SendMessageA(listWindow, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&ResultsList::CompareRows));
}

int CALLBACK ResultsList::CompareRows(LPARAM value1, LPARAM value2, LPARAM list) {
    const TallyNode* first = reinterpret_cast<const TallyNode*>(value1);
    const TallyNode* second = reinterpret_cast<const TallyNode*>(value2);
    const ResultsList* sorted = reinterpret_cast<const ResultsList*>(list);
    if (first == nullptr || second == nullptr || sorted == nullptr) return 0;
    if (sorted->sortColumn == CHANGE_COLUMN) {
        // After the comparison is taken away, the Change column may still be the sort column; rows
        // then count as equal.
        if (sorted->comparison == nullptr) return 0;
        const int64_t a = sorted->comparison->ChangeOf(*first);
        const int64_t b = sorted->comparison->ChangeOf(*second);
        // Compared, not subtracted: a 64-bit difference could lose its sign when cut to int.
        const int result = a < b ? -1 : (a > b ? 1 : 0);
        return sorted->sortAscending ? result : -result;
    }
    return CompareTo(*first, *second, sorted->sortColumn, sorted->sortAscending);
}

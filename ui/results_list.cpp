#include "ui/results_list.h"

#include <algorithm>
#include <utility>

#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "engine/type_icons.h"
#include "engine/wide_text.h"
#include "results/file_rows.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/row_order.h"
#include "results/tally_display.h"
#include "results/view_mode.h"
#include "ui/cell_tip.h"
#include "ui/window_messages.h"

namespace {

constexpr int kNameColumnWidth = 150;
constexpr int kValueColumnWidth = 90;
constexpr int kShareOfTotalColumn = static_cast<int>(ColumnTitle::ShareOfTotal);
// The list's own subclass (the cell tip has another), whose message
// LM_RUNONLISTTHREAD carries a piece of work from another thread to the list's.
constexpr UINT_PTR kRowsSubclass = 2;

} // namespace

ResultsList::ResultsList(HINSTANCE instance, HWND parentWindow, ResultsListSetup setup)
    : parentWindow(parentWindow), instance(instance), setup(std::move(setup)) {
    created = 1;
    RECT client{};
    GetClientRect(parentWindow, &client);

    CreateImageLists();

    listWindow = CreateWindowExA(0, "SysListView32", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA,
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
    if (message == LM_RUNONLISTTHREAD) {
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
        SendMessageA(listWindow, LM_RUNONLISTTHREAD, 0, reinterpret_cast<LPARAM>(&work));
    }
}

bool ResultsList::InsertColumn(int index, ColumnTitle titleId) {
    char title[260] = "";
    if (setup.titleText) lstrcpynA(title, setup.titleText(titleId).c_str(), sizeof title);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    // The names on the left, the numbers on the right.
    const bool text = index == 0 || titleId == ColumnTitle::Folder || titleId == ColumnTitle::Type;
    column.fmt = text ? LVCFMT_LEFT : LVCFMT_RIGHT;
    column.cx = index == 0                                 ? kNameColumnWidth
                : titleId == ColumnTitle::Folder           ? 2 * kNameColumnWidth
                : text || titleId == ColumnTitle::Modified ? kNameColumnWidth * 4 / 5
                                                           : kValueColumnWidth;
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

void ResultsList::UseFileColumns(bool wanted) {
    if (wanted == fileColumns) return;
    // Column 0 stays (a list view keeps its first column in place); the others are made anew.
    for (int column = columnCount - 1; column >= 1; --column) SendMessageA(listWindow, LVM_DELETECOLUMN, column, 0);
    fileColumns = wanted;
    columnCount = wanted ? FILE_COLUMN_COUNT : COLUMN_COUNT;
    for (int column = 1; column < columnCount; ++column)
        InsertColumn(column, wanted ? shown.TitleOf(column) : InitialColumnTitle(column));
}

void ResultsList::Draw() {
    SendMessageA(listWindow, WM_SETREDRAW, FALSE, 0);
    UseFileColumns(shown.ShowsFiles());
    SetColumnTitle(0, shown.TitleOf(0));
    ShowChangeColumn(shown.Comparison() != nullptr);
    // The icons of the types among the new rows, on the list's own thread.
    AddIconsOfRows();
    // A new set of rows starts with none selected or focused...
    drawingSelection = true;
    SendMessageA(listWindow, LVM_DELETEALLITEMS, 0, 0);
    SendMessageA(listWindow, LVM_SETITEMCOUNT, shown.Size(), 0);
    drawingSelection = false;
    // When the new rows bring the vertical scroll bar, column 0 is narrowed
    // for it while the list does not redraw, so that the list is laid out
    // once, not again after the bar has come (each costs some 15 ms under
    // Wine). Widened before the bar has gone, it would bring a horizontal one.
    RECT client{};
    GetClientRect(listWindow, &client);
    const int width = ClientWidthForRows();
    if (width < client.right) FitNameColumn(width);
    SendMessageA(listWindow, WM_SETREDRAW, TRUE, 0);
    // ... at the top (the list view scrolls only while it redraws), unless
    // the model says otherwise (Back).
    SendMessageA(listWindow, LVM_ENSUREVISIBLE, 0, FALSE);
    DrawSelection({}, shown.place);
    // The rows may have brought or taken away the vertical scroll bar.
    FitNameColumn();
    ShowSortArrow();
    InvalidateRect(listWindow, nullptr, TRUE);
}

void ResultsList::SetUnits(SizeUnits units) {
    shown.SetUnits(units);
    InvalidateRect(listWindow, nullptr, TRUE);
}

void ResultsList::ShowSortArrow() {
    HWND header = reinterpret_cast<HWND>(SendMessageA(listWindow, LVM_GETHEADER, 0, 0));
    if (header == nullptr) return;
    for (int column = 0; column < columnCount; ++column) {
        HDITEMA item{};
        item.mask = HDI_FORMAT;
        if (!SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item))) continue;
        int format = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == shown.SortColumn()) format |= shown.SortAscending() ? HDF_SORTUP : HDF_SORTDOWN;
        if (format == item.fmt) continue;
        item.fmt = format;
        SendMessageA(header, HDM_SETITEMA, column, reinterpret_cast<LPARAM>(&item));
    }
}

int ResultsList::DrawShareBar(NMLVCUSTOMDRAW* draw) {
    const DWORD stage = draw->nmcd.dwDrawStage;
    // Files have no share to draw.
    if (shown.ShowsFiles()) return CDRF_DODEFAULT;
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        return draw->iSubItem == kShareOfTotalColumn ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
    if (stage != (CDDS_ITEMPOSTPAINT | CDDS_SUBITEM) || draw->iSubItem != kShareOfTotalColumn) return CDRF_DODEFAULT;
    const size_t row = static_cast<size_t>(draw->nmcd.dwItemSpec);
    if (row >= shown.Size()) return CDRF_DODEFAULT;
    // A thin bar along the foot of the cell, as long as the share is of the
    // cell's width, under the text and never over it.
    RECT cell{};
    cell.top = kShareOfTotalColumn;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageA(listWindow, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return CDRF_DODEFAULT;
    const double share = std::min(1.0, std::max(0.0, ShareOfTotal(shown.Row(row))));
    const int inner = cell.right - cell.left - 6;
    const int length = static_cast<int>(share * inner);
    if (length <= 0) return CDRF_DODEFAULT;
    RECT bar{cell.left + 3, cell.bottom - 3, cell.left + 3 + length, cell.bottom - 1};
    FillRect(draw->nmcd.hdc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    return CDRF_DODEFAULT;
}

int ResultsList::MinimumWidth() const {
    return kNameColumnWidth + (columnCount - 1) * kValueColumnWidth + GetSystemMetrics(SM_CXVSCROLL) +
           2 * GetSystemMetrics(SM_CXEDGE);
}

void ResultsList::Show(int mode, std::vector<TallyNode*> rows, const ListComparison* comparison) {
    shown.Show(mode, std::move(rows), comparison);
    Draw();
}

void ResultsList::UpdateRows(int mode, std::vector<TallyNode*> rows) {
    if (shown.Mode() != mode || shown.Comparison() != nullptr) {
        // A comparison pairs the rows of a finished survey: it comes back with them.
        shown.Show(mode, {}, nullptr);
        Draw();
    }
    const ShownList::Place place = PlaceNow();
    std::vector<size_t> before;
    if (shown.Size() > 0 && shown.SelectedCount() == shown.Size()) {
        // Every row selected, as one change of all: undone the same way.
        drawingSelection = true;
        SetRowState(-1, 0, LVIS_SELECTED);
        drawingSelection = false;
    } else {
        for (size_t row = 0; row < shown.Size() && before.size() < shown.SelectedCount(); ++row)
            if (shown.IsSelected(row)) before.push_back(row);
    }
    {
        // The sort reads the numbers a survey is changing: they hold still meanwhile.
        std::unique_lock<std::recursive_mutex> hold;
        if (setup.holdTallies) hold = setup.holdTallies();
        shown.Update(std::move(rows));
    }
    AddIconsOfRows();
    // The list stays scrolled where the user left it; its own changes of
    // state are the model's.
    drawingSelection = true;
    SendMessageA(listWindow, LVM_SETITEMCOUNT, shown.Size(), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    drawingSelection = false;
    DrawSelection(before, place);
    FitNameColumn();
    InvalidateRect(listWindow, nullptr, FALSE);
}

void ResultsList::ForgetSurvey() {
    // At once, on the list's thread: the caller frees the tallies next.
    OnListThread([this] {
        shown.Clear();
        // The survey's tallies are about to go, and its icons.
        shown.UseNameOrder(nullptr);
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
        Draw();
    });
}

void ResultsList::AddIconsOfRows() {
    if (setup.icons == nullptr) return;
    int32_t needed = 0;
    for (const TallyNode* node : shown.Rows()) needed = std::max(needed, node->iconNumber + 1);
    for (size_t row = 0; shown.ShowsFiles() && row < shown.Size(); ++row)
        needed = std::max(needed, shown.File(row).iconNumber + 1);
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

int ResultsList::ImageOf(size_t row) const {
    const int32_t picture = shown.PictureOf(row);
    if (picture == kNoPicture) return -1;
    const size_t number = static_cast<size_t>(picture);
    return picture == kDefaultPicture || number >= imageOfIcons.size() ? 0 : imageOfIcons[number];
}

int ResultsList::AddIcon(IconHandle icon, int large) {
    // The image list copies the icon's bitmaps, so the caller may destroy it.
    return ImageList_ReplaceIcon(large ? largeImages : smallImages, -1, static_cast<HICON>(icon));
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

void ResultsList::ShowChangeColumn(bool wanted) {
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

void ResultsList::LearnNameOrder(const Survey& survey) {
    // One group per collection: a view's rows are one collection's.
    std::vector<std::vector<const TallyNode*>> groups;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) groups.push_back(TalliesOf(survey, mode));
    auto learnt = std::make_shared<NameOrder>();
    learnt->Learn(groups);
    OnListThread([this, &learnt] { shown.UseNameOrder(std::move(learnt)); });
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
        if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= shown.Size()) break;
        const size_t row = static_cast<size_t>(item.iItem);
        if (item.mask & LVIF_IMAGE) item.iImage = ImageOf(row);
        if ((item.mask & LVIF_TEXT) && item.iSubItem >= 0 && item.iSubItem < shown.ColumnCount())
            CopyAsWide(shown.CellText(row, item.iSubItem).c_str(), item.pszText, item.cchTextMax);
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
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(notification);
        if (change->uChanged & LVIF_STATE)
            RowsChanged(change->iItem, change->iItem, change->uOldState, change->uNewState);
        break;
    }
    case LVN_ODSTATECHANGED: {
        const NMLVODSTATECHANGE* change = reinterpret_cast<const NMLVODSTATECHANGE*>(notification);
        RowsChanged(change->iFrom, change->iTo, change->uOldState, change->uNewState);
        break;
    }
    case NM_CUSTOMDRAW: return DrawShareBar(reinterpret_cast<NMLVCUSTOMDRAW*>(notification));
    case LVN_COLUMNCLICK: {
        const int column = reinterpret_cast<const NMLISTVIEW*>(notification)->iSubItem;
        SortDrawn([this, column] { shown.SortOnClick(column); });
        break;
    }
    case NM_RCLICK:
        if (setup.onContextMenu) {
            POINT cursor{};
            GetCursorPos(&cursor);
            setup.onContextMenu(shown.Mode(), cursor);
        }
        break;
    case NM_RETURN:
        if (setup.onEnter) setup.onEnter(shown.Mode());
        break;
    case NM_DBLCLK:
        // On a row only: a double click on the empty space below runs nothing.
        if (reinterpret_cast<const NMITEMACTIVATE*>(notification)->iItem >= 0 && setup.onEnter)
            setup.onEnter(shown.Mode());
        break;
    default: break;
    }
    return 0;
}

void ResultsList::RowsChanged(int from, int to, UINT, UINT newState) {
    if (drawingSelection) return;
    if (from < 0) {
        // A change of every row at once: the list view's own word of which
        // rows it holds selected is the surest.
        shown.SelectAll(false);
        const size_t count = static_cast<size_t>(SendMessageA(listWindow, LVM_GETSELECTEDCOUNT, 0, 0));
        if (count == shown.Size()) {
            shown.SelectAll(true);
            return;
        }
        for (int row =
                 static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
             row >= 0 && shown.SelectedCount() < count;
             row = static_cast<int>(SendMessageA(listWindow, LVM_GETNEXTITEM, row, LVNI_SELECTED)))
            shown.Select(static_cast<size_t>(row), true);
        return;
    }
    const bool on = (newState & LVIS_SELECTED) != 0;
    for (int row = from; row <= to; ++row) shown.Select(static_cast<size_t>(row), on);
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
    const bool barShown = (GetWindowLongA(listWindow, GWL_STYLE) & WS_VSCROLL) != 0;
    const size_t perPage = static_cast<size_t>(SendMessageA(listWindow, LVM_GETCOUNTPERPAGE, 0, 0));
    const bool needed = shown.Size() > perPage;
    return client.right + (barShown ? bar : 0) - (needed ? bar : 0);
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
    setup.onContextMenu(shown.Mode(), at);
}

void ResultsList::SelectAll() {
    drawingSelection = true;
    SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED); // row -1 is every row
    drawingSelection = false;
    shown.SelectAll(true);
}

void ResultsList::SetRowState(int row, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageA(listWindow, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ResultsList::SortBy(int column, bool ascending) {
    SortDrawn([this, column, ascending] { shown.SortBy(column, ascending); });
}

void ResultsList::SortDrawn(const std::function<void()>& sort) {
    const ShownList::Place place = PlaceNow();
    std::vector<size_t> before;
    if (shown.SelectedCount() != shown.Size()) {
        for (size_t row = 0; row < shown.Size(); ++row)
            if (shown.IsSelected(row)) before.push_back(row);
    }
    sort();
    DrawSelection(before, place);
    ShowSortArrow();
    InvalidateRect(listWindow, nullptr, TRUE);
}

ShownList::Place ResultsList::PlaceNow() {
    auto tallyAt = [this](LRESULT row) -> const void* {
        return row >= 0 && static_cast<size_t>(row) < shown.Size() ? shown.KeyOf(static_cast<size_t>(row)) : nullptr;
    };
    ShownList::Place place;
    place.focused = tallyAt(SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    place.mark = tallyAt(SendMessageA(listWindow, LVM_GETSELECTIONMARK, 0, 0));
    const LRESULT top = SendMessageA(listWindow, LVM_GETTOPINDEX, 0, 0);
    place.topRow = top > 0 ? static_cast<size_t>(top) : 0;
    return place;
}

void ResultsList::DrawSelection(const std::vector<size_t>& before, const ShownList::Place& place) {
    drawingSelection = true;
    const size_t count = shown.Size();
    if (count > 0 && shown.SelectedCount() == count) {
        // After a sort every row is still selected; only rows that came back need it.
        if (static_cast<size_t>(SendMessageA(listWindow, LVM_GETSELECTEDCOUNT, 0, 0)) != count)
            SetRowState(-1, LVIS_SELECTED, LVIS_SELECTED);
    } else {
        // Row by row: the list view goes through every row for a change of all.
        for (size_t row : before)
            if (row < count) SetRowState(static_cast<int>(row), 0, LVIS_SELECTED);
        for (size_t row = 0; row < count && shown.SelectedCount() > 0; ++row)
            if (shown.IsSelected(row)) SetRowState(static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
    }
    int focusedRow = -1;
    int markRow = -1;
    for (size_t row = 0; row < count && (place.focused != nullptr || place.mark != nullptr); ++row) {
        const void* node = shown.KeyOf(row);
        if (node == place.focused) focusedRow = static_cast<int>(row);
        if (node == place.mark) markRow = static_cast<int>(row);
    }
    if (focusedRow >= 0) {
        SetRowState(focusedRow, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        const int focused = static_cast<int>(
            SendMessageA(listWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (focused >= 0) SetRowState(focused, 0, LVIS_FOCUSED);
    }
    SendMessageA(listWindow, LVM_SETSELECTIONMARK, 0, markRow);
    drawingSelection = false;
}

ShownList ResultsList::SaveShown() {
    ShownList saved = shown;
    saved.place = PlaceNow();
    return saved;
}

void ResultsList::ShowAgain(const ShownList& saved) {
    // Sizes read as they do now, whatever they read in when it was saved.
    const SizeUnits units = shown.Units();
    shown = saved;
    shown.SetUnits(units);
    DrawAtPlace();
}

void ResultsList::DrawAtPlace() {
    const size_t top = shown.place.topRow;
    Draw();
    // The old top row at the top: the page below it first, then the row itself.
    const size_t count = shown.Size();
    if (top > 0 && top < count) {
        const size_t perPage = static_cast<size_t>(
            std::max<LRESULT>(SendMessageA(listWindow, LVM_GETCOUNTPERPAGE, 0, 0), 1));
        SendMessageA(listWindow, LVM_ENSUREVISIBLE, std::min(count - 1, top + perPage - 1), FALSE);
        SendMessageA(listWindow, LVM_ENSUREVISIBLE, top, FALSE);
    }
}

int ResultsList::FindRow(int start, const wchar_t* text, bool partial, bool wrap) const {
    const int count = static_cast<int>(shown.Size());
    if (count == 0) return -1;
    if (start < 0 || start >= count) start = 0;
    const int length = lstrlenW(text);
    wchar_t wide[PATH_TEXT_SIZE];
    for (int step = 0; step < count; ++step) {
        const int row = start + step;
        if (row >= count && !wrap) break;
        CopyAsWide(shown.NameOf(static_cast<size_t>(row % count)).c_str(), wide, PATH_TEXT_SIZE);
        const int nameLength = lstrlenW(wide);
        if (partial ? nameLength < length : nameLength != length) continue;
        if (CompareStringOrdinal(wide, length, text, length, TRUE) == CSTR_EQUAL) return row % count;
    }
    return -1;
}

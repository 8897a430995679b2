/*
 * Keeps the rows of a results list in display order, with their selection, sort and place. The
 * list holds either tallies, in rows, or files: a non-null files selects the latter, and fileOrder
 * then maps each shown row to an index in the shared FileView, which itself never changes. Show
 * and ShowFiles start afresh, while Update and KeepFrom carry the selection over by tally address.
 * The selected flags go by position, so code that reorders or replaces rows must rebuild them and
 * keep selectedCount in step.
 */
#include "results/shown_list.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/tally.h"
#include "results/file_rows.h"
#include "results/list_comparison.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

void ShownList::Show(int viewMode, std::vector<TallyNode*> shown, const ListComparison* shownComparison) {
    mode = viewMode;
    files.reset();
    fileOrder.clear();
    rows = std::move(shown);
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    // A comparison newly shown opens by its Change again.
    if (shownComparison != comparison) comparisonSortChosen = false;
    comparison = shownComparison;
    // Has to come before Sort, which reads one flag for each row.
    selected.assign(rows.size(), 0);
    selectedCount = 0;
    place = Place{};
    // Tallies that are not the survey's may have gone with the old rows,
    // and new ones come at their addresses.
    rowNames.Forget();
    // Periods come newest first, as time runs back, whatever the last sort.
    if (mode == VIEW_BYAGE) {
        // With -1 no column counts as sorted: Update leaves the periods in the order given,
        // KeepFrom takes no sort over from this list, and the first click on a column gets its
        // starting direction instead of a reversal.
        sortColumn = -1;
        sortAscending = true;
        return;
    }
    // Without a comparison each new list goes back to Size, largest first. With one it opens by
    // Change, highest first, until a click picks a column; that column and direction then last
    // while the same comparison is shown.
    if (comparison == nullptr || !comparisonSortChosen) {
        sortColumn = comparison != nullptr ? CHANGE_COLUMN : static_cast<int>(ColumnTitle::Size);
        sortAscending = false;
    }
    Sort();
}

void ShownList::Clear() { Show(mode, {}, comparison); }

void ShownList::ShowFiles(std::shared_ptr<const FileView> shownFiles) {
    Show(VIEW_FILES, {}, nullptr);
    files = std::move(shownFiles);
    if (files == nullptr) return;
    fileOrder.resize(files->rows.size());
    // Starts as the identity, so the files appear in the order the view brings them; nothing is
    // sorted here.
    for (size_t row = 0; row < fileOrder.size(); ++row) fileOrder[row] = row;
    selected.assign(fileOrder.size(), 0);
    // They come largest first, as the Size column sorts them from the largest down.
    sortColumn = FILE_SIZE;
    sortAscending = false;
}

const FileRow& ShownList::File(size_t row) const { return files->rows[fileOrder[row]]; }

// Copies the files in display order: a fileOrder of 2, 0, 1 gives the view's rows 2, 0 and 1. The
// sizes are then put in the list's units on the copy, as the shared view is const.
FileView ShownList::ShownFiles(bool selectedOnly) const {
    FileView view;
    if (files == nullptr) return view;
    view.kind = files->kind;
    view.subject = files->subject;
    for (size_t row = 0; row < fileOrder.size(); ++row)
        if (!selectedOnly || selected[row] != 0) view.rows.push_back(File(row));
    ShowSizesIn(view, units);
    return view;
}

const FileRow* ShownList::FirstSelectedFile() const {
    for (size_t row = 0; row < fileOrder.size() && selectedCount > 0; ++row)
        if (selected[row] != 0) return &File(row);
    return nullptr;
}

// An identity that survives sorting: a tally's address, or that of the FileRow within the shared
// view, where a sort moves only the indexes in fileOrder. It stops being valid once the view or
// the tally goes.
const void* ShownList::KeyOf(size_t row) const {
    if (files != nullptr) return &File(row);
    return rows[row];
}

std::string ShownList::NameOf(size_t row) const { return files != nullptr ? File(row).name : NameText(*rows[row]); }

int ShownList::ColumnCount() const {
    if (files != nullptr) return FILE_COLUMN_COUNT;
    return comparison != nullptr ? COLUMN_COUNT + 1 : COLUMN_COUNT;
}

void ShownList::Update(std::vector<TallyNode*> next) {
    // Taken before the rows are replaced, since the flags say only which positions are selected,
    // not which tallies.
    const std::vector<const TallyNode*> chosen = SelectedTallies();
    rows = std::move(next);
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    // The names learnt stay right: the old rows' tallies are where they were.
    if (sortColumn >= 0) {
        // The survey's order serves only if it already knows these rows as one group. SortRows
        // then has no reason to call Learn on it, which would wipe the shared places and leave
        // just those of this list. Otherwise rowNames learns the rows when they are sorted by
        // name.
        NameOrder& names = surveyNames != nullptr && surveyNames->KnowsAll(rows) ? *surveyNames : rowNames;
        SortRows(rows, sortColumn, sortAscending ? 1 : 0, names, comparison);
    }
    SelectTallies(chosen);
}

void ShownList::KeepFrom(const ShownList& before) {
    if (before.sortColumn >= 0) SortBy(before.sortColumn, before.sortAscending);
    SelectTallies(before.SelectedTallies());
    place = before.place;
    // A place whose rows are gone points nowhere.
    std::unordered_set<const void*> present(rows.begin(), rows.end());
    if (present.count(place.focused) == 0) place.focused = nullptr;
    if (present.count(place.mark) == 0) place.mark = nullptr;
    // topRow is a position, not an address: a list scrolled to row 40 that now has 12 rows goes
    // back to the top.
    if (place.topRow >= rows.size()) place.topRow = 0;
}

// Sizes the flags by the tally rows, so it is not for a list of files. Chosen tallies that are no
// longer among the rows drop out: of three chosen with one gone, selectedCount becomes 2.
void ShownList::SelectTallies(const std::vector<const TallyNode*>& chosen) {
    selected.assign(rows.size(), 0);
    selectedCount = 0;
    if (chosen.empty()) return;
    const std::unordered_set<const TallyNode*> wanted(chosen.begin(), chosen.end());
    for (size_t row = 0; row < rows.size(); ++row) {
        if (wanted.count(rows[row]) == 0) continue;
        selected[row] = 1;
        ++selectedCount;
    }
}

ColumnTitle ShownList::TitleOf(int column) const {
    if (files != nullptr) {
        static const ColumnTitle titles[FILE_COLUMN_COUNT] = {ColumnTitle::Name,   ColumnTitle::Folder,
                                                              ColumnTitle::Type,   ColumnTitle::Size,
                                                              ColumnTitle::OnDisk, ColumnTitle::Modified};
        return column >= 0 && column < FILE_COLUMN_COUNT ? titles[column] : ColumnTitle::Name;
    }
    if (column == 0)
        return mode == VIEW_BYTYPE ? ColumnTitle::Type : mode == VIEW_BYAGE ? ColumnTitle::Period : ColumnTitle::Folder;
    return column == CHANGE_COLUMN ? ColumnTitle::Change : InitialColumnTitle(column);
}

std::string ShownList::CellText(size_t row, int column) const {
    if (files != nullptr) {
        const FileRow& file = File(row);
        if (column == FILE_SIZE) return FormatSize(file.size, units);
        if (column == FILE_ON_DISK) return FormatSize(file.bytesOnDisk, units);
        return column >= 0 && column < FILE_COLUMN_COUNT ? file.texts[column] : "";
    }
    const TallyNode& node = *rows[row];
    switch (column) {
    case 0: return NameText(node);
    case 1: return CountText(node);
    case 2: return TotalText(node, units);
    case 3: return AverageText(node, units);
    case 4: return ShareOfTotalText(node);
    case 5: return ShareOfDiskText(node);
    case ON_DISK_COLUMN: return OnDiskText(node, units);
    case CHANGE_COLUMN: return comparison != nullptr ? comparison->ChangeText(node, units) : "";
    default: return "";
    }
}

bool ShownList::IsGone(size_t row) const {
    return files == nullptr && comparison != nullptr && comparison->IsGone(rows[row]);
}

int32_t ShownList::PictureOf(size_t row) const {
    if (files != nullptr) {
        const int32_t icons = File(row).iconNumber;
        return icons == kNoIcons ? kDefaultPicture : icons;
    }
    // A type whose files are gone has none left to show, and a period is no folder.
    if ((mode == VIEW_BYTYPE && IsGone(row)) || mode == VIEW_BYAGE) return kNoPicture;
    const int32_t icons = rows[row]->iconNumber;
    return icons == kNoIcons ? kDefaultPicture : icons;
}

void ShownList::SortOnClick(int column) {
    // Names from A to Z, numbers from the largest down; a file's name, folder and type are names.
    const bool name = files != nullptr ? column <= FILE_TYPE : column == 0;
    // A list opened by Size, largest first, turns smallest first on the first click on Size,
    // because that column is already the sorted one. A click on another number column starts from
    // the largest, and a second click there reverses it.
    sortAscending = column == sortColumn ? !sortAscending : name;
    sortColumn = column;
    if (comparison != nullptr) comparisonSortChosen = true;
    Sort();
}

void ShownList::SortBy(int column, bool ascending) {
    sortColumn = column;
    sortAscending = ascending;
    Sort();
}

void ShownList::Sort() {
    const size_t count = Size();
    // When every row is selected the flags are all 1 in whatever order, so the set of keys is
    // neither built nor looked up. Otherwise the keys must be gathered before the sort, while
    // flags and rows still match. selectedCount stays as it is, as the same rows remain.
    const bool all = selectedCount == count;
    std::unordered_set<const void*> chosen;
    if (!all) {
        for (size_t row = 0; row < count; ++row)
            if (selected[row]) chosen.insert(KeyOf(row));
    }
    if (files != nullptr) {
        const int column = sortColumn;
        const bool ascending = sortAscending;
        std::stable_sort(fileOrder.begin(), fileOrder.end(), [this, column, ascending](size_t a, size_t b) {
            return CompareFileRows(files->rows[a], files->rows[b], column, ascending) < 0;
        });
    } else {
        NameOrder& names = surveyNames != nullptr && surveyNames->KnowsAll(rows) ? *surveyNames : rowNames;
        SortRows(rows, sortColumn, sortAscending ? 1 : 0, names, comparison);
    }
    // The selection stays with its rows.
    if (!all) {
        for (size_t row = 0; row < count; ++row) selected[row] = chosen.count(KeyOf(row)) != 0 ? 1 : 0;
    }
}

// Sorts nothing by itself; the order is consulted from the next sort on.
void ShownList::UseNameOrder(std::shared_ptr<NameOrder> names) { surveyNames = std::move(names); }

void ShownList::Select(size_t row, bool on) {
    // Leaving early when the flag already has this value keeps selectedCount exact when a row is
    // selected twice.
    if (row >= Size() || (selected[row] != 0) == on) return;
    selected[row] = on ? 1 : 0;
    if (on) ++selectedCount;
    else --selectedCount;
}

void ShownList::SelectAll(bool on) {
    selected.assign(Size(), on ? 1 : 0);
    selectedCount = on ? Size() : 0;
}

// In display order, stopping once selectedCount rows are found. Empty for a list of files, whose
// rows vector is empty.
std::vector<const TallyNode*> ShownList::SelectedTallies() const {
    std::vector<const TallyNode*> tallies;
    tallies.reserve(selectedCount);
    for (size_t row = 0; row < rows.size() && tallies.size() < selectedCount; ++row)
        if (selected[row]) tallies.push_back(rows[row]);
    return tallies;
}

TallyNode* ShownList::FirstSelected() const {
    for (size_t row = 0; row < rows.size() && selectedCount > 0; ++row)
        if (selected[row]) return rows[row];
    return nullptr;
}

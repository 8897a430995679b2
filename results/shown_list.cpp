#include "results/shown_list.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/tally.h"
#include "results/list_comparison.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

void ShownList::Show(int viewMode, std::vector<TallyNode*> shown, const ListComparison* shownComparison) {
    mode = viewMode;
    rows = std::move(shown);
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    // A comparison newly shown opens by its Change again.
    if (shownComparison != comparison) comparisonSortChosen = false;
    comparison = shownComparison;
    selected.assign(rows.size(), 0);
    selectedCount = 0;
    place = Place{};
    // Tallies that are not the survey's may have gone with the old rows,
    // and new ones come at their addresses.
    rowNames.Forget();
    if (comparison == nullptr || !comparisonSortChosen) {
        sortColumn = comparison != nullptr ? CHANGE_COLUMN : static_cast<int>(ColumnTitle::Size);
        sortAscending = false;
    }
    Sort();
}

void ShownList::Clear() { Show(mode, {}, comparison); }

void ShownList::Update(std::vector<TallyNode*> next) {
    const std::vector<const TallyNode*> chosen = SelectedTallies();
    rows = std::move(next);
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    // The names learnt stay right: the old rows' tallies are where they were.
    if (sortColumn >= 0) {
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
    std::unordered_set<const TallyNode*> present(rows.begin(), rows.end());
    if (present.count(place.focused) == 0) place.focused = nullptr;
    if (present.count(place.mark) == 0) place.mark = nullptr;
    if (place.topRow >= rows.size()) place.topRow = 0;
}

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

int ShownList::ColumnCount() const { return comparison != nullptr ? COLUMN_COUNT + 1 : COLUMN_COUNT; }

ColumnTitle ShownList::TitleOf(int column) const {
    if (column == 0) return mode == VIEW_BYTYPE ? ColumnTitle::Type : ColumnTitle::Folder;
    return column == CHANGE_COLUMN ? ColumnTitle::Change : InitialColumnTitle(column);
}

std::string ShownList::CellText(size_t row, int column) const {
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

bool ShownList::IsGone(size_t row) const { return comparison != nullptr && comparison->IsGone(rows[row]); }

int32_t ShownList::PictureOf(size_t row) const {
    // A type whose files are gone has none left to show.
    if (mode == VIEW_BYTYPE && IsGone(row)) return kNoPicture;
    const int32_t icons = rows[row]->iconNumber;
    return icons == kNoIcons ? kDefaultPicture : icons;
}

void ShownList::SortOnClick(int column) {
    // Names from A to Z, numbers from the largest down.
    sortAscending = column == sortColumn ? !sortAscending : column == 0;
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
    const bool all = selectedCount == rows.size();
    std::unordered_set<const TallyNode*> chosen;
    if (!all) {
        for (size_t row = 0; row < rows.size(); ++row)
            if (selected[row]) chosen.insert(rows[row]);
    }
    NameOrder& names = surveyNames != nullptr && surveyNames->KnowsAll(rows) ? *surveyNames : rowNames;
    SortRows(rows, sortColumn, sortAscending ? 1 : 0, names, comparison);
    // The selection stays with its rows.
    if (!all) {
        for (size_t row = 0; row < rows.size(); ++row) selected[row] = chosen.count(rows[row]) != 0 ? 1 : 0;
    }
}

void ShownList::UseNameOrder(std::shared_ptr<NameOrder> names) { surveyNames = std::move(names); }

void ShownList::Select(size_t row, bool on) {
    if (row >= rows.size() || (selected[row] != 0) == on) return;
    selected[row] = on ? 1 : 0;
    if (on) ++selectedCount;
    else --selectedCount;
}

void ShownList::SelectAll(bool on) {
    selected.assign(rows.size(), on ? 1 : 0);
    selectedCount = on ? rows.size() : 0;
}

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

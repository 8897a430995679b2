#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "results/column_titles.h"
#include "results/format.h"
#include "results/row_order.h"

class ListComparison;
class TallyNode;
struct FileRow;
struct FileView;

// What a row shows for a picture, besides its type's icons (a number of the
// survey's TypeIcons, 0 and up): the program's own picture of a file, or none.
constexpr int32_t kDefaultPicture = -1;
constexpr int32_t kNoPicture = -2;

// What the results list shows, as a model that the window's list view
// draws: the rows in their order, the view they are like, the comparison
// whose Change column they show, the sort, the order of their names and the
// selection, row by row. Copied, it is the same list to show again (Back);
// copies share the order of the survey's names. Holds the tallies'
// addresses only: every row goes (Show, Clear) before its tally does. The
// window's thread only.
class ShownList {
public:
    // Shows `rows` in this order, of view `mode` (a ViewMode: the view whose
    // rows they are like, which names the first column), with `comparison`'s
    // Change column (null: none), none selected; a null row is left out.
    // The rows open largest first by Size, or with a comparison by their
    // Change, largest growth first, until the user sorts the comparison by
    // a column of choice; that sort holds until another comparison is shown.
    void Show(int mode, std::vector<TallyNode*> rows, const ListComparison* comparison = nullptr);
    // No rows; the view, comparison and sort stay.
    void Clear();
    // Shows the rows of `files` in their order instead of tallies: view
    // VIEW_FILES, six columns of their own (Name, Folder, Type, Size, On
    // Disk, Modified), no comparison, none selected. Copies share the files.
    void ShowFiles(std::shared_ptr<const FileView> files);
    bool ShowsFiles() const { return files != nullptr; }
    // The files shown, whatever their order (null while tallies are).
    const FileView* Files() const { return files.get(); }
    // The file of a row, in the files' rows.
    const FileRow& File(size_t row) const;
    // The files shown in their order, or the selected ones only, as a view
    // of the same kind and subject.
    FileView ShownFiles(bool selectedOnly) const;
    // The file of the lowest selected row, or null.
    const FileRow* FirstSelectedFile() const;
    // The rows of the same view as they stand now (a survey that runs finds
    // more): `rows` in the sort of the list when it has one, else as given;
    // the selection and the place stay with their tallies, the view and the
    // comparison as they are. Every tally of the old rows must still be
    // there (a survey's tallies stay until it is cleared).
    void Update(std::vector<TallyNode*> rows);
    // After the rows have been shown anew: the sort of `before` applied to
    // them, and its selection and place where their tallies are among them.
    void KeepFrom(const ShownList& before);

    int Mode() const { return mode; }
    const ListComparison* Comparison() const { return comparison; }
    size_t Size() const { return files != nullptr ? fileOrder.size() : rows.size(); }
    // The rows of tallies, top to bottom (none while files are shown).
    const std::vector<TallyNode*>& Rows() const { return rows; }
    TallyNode& Row(size_t row) const { return *rows[row]; }
    // What a row stands for, the same wherever a sort moves it: its tally or its file.
    const void* KeyOf(size_t row) const;
    // The name that typing in the list looks for: the tally's or the file's.
    std::string NameOf(size_t row) const;

    // Seven columns, and the Change column after them with a comparison;
    // six for files.
    int ColumnCount() const;
    // Type or Folder by the view for column 0, then the numbers' and Change.
    ColumnTitle TitleOf(int column) const;
    // The text of a cell as shown: the name whole, the numbers by the
    // display rules, the change; "" for a column beyond the last.
    std::string CellText(size_t row, int column) const;
    // The picture of a row: its type's icons, kDefaultPicture, or
    // kNoPicture for a type that is gone since the saved survey.
    int32_t PictureOf(size_t row) const;
    // Whether a row is of what is gone since the saved survey.
    bool IsGone(size_t row) const;

    // The column of the last sort and its direction.
    int SortColumn() const { return sortColumn; }
    bool SortAscending() const { return sortAscending; }
    // A click on a column's header: the column sorted last turns round,
    // another sorts a name from A to Z and a number largest first. The
    // selection stays with its rows.
    void SortOnClick(int column);
    // Sorts by `column` in this direction, as a click would have, so that
    // the next click on it sorts the other way.
    void SortBy(int column, bool ascending);
    // The order of the survey's names, learnt once after each survey, for
    // the sorts by name of its rows; null forgets it (before the survey's
    // tallies go). Rows it does not cover are learnt as they are sorted.
    void UseNameOrder(std::shared_ptr<NameOrder> names);

    // How sizes read in the cells (View > Sizes in Kb).
    SizeUnits Units() const { return units; }
    void SetUnits(SizeUnits shownUnits) { units = shownUnits; }

    bool IsSelected(size_t row) const { return row < selected.size() && selected[row] != 0; }
    size_t SelectedCount() const { return selectedCount; }
    void Select(size_t row, bool on);
    void SelectAll(bool on);
    // The selected rows' tallies, top to bottom.
    std::vector<const TallyNode*> SelectedTallies() const;
    // The tally of the lowest selected row, or null.
    TallyNode* FirstSelected() const;

    // Where the list stood, as the list view last said: the focused row,
    // the anchor of a Shift selection and the top row scrolled to. Kept
    // with a copy, so that Back shows the list as it was.
    struct Place {
        const void* focused = nullptr; // KeyOf the row
        const void* mark = nullptr;
        size_t topRow = 0;
    };
    Place place;

private:
    void Sort();
    // Selects the rows whose tallies are in `chosen`, and no others.
    void SelectTallies(const std::vector<const TallyNode*>& chosen);

    int mode = 1;
    std::vector<TallyNode*> rows;
    // The files shown instead, and the order of their rows; null for tallies.
    std::shared_ptr<const FileView> files;
    std::vector<size_t> fileOrder;
    std::vector<char> selected; // one per row
    size_t selectedCount = 0;
    const ListComparison* comparison = nullptr;
    int sortColumn = static_cast<int>(ColumnTitle::Size);
    bool sortAscending = false;
    // The user sorted the comparison shown by a column of choice.
    bool comparisonSortChosen = false;
    SizeUnits units = SizeUnits::Automatic;
    // Shared by the copies, and only read: a sort uses it when it knows
    // every row.
    std::shared_ptr<NameOrder> surveyNames;
    // The order of rows that the survey's does not cover (a comparison's
    // gone rows, a drill-down's), learnt when they are sorted by name and
    // forgotten with them.
    NameOrder rowNames;
};

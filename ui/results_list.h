#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "results/results_sink.h"
#include "results/row_order.h"

class CellTip;
class ListComparison;
class Survey;
class TallyNode;
class TypeIcons;

// What the results list needs of the program that shows it: the numbers of
// its resources and the program's answers, so that this layer knows nothing
// of the resource script.
struct ResultsListSetup {
    int listId = 0;        // the list view's child id
    int statusBarId = 0;   // the sibling below the list, whose height it leaves free
    int defaultIconId = 0; // the icon of image 0, from the instance's resources
    // The icons of the types the rows show (TallyNode::iconNumber); may be null.
    const TypeIcons* icons = nullptr;
    // A column's header text (the program's string table).
    std::function<std::string(ColumnTitle)> titleText;
    // The context menu asked for while the list shows view `viewMode`, to
    // open at `screenPoint`: the mouse's for a right click, the focused
    // row's for Shift+F10 and the Menu key.
    std::function<void(int viewMode, POINT screenPoint)> onContextMenu;
    // Enter on the list while it shows view `viewMode`.
    std::function<void(int viewMode)> onEnter;
    // Held while the list reads the tallies of its rows, which a survey
    // may be changing meanwhile; may be empty.
    std::function<std::unique_lock<std::recursive_mutex>()> holdTallies;
};

// Which rows are selected, focused and the anchor of a Shift selection, by
// their tallies, so that they can be chosen again after the rows have moved
// or come back.
struct RowSelection {
    std::vector<const TallyNode*> selected;
    std::vector<int> selectedRows; // where they stood when saved
    bool all = false;              // every row was selected
    const TallyNode* focused = nullptr;
    const TallyNode* mark = nullptr;
};

// What the list shows, kept to show it again as it was: the rows in their
// order, the view they are of, the comparison whose column they show, the
// sort, the selection and the top row scrolled to. Holds the tallies'
// addresses only: they must still be alive when shown again.
struct ShownRows {
    std::vector<TallyNode*> rows;
    int viewMode = 1;
    const ListComparison* comparison = nullptr;
    int sortColumn = -1;
    int sortAscending = 1;
    RowSelection selection;
    int topRow = 0;
};

// The report-style list view of the main window: one row per tally of the
// current view, every cell by callback. The list view holds no rows of its
// own (LVS_OWNERDATA): it knows how many there are and asks for the cells it
// paints, row by row, from `rows`, so a fill or a sort of any size costs the
// list view the same. Owns its two image lists (the list view releases the
// attached ones when it goes), which take the types' icons whenever rows
// are shown, and the sort state.
// Reset and the bulk brackets may be called from a survey's worker thread;
// `rows` is changed and read only on the list's thread, the other threads'
// changes being sent there. The rest runs on the main window's thread.
class ResultsList final : public ResultsSink {
public:
    ResultsList(HINSTANCE instance, HWND parentWindow, ResultsListSetup setup);
    ~ResultsList();

    // Empties the list; with `recreateImageLists`, the image lists start
    // again from the default picture, before a new survey's icons come.
    void Reset(int recreateImageLists) override;
    // Inserts a row for `node` at `index` (at the end when beyond it); a
    // null node makes no row. In a bulk update the list shows the rows at its end.
    void InsertRow(TallyNode* node, int index) override;
    void SetColumnTitle(int column, ColumnTitle title) override;
    void SetViewMode(int mode) override;
    // Shows the Change column after the six while there is a comparison.
    void SetComparison(const ListComparison* comparison) override;
    void BeginBulkUpdate() override;
    void EndBulkUpdate() override;

    // Learns the name order of every tally of `survey`, on the calling
    // thread, for the sorts by name of its rows; the survey's tallies must
    // not change meanwhile.
    void LearnNameOrder(const Survey& survey);

    int OnNotify(HWND window, UINT message, WPARAM controlId, LPARAM notification);
    // Column 0 takes the width the other columns leave (at least 150 pixels).
    void Resize(int width, int height);
    // Asks for the context menu at the focused row, else at the first
    // selected one, else at the top of the list: Shift+F10 and the Menu key.
    void ShowContextMenuAtFocusedRow();
    int GetRowCount();
    int GetSelectedCount();
    // Fills `item` with row `index`'s state (LVIS_SELECTED) and its tally as
    // the item value; 0 when `item` is null or the row does not exist.
    int GetRow(int index, LVITEMA* item);
    // The tallies of the rows in the order shown, or of the selected rows
    // only: where Copy and Save As take their rows from.
    std::vector<const TallyNode*> ShownTallies(bool selectedOnly);
    void SelectAll();
    // The tallies of the rows, top to bottom, as shown.
    const std::vector<TallyNode*>& Rows() const { return rows; }

    // Sorts the rows by `column` in this direction, as a click would have,
    // so that the next click on it sorts the other way. The selection stays
    // with its tallies.
    void SortBy(int column, int ascending);
    // The rows of a survey as it goes on: `fresh` in the sort of the list
    // (as given when it has none), the selection and focus with their
    // tallies, the list scrolled where it was. The list's thread; the
    // tallies are held (setup.holdTallies) while it reads them.
    void UpdateRows(std::vector<TallyNode*> fresh);
    const ListComparison* Comparison() const { return comparison; }
    RowSelection SaveSelection();
    // Selects the saved tallies that are among the rows, and no others.
    void RestoreSelection(const RowSelection& saved);
    // What the list shows now, and the same shown again: its rows, their
    // view's first header, the comparison's column, the sort state, the
    // selection and the scroll position. The main window's thread.
    ShownRows SaveShown();
    void ShowAgain(const ShownRows& shown);
    // Scrolls so that row `topRow` is at the top, as far as the rows allow.
    void ScrollTo(int topRow);

    HWND listWindow = nullptr;
    HWND parentWindow = nullptr;
    HINSTANCE instance = nullptr;
    int viewMode = 1;
    int created = 0;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST largeImages = nullptr;
    // The column of the last sort (-1: none yet) and its direction; kept
    // while the rows change, so a click goes on from the last one.
    int sortColumn = -1;
    int sortAscending = 1;

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    // A header click on `column`: the same column again turns the direction
    // round, another sorts ascending.
    void SortOnClick(int column);
    void SortShownRows();
    // Runs `work` on the list's thread, at once when called there.
    void OnListThread(const std::function<void()>& work);
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows();
    void CreateImageLists();
    // Adds to the image lists the pairs of `setup.icons` that the rows show
    // and the lists do not hold yet.
    void AddIconsOfRows();
    // The image of a row of `node`: its type's icons, the default picture
    // (0), or none (-1) for a type that is gone since a saved survey or whose
    // icons the lists refused.
    int ImageOf(const TallyNode& node) const;
    // Appends `icon` to the large (non-zero) or small list; the new index, or -1.
    int AddIcon(IconHandle icon, int large);
    // Column `index` with its title, its alignment and its first width;
    // false when the list view refused it.
    bool InsertColumn(int index, ColumnTitle titleId);
    void FitNameColumn();
    void FitNameColumn(int clientWidth);
    // The list's client width once the vertical scroll bar is there or not
    // as its rows need.
    int ClientWidthForRows();
    // The row below `start` (wrapping round when `wrap`) whose name begins
    // with `text`, or is it when not `partial`; -1 when none.
    int FindRow(int start, const wchar_t* text, bool partial, bool wrap) const;

    ResultsListSetup setup;
    std::vector<TallyNode*> rows;     // the rows shown, top to bottom; the list's thread
    std::vector<TallyNode*> incoming; // the rows a bulk update is making; the updating thread
    bool incomingChanged = false;
    // The name order of the survey's tallies, learnt after each survey, and
    // that of rows it does not cover (a comparison's gone rows), learnt
    // when sorted and forgotten with the rows. The list's thread.
    NameOrder surveyNames;
    NameOrder rowNames;
    const ListComparison* comparison = nullptr;
    // The image of each number of `setup.icons` added so far, -1 for a refused pair.
    std::vector<int> imageOfIcons;
    int columnCount = COLUMN_COUNT; // with the Change column, one more
    int bulkDepth = 0;              // nested bulk updates; redrawing resumes at the outermost end
    std::unique_ptr<CellTip> cellTip;
};

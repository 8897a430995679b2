#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/results_sink.h"

class CellTip;
class ListComparison;
class TallyNode;

// What the results list needs of the program that shows it: the numbers of
// its resources and the program's answers, so that this layer knows nothing
// of the resource script.
struct ResultsListSetup {
    int listId = 0;        // the list view's child id
    int statusBarId = 0;   // the sibling below the list, whose height it leaves free
    int defaultIconId = 0; // the icon of image 0, from the instance's resources
    // A column's header text (the program's string table).
    std::function<std::string(ColumnTitle)> titleText;
    // The context menu asked for while the list shows view `viewMode`, to
    // open at `screenPoint`: the mouse's for a right click, the focused
    // row's for Shift+F10 and the Menu key.
    std::function<void(int viewMode, POINT screenPoint)> onContextMenu;
    // Enter on the list while it shows view `viewMode`.
    std::function<void(int viewMode)> onEnter;
};

// The report-style list view of the main window: one row per tally of the
// current view, every cell by callback. Owns its two image lists (the list
// view releases the attached ones when it goes) and the sort state.
// Reset and the bulk brackets may be called from a survey's worker thread;
// every list-view operation is then a message the main window's thread
// carries out. The rest runs on the main window's thread.
class ResultsList final : public ResultsSink {
public:
    ResultsList(HINSTANCE instance, HWND parentWindow, ResultsListSetup setup);
    ~ResultsList();

    void Reset(int recreateImageLists) override;
    int AddIcon(IconHandle icon, int large) override;
    void InsertRow(TallyNode* node, int index) override;
    void SetColumnTitle(int column, ColumnTitle title) override;
    void SetViewMode(int mode) override;
    // Shows the Change column after the six while there is a comparison.
    void SetComparison(const ListComparison* comparison) override;
    void BeginBulkUpdate() override;
    void EndBulkUpdate() override;

    int OnNotify(HWND window, UINT message, WPARAM controlId, LPARAM notification);
    // Column 0 takes the width the other columns leave (at least 150 pixels).
    void Resize(int width, int height);
    // Asks for the context menu at the focused row, else at the first
    // selected one, else at the top of the list: Shift+F10 and the Menu key.
    void ShowContextMenuAtFocusedRow();
    int GetRowCount();
    int GetSelectedCount();
    // Fills `item` with row `index`'s state (LVIS_SELECTED) and item value;
    // 0 when `item` is null or the row does not exist.
    int GetRow(int index, LVITEMA* item);
    // The tallies of the rows in the order shown, or of the selected rows
    // only: where Copy and Save As take their rows from.
    std::vector<const TallyNode*> ShownTallies(bool selectedOnly);
    void SelectAll();
    // Sorts the rows by `column` in this direction, as a click would have,
    // so that the next click on it sorts the other way.
    void SortBy(int column, int ascending);
    const ListComparison* Comparison() const { return comparison; }

    // The sort's callback; `list` is the ResultsList whose order it follows.
    static int CALLBACK CompareRows(LPARAM value1, LPARAM value2, LPARAM list);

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
    void CreateImageLists();
    void FitNameColumn();
    void SortRows();

    ResultsListSetup setup;
    const ListComparison* comparison = nullptr;
    int columnCount = COLUMN_COUNT; // with the Change column, one more
    int bulkDepth = 0; // nested bulk updates; redrawing resumes at the outermost end
    std::unique_ptr<CellTip> cellTip;
};

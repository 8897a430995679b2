#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "results/column_titles.h"
#include "results/shown_list.h"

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
    // Enter, or a double click on a row, while the list shows view `viewMode`.
    std::function<void(int viewMode)> onEnter;
    // Held while the list reads the tallies of its rows (cells, sorts,
    // type-ahead), which a survey may be adding to meanwhile; may be empty.
    std::function<std::unique_lock<std::recursive_mutex>()> holdTallies;
};

// The report-style list view of the main window, which draws a ShownList:
// one row per row of the model, every cell by callback. The list view holds
// no rows of its own (LVS_OWNERDATA): it knows how many there are and asks
// for the cells it paints, so a fill or a sort of any size costs the list
// view the same. Clicks and keys that change the selection or the sort are
// told to the model, which is what the program reads. Owns its two image
// lists (the list view releases the attached ones when it goes), which take
// the types' icons whenever rows are shown.
// ForgetSurvey and LearnNameOrder may be called from a survey's worker
// thread, whose changes are sent to the list's thread; the rest runs on the
// main window's thread.
class ResultsList final {
public:
    ResultsList(HINSTANCE instance, HWND parentWindow, ResultsListSetup setup);
    ~ResultsList();

    // What the list shows. After a change of its rows (Show, Clear), Draw.
    ShownList& Model() { return shown; }
    const ShownList& Model() const { return shown; }
    // Shows the model's rows anew: the first header of its view, the
    // Change column while it has a comparison, none selected or focused,
    // at the top, with one repaint.
    void Draw();
    // Shows `rows` of view `mode` (ShownList::Show) and draws them.
    void Show(int mode, std::vector<TallyNode*> rows, const ListComparison* comparison = nullptr);
    // The rows of view `mode` of a survey that runs, as they stand: in the
    // list's sort, the selection and the focus with their tallies, scrolled
    // where the user left it (ShownList::Update). Rows of another view, or
    // a list that shows a comparison, start again from the top without one.
    void UpdateRows(int mode, std::vector<TallyNode*> rows);
    // Draw, and then the model's top row (its place) at the top.
    void DrawAtPlace();
    // Before a new survey frees the tallies: no rows, no name order, and
    // the image lists start again from the default picture. Any thread.
    void ForgetSurvey();
    // Learns the name order of every tally of `survey`, on the calling
    // thread, for the sorts by name of its rows; the survey's tallies must
    // not change meanwhile.
    void LearnNameOrder(const Survey& survey);

    int OnNotify(HWND window, UINT message, WPARAM controlId, LPARAM notification);
    // Column 0 takes the width the other columns leave (at least 150 pixels).
    void Resize(int width, int height);
    // The narrowest the list can be with every column in sight and a
    // vertical scroll bar.
    int MinimumWidth() const;
    // How the cells show sizes (View > Sizes in Kb), redrawn.
    void SetUnits(SizeUnits units);
    // Asks for the context menu at the focused row, else at the first
    // selected one, else at the top of the list: Shift+F10 and the Menu key.
    void ShowContextMenuAtFocusedRow();
    void SelectAll();

    // Sorts the rows by `column` in this direction, as a click would have,
    // so that the next click on it sorts the other way. The selection and
    // the focus stay with their tallies.
    void SortBy(int column, bool ascending);
    // A copy of the model with where the list stands (the focused row, the
    // anchor of a Shift selection, the top row), and the same shown again.
    ShownList SaveShown();
    void ShowAgain(const ShownList& saved);

    HWND listWindow = nullptr;
    HWND parentWindow = nullptr;
    HINSTANCE instance = nullptr;
    int created = 0;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST largeImages = nullptr;

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    // The header's arrow on the sorted column, up for ascending.
    void ShowSortArrow();
    // The % Total cell's bar of its share, drawn after its text.
    int DrawShareBar(NMLVCUSTOMDRAW* draw);
    // Runs `work` on the list's thread, at once when called there.
    void OnListThread(const std::function<void()>& work);
    // A sort of the model, drawn: the rows that move keep their selection,
    // the focus and the anchor their tallies.
    void SortDrawn(const std::function<void()>& sort);
    // What the list view says of the focus, the anchor and the top row.
    ShownList::Place PlaceNow();
    // The model's selection and `place` on the list view's rows; `before`
    // holds the rows the list view had selected.
    void DrawSelection(const std::vector<size_t>& before, const ShownList::Place& place);
    // The list view's word that rows changed state: the model follows.
    void RowsChanged(int from, int to, UINT oldState, UINT newState);
    void SetRowState(int row, UINT state, UINT mask);
    void CreateImageLists();
    // Adds to the image lists the pairs of `setup.icons` that the rows show
    // and the lists do not hold yet.
    void AddIconsOfRows();
    // The image of a row: its type's icons, the default picture (0), or
    // none (-1) for a type that is gone since a saved survey or whose icons
    // the lists refused.
    int ImageOf(size_t row) const;
    // Appends `icon` to the large (non-zero) or small list; the new index, or -1.
    int AddIcon(IconHandle icon, int large);
    // Column `index` with its title, its alignment and its first width;
    // false when the list view refused it.
    bool InsertColumn(int index, ColumnTitle titleId);
    void SetColumnTitle(int column, ColumnTitle title);
    // The Change column while the model has a comparison.
    void ShowChangeColumn(bool wanted);
    // The six columns of files, or the columns of tallies, in place of the others.
    void UseFileColumns(bool wanted);
    void FitNameColumn();
    void FitNameColumn(int clientWidth);
    // The list's client width once the vertical scroll bar is there or not
    // as its rows need.
    int ClientWidthForRows();
    // The row below `start` (wrapping round when `wrap`) whose name begins
    // with `text`, or is it when not `partial`; -1 when none.
    int FindRow(int start, const wchar_t* text, bool partial, bool wrap) const;

    ResultsListSetup setup;
    ShownList shown; // the list's thread
    // The list view's own changes of state are not the user's: the model
    // made them.
    bool drawingSelection = false;
    // The image of each number of `setup.icons` added so far, -1 for a refused pair.
    std::vector<int> imageOfIcons;
    int columnCount = COLUMN_COUNT; // with the Change column, one more; FILE_COLUMN_COUNT for files
    bool fileColumns = false;
    std::unique_ptr<CellTip> cellTip;
};

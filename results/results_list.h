#pragma once
#include <windows.h>
#include <commctrl.h>

#include "engine/survey_sinks.h"

class TallyNode;

// Process-wide sort state of the results list (main window's thread only).
extern int SortColumn;
extern int SortAscending;

// The report-style list view of the main window (id IDC_RESULTS): one row per
// tally of the current view, every cell by callback. Owns its two image lists
// (the list view releases the attached ones when it goes).
// Reset and the bulk brackets may be called from a survey's worker thread;
// every list-view operation is then a message the main window's thread
// carries out. The rest runs on the main window's thread.
class ResultsList final : public ResultsSink {
public:
    ResultsList(HINSTANCE instance, HWND parentWindow);
    ~ResultsList() = default;

    void Reset(int recreateImageLists) override;
    int AddIcon(IconHandle icon, int large) override;
    void InsertRow(TallyNode* node, int index) override;
    void SetColumnTitle(int column, int stringId) override;
    void SetViewMode(int mode) override;
    void BeginBulkUpdate() override;
    void EndBulkUpdate() override;

    int OnNotify(HWND window, UINT message, WPARAM controlId, LPARAM notification);
    void Resize(int width, int height);
    int GetRowCount();
    int GetSelectedCount();
    // Fills `item` with row `index`'s state (LVIS_SELECTED) and item value;
    // 0 when `item` is null or the row does not exist.
    int GetRow(int index, LVITEMA* item);

    static int CALLBACK CompareRows(LPARAM value1, LPARAM value2, LPARAM column);

    HWND listWindow = nullptr;
    HWND parentWindow = nullptr;
    HINSTANCE instance = nullptr;
    int viewMode = 1;
    int created = 0;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST largeImages = nullptr;

private:
    void CreateImageLists();
    void ShowContextMenu();

    int bulkDepth = 0; // nested bulk updates; redrawing resumes at the outermost end
};

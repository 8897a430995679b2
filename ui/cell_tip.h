#pragma once
#include <windows.h>

// Shows the whole text of a report-style list view's cell that its column
// cuts short, in a tip laid over the cell while the mouse rests on it (this
// platform's list view shows no label tips of its own). Cells are read back
// through the list view, in UTF-16, so it works for any way the rows are
// filled and for names in any script.
// Made, used and deleted on the list's thread; the list must outlive it.
class CellTip {
public:
    explicit CellTip(HWND list);
    ~CellTip();
    CellTip(const CellTip&) = delete;
    CellTip& operator=(const CellTip&) = delete;

    HWND TipWindow() const { return tip; }

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    void Follow(POINT at);
    void Forget();
    void SetTool(const wchar_t* text);
    bool PlaceOverCell();

    HWND list;
    HWND tip = nullptr;
    int row = -1; // the cell under the mouse, -1 when none
    int column = -1;
    RECT cell{}; // that cell, in the list's client coordinates
};

#pragma once
#include <windows.h>

#include <string>

// The context-menu commands on the lowest selected row of the results list;
// each runs on the main window's thread and says "Please select an item first"
// when no row is selected.
void OpenSelectedFolder(HWND mainWindow);
void StartFromSelectedFolder(HWND mainWindow);
void FindSelectedType(HWND mainWindow);

// The context menu of the results list in view `viewMode`: the Types popup
// for the type view, the Folders popup for the folder views, at the cursor;
// its command reaches the main window as WM_COMMAND.
void ShowItemMenu(HWND mainWindow, int viewMode);

// Find waits for its search window without holding the main window's thread:
// when the window is not there at once, a timer (TIMER_FINDWAIT) looks again
// until it is or 15 s have passed.
struct FindWindowWait {
    bool waiting = false;
    std::string patterns; // what the name field is to hold
    DWORD start = 0;      // tick count of the launch
};
void OnFindWaitTimer(HWND mainWindow);

#pragma once
#include <windows.h>

#include <string>

class TallyNode;

// The tally of the lowest selected row of the results list, or null after
// telling the user that nothing is selected (or that the row is of what is
// gone since a saved survey, with nothing to open or search).
TallyNode* SelectedNode(HWND mainWindow);

// The context-menu commands on the lowest selected row of the results list;
// each runs on the main window's thread and says "Please select an item first"
// when no row is selected. Find looks in the surveyed folder, or inside Show
// Types in the folder whose types the list shows.
void OpenSelectedFolder(HWND mainWindow);
void StartFromSelectedFolder(HWND mainWindow);
void FindSelectedType(HWND mainWindow);

// The context menu of the results list in view `viewMode`: the Types popup
// for the type view, the Folders popup for the folder views, at `at` (screen
// coordinates); its command reaches the main window as WM_COMMAND.
void ShowItemMenu(HWND mainWindow, int viewMode, POINT at);

// What Enter or a double click on a row does: the first command of the
// view's menu, Show Folders for a type, Show Types for a folder, posted to
// the main window; nothing while those are not offered.
void RunFirstItemCommand(HWND mainWindow, int viewMode);

// Puts `patterns` in the name field of the search window ("Find: All
// Files") once it shows. When it is not there yet, a timer of the main
// window (TIMER_FINDWAIT) looks again until it is or 15 s have passed, so
// that the main window goes on meanwhile; a later call replaces the wait.
void PresetFindWindowWhenShown(HWND mainWindow, const char* patterns);

// The wait, kept in the main window's state, and its timer's step.
struct FindWindowWait {
    bool waiting = false;
    std::string patterns; // what the name field is to hold
    DWORD start = 0;      // tick count of the launch
};
void OnFindWaitTimer(HWND mainWindow);

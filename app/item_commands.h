#pragma once
#include <windows.h>

class MainController;

// The context-menu commands on the lowest selected row of the results list;
// each runs on the main window's thread and says "Please select an item first"
// when no row is selected. Find looks in the surveyed folder, or inside Show
// Types in the folder whose types the list shows.
void OpenSelectedFolder(MainController& main);
void StartFromSelectedFolder(MainController& main);
void FindSelectedType(MainController& main);

// The context menu of the results list in view `viewMode`: the Types popup
// for the type view, the Folders popup for the folder views, at `at` (screen
// coordinates); its command reaches the main window as WM_COMMAND.
void ShowItemMenu(MainController& main, int viewMode, POINT at);

// What Enter or a double click on a row does: the first command of the
// view's menu, Show Folders for a type, Show Types for a folder, posted to
// the main window; nothing while those are not offered.
void RunFirstItemCommand(MainController& main, int viewMode);

// Puts `patterns` in the name field of the search window ("Find: All
// Files") once it shows. When it is not there yet, a timer of the main
// window (TIMER_FINDWAIT) looks again until it is or 15 s have passed, so
// that the main window goes on meanwhile; a later call replaces the wait.
void PresetFindWindowWhenShown(MainController& main, const char* patterns);

// The timer's step of that wait (MainController::FindWait).
void OnFindWaitTimer(MainController& main);

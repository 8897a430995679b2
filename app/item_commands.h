#pragma once
#include <windows.h>

// The context-menu commands on the lowest selected row of the results list;
// each runs on the main window's thread and says "Please select an item first"
// when no row is selected.
void OpenSelectedFolder(HWND mainWindow);
void StartFromSelectedFolder(HWND mainWindow);
void FindSelectedType(HWND mainWindow);

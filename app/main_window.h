#pragma once
#include <windows.h>

class ResultsList;
class StatusBar;
class Survey;

// Byte offsets of the main window's 14 extra bytes.
enum MainWindowSlot {
    SLOT_RESULTS = 0,   // ResultsList*
    SLOT_SURVEY = 4,    // Survey*, may be null
    SLOT_VIEWMODE = 8,  // 16-bit ViewMode
    SLOT_STATUSBAR = 10 // StatusBar*, may be null
};
constexpr int MAIN_WINDOW_EXTRA_BYTES = 14;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

ResultsList* MainResults(HWND mainWindow);
Survey* MainSurvey(HWND mainWindow);
StatusBar* MainStatusBar(HWND mainWindow);
int MainViewMode(HWND mainWindow);

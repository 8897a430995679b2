#pragma once
#include <windows.h>

class Platform;
class ResultsList;
class StatusBar;
class Survey;

// The platform the survey of a main window made from now on walks with; null
// means DefaultPlatform(). Tests put a wrapper here to hold a walk still.
extern Platform* MainWindowPlatform;

// Byte offsets of the main window's 14 extra bytes.
enum MainWindowSlot {
    SLOT_RESULTS = 0,   // ResultsList*
    SLOT_SURVEY = 4,    // Survey*, may be null
    SLOT_VIEWMODE = 8,  // 16-bit ViewMode
    SLOT_STATUSBAR = 10 // StatusBar*, may be null
};
constexpr int MAIN_WINDOW_EXTRA_BYTES = 14;

// The procedure of "PlinkardMainWindow"; the main window's thread only.
// A close while a worker survey runs is deferred until that worker has
// posted UM_SURVEYDONE; UM_FILLRESULTS (wParam: the view) fills the list.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The objects and view in the main window's storage; any thread may read
// them. The objects belong to the window; each may be null.
ResultsList* MainResults(HWND mainWindow);
Survey* MainSurvey(HWND mainWindow);
StatusBar* MainStatusBar(HWND mainWindow);
int MainViewMode(HWND mainWindow);

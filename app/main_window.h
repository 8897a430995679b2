#pragma once
#include <windows.h>

class Platform;
class ResultsList;
class StatusBar;
class Survey;
struct MainWindowState;

// The platform the survey of a main window made from now on walks with; null
// means DefaultPlatform(). Tests put a wrapper here to hold a walk still.
extern Platform* MainWindowPlatform;

// Byte offsets of the main window's extra bytes: four pointer-sized slots
// (written with SetWindowLongPtr, so they hold a pointer of any width) and
// the view as a 16-bit word after them.
enum MainWindowSlot {
    SLOT_RESULTS = 0,                                 // ResultsList*
    SLOT_SURVEY = static_cast<int>(sizeof(LONG_PTR)), // Survey*, may be null
    SLOT_STATUSBAR = 2 * SLOT_SURVEY,                 // StatusBar*, may be null
    SLOT_STATE = 3 * SLOT_SURVEY,                     // MainWindowState*
    SLOT_VIEWMODE = 4 * SLOT_SURVEY,                  // 16-bit ViewMode
};
constexpr int MAIN_WINDOW_EXTRA_BYTES = SLOT_VIEWMODE + static_cast<int>(sizeof(WORD));

// The timers of the main window.
enum MainWindowTimer : UINT_PTR {
    TIMER_CLOSE = 1,    // a deferred close looks again whether the workers are done
    TIMER_FINDWAIT = 2, // Find looks again for the search window to preset
    TIMER_LIVE = 3,     // a survey that runs shows its rows and totals as they stand
};

constexpr char MAIN_WINDOW_CLASS[] = "PlinkardMainWindow";

// The procedure of MAIN_WINDOW_CLASS; the main window's thread only.
// A close while a worker survey runs is deferred until that worker is done;
// UM_SURVEYENDED (wParam: the SurveyOutcome, lParam: the view) shows how a
// survey ended: the filled list, or "Search cancelled or failed to complete".
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The objects, state and view in the main window's storage; any thread may
// read them. The objects belong to the window; each may be null.
ResultsList* MainResults(HWND mainWindow);
Survey* MainSurvey(HWND mainWindow);
StatusBar* MainStatusBar(HWND mainWindow);
MainWindowState* MainState(HWND mainWindow);
int MainViewMode(HWND mainWindow);

// What the main window shows when a survey has ended: the list filled in
// view `mode` when it completed, else a message box (a root too long to
// survey is said to be so); nothing when the window is closing. The main
// window's thread.
void ShowSurveyOutcome(HWND mainWindow, int outcome, int mode);

// Gives the list the keys, unless the user is in another window meanwhile.
// The main window's thread.
void FocusListIfActive(HWND mainWindow);

// Fills the list again in the current view, with the comparison when there
// is one, and gives it the keys. The main window's thread.
void RefillResults(HWND mainWindow);

// Esc in the main window while a survey runs: a cancel, as the progress
// dialog's. True when it was one. The main window's thread.
bool CancelSurveyOnEscape(HWND mainWindow, const MSG& msg);

// How often a survey that runs shows its rows and totals, in milliseconds:
// at most this often, and less often where a refresh takes more than a
// tenth of that time, down to the longest interval.
constexpr UINT LIVE_REFRESH_MS = 300;
constexpr UINT LIVE_REFRESH_LONGEST_MS = 2000;

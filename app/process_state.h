#pragma once
#include <windows.h>

#include <atomic>

class Survey;

// Process-wide values of the application. Each is one word; those written on
// a survey thread and read on the main window's thread are atomic.
extern HINSTANCE AppInstance;                     // set at start-up
extern HWND MainWindowHandle;                     // set by CreateMainWindow
extern std::atomic<HWND> ProgressDialogHandle;    // offered to IsDialogMessage by the loop
extern std::atomic<int> SurveyBusy;               // grays File and View while set
extern int HelpUsed;                              // help was asked for at least once
extern Survey* ProgressSurvey;                    // whose cancel flag the dialog sets

// Worker-thread surveys started by the main window that have not yet posted
// UM_SURVEYDONE. Main window's thread only.
extern int WorkerSurveysRunning;
// Set when the main window was asked to close while a worker survey ran: the
// worker stops its walk, shows no failure box and fills nothing. Cleared when
// a main window is created.
extern std::atomic<int> CloseRequested;

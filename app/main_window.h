#pragma once
#include <windows.h>

class MainController;
class Platform;
class ResultsList;
class StatusBar;
class Survey;

// The platform the survey of a main window made from now on walks with; null
// means DefaultPlatform(). Tests put a wrapper here to hold a walk still.
extern Platform* MainWindowPlatform;

// The main window's extra bytes: one pointer-sized slot (written with
// SetWindowLongPtr, so it holds a pointer of any width), its MainController.
constexpr int SLOT_CONTROLLER = 0;
constexpr int MAIN_WINDOW_EXTRA_BYTES = static_cast<int>(sizeof(LONG_PTR));

constexpr char MAIN_WINDOW_CLASS[] = "PlinkardMainWindow";

// The procedure of MAIN_WINDOW_CLASS: it makes the window's MainController
// at WM_CREATE, deletes it at WM_DESTROY and forwards the rest to it and to
// the commands (app/main_commands.h). The main window's thread only.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The controller of a main window, null before WM_CREATE and after
// WM_DESTROY; and, through it, what it holds (each may be null).
MainController* MainControllerOf(HWND mainWindow);

// Esc in the main window while a survey runs: a cancel, as the progress
// dialog's. True when it was one. The main window's thread.
bool CancelSurveyOnEscape(HWND mainWindow, const MSG& msg);
ResultsList* MainResults(HWND mainWindow);
Survey* MainSurvey(HWND mainWindow);
StatusBar* MainStatusBar(HWND mainWindow);
int MainViewMode(HWND mainWindow);

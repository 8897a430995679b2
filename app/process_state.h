#pragma once
#include <windows.h>

#include <atomic>

// Process-wide values of the application; each is one word. The state of
// the main window itself lives in its MainController (app/main_controller.h).
extern HINSTANCE AppInstance;                  // set at start-up
extern HWND MainWindowHandle;                  // set by CreateMainWindow
extern std::atomic<HWND> ProgressDialogHandle; // the open progress dialog, offered to IsDialogMessage by the loop
extern int HelpUsed;                           // help was asked for at least once

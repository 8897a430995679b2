#pragma once
#include <windows.h>

#include "app/command_line.h"

// Registers "PlinkardGraphWindow", then "PlinkardMainWindow"; non-zero when both are.
ATOM RegisterWindowClasses(HINSTANCE instance);
// Creates and shows the main window and posts UM_STARTSURVEY with
// `commandLine` when it is not empty (the text must outlive the message).
// 1 when the window exists, 0 otherwise.
int CreateMainWindow(HINSTANCE instance, LPSTR commandLine, int showCommand);

// One message of the initial thread's loop: offered to the progress dialog
// first, then to the main window's keys (only for the main window and its
// children, so that other windows of the thread keep their own), then
// translated and dispatched. The GUI tests pump with it too.
void HandleLoopMessage(MSG* msg);

// The whole life of the process after the platform's start-up: common
// controls, COM, classes, main window, message loop. The exit code (0 also
// for every start-up failure). Initial thread only.
int RunApplication(HINSTANCE instance, LPSTR commandLine, int showCommand);

#pragma once
#include <windows.h>

// Registers "PlinkardGraphWindow", then "PlinkardMainWindow"; non-zero when both are.
ATOM RegisterWindowClasses(HINSTANCE instance);
// Creates and shows the main window and posts UM_STARTSURVEY with
// `commandLine` when it is not empty (the text must outlive the message).
// 1 when the window exists, 0 otherwise.
int CreateMainWindow(HINSTANCE instance, LPSTR commandLine, int showCommand);

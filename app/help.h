#pragma once
#include <windows.h>

// The help viewer's one entry point, shaped like the platform's: HELP_FINDER
// opens the contents, HELP_CONTEXT shows a topic (in the "Popup" window when
// the file name ends in ">Popup"), HELP_QUIT closes every help window.
BOOL PlinkardWinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data);

// The main window's help branches.
void OnHelpRequest(HWND mainWindow, const HELPINFO* request); // WM_HELP
void ShowHelpTopics(HWND mainWindow);                         // Help > Help Topics
void CloseHelpIfUsed(HWND mainWindow);                        // from WM_DESTROY

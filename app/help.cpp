#include "app/help.h"

// Placeholder bodies until the help layer lands.
BOOL PlinkardWinHelp(HWND, LPCSTR, UINT, ULONG_PTR) { return TRUE; }
void OnHelpRequest(HWND, const HELPINFO*) {}
void ShowHelpTopics(HWND) {}
void CloseHelpIfUsed(HWND) {}

#pragma once
#include <windows.h>

// Help > About...: the modal About box, no owner, centred on the screen.
void ShowAboutBox();
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

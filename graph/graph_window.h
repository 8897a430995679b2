#pragma once
#include <windows.h>

// The window procedure of "PlinkardGraphWindow": one pie chart per window,
// kept in window slot 0 and owned by the window.
LRESULT CALLBACK GraphWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

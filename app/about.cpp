#include "app/about.h"

// Placeholder bodies until the About box lands.
void ShowAboutBox() {}
INT_PTR CALLBACK AboutDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

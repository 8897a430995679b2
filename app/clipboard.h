#pragma once
#include <windows.h>

#include <string>

// `text` (the program's code page) on the clipboard as Unicode and ANSI
// text; false when the clipboard could not be had.
bool PutOnClipboard(HWND owner, const std::string& text);

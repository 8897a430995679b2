#pragma once
#include <windows.h>

// Runs one survey of the path in `pathBlock` (a movable HGLOBAL that this
// call owns and frees) for the main window: title, reset, walk, then the
// filled list or "Search cancelled or failed to complete". A thread start
// routine; Start from here calls it directly on the main window's thread.
DWORD WINAPI SurveyThreadProc(LPVOID pathBlock);

// A movable, zero-filled block of `size` bytes holding `path` (cut to size - 1
// characters); null when no memory can be had.
HGLOBAL MakePathBlock(const char* path, SIZE_T size);

#pragma once
#include <windows.h>

// Runs one survey of the path in `pathBlock` (a movable HGLOBAL that this
// call owns and frees) for the main window: title, reset, walk, then the
// filled list or "Search cancelled or failed to complete". A thread start
// routine; Start from here calls it directly on the main window's thread.
// With no Survey in the main window it only frees the block.
DWORD WINAPI SurveyThreadProc(LPVOID pathBlock);

// The start routine of a worker survey: SurveyThreadProc, then UM_SURVEYDONE
// posted to the main window, which counts the worker off.
DWORD WINAPI WorkerSurveyThreadProc(LPVOID pathBlock);

// A movable, zero-filled block of `size` bytes holding `path` (cut to size - 1
// characters); null when no memory can be had.
HGLOBAL MakePathBlock(const char* path, SIZE_T size);

// The main window's title for a survey of `path` in a buffer of `size`
// characters: the path, " - " and "Plinkard"; a path too long for the buffer
// is cut so that the suffix always fits.
void BuildSurveyTitle(char* title, int size, const char* path);

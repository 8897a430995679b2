#pragma once
#include <windows.h>

#include <string>

#include "engine/text_string.h"

// Runs one survey of the path in `pathBlock` (a movable HGLOBAL that this
// call owns and frees) for the main window: title, reset, count and walk,
// then the filled list or "Search cancelled or failed to complete". Called
// directly by Start from here, on the main window's thread. With no Survey in
// the main window it only frees the block. File and View are gray from its
// start to its end, whichever way it ends.
DWORD WINAPI SurveyThreadProc(LPVOID pathBlock);

// The start routine of a worker survey: the same survey with COM initialised
// on the thread, its outcome posted to the main window (UM_SURVEYENDED) as
// soon as the walk is over, then, done with the window's objects, counted
// off and UM_SURVEYDONE posted; its progress dialog goes last.
DWORD WINAPI WorkerSurveyThreadProc(LPVOID pathBlock);

// How a worker posts to the main window: PostMessageA, which tests may
// replace to make a post fail.
extern BOOL(WINAPI* PostToMainWindow)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A movable, zero-filled block of `size` bytes holding `path` (cut to size - 1
// characters); null when no memory can be had.
HGLOBAL MakePathBlock(const char* path, SIZE_T size);

// The main window's title for a survey of `path` in a buffer of `size`
// bytes: the path, " - " and the program's name; a path too long for the
// buffer is cut, whole characters at a time, so that the suffix always fits.
void BuildSurveyTitle(char* title, int size, const char* path);
// That title on `window`.
void SetSurveyTitle(HWND window, const char* path);
// The title while the survey runs: the same after "Surveying ".
void SetRunningTitle(HWND window, const char* path);
constexpr char SURVEY_RUNNING_PREFIX[] = "Surveying ";

// The size of the title the survey gives the window: room for any path.
constexpr int SURVEY_TITLE_SIZE = PATH_TEXT_SIZE + 11;

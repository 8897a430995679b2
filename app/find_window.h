#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

// The program's own file search window, which stands in for the shell's Find
// Files dialog: a top-level window of the class FIND_CLASS, titled with what
// it searches ("Find: *.gz; *.tgz in C:\Data"), holding a child page titled
// "Name && Location" with the name field (the patterns, as NamePatterns reads
// them) and the "Look in" field, Find Now and Stop, and a list of the files
// found (name, folder, size, type, modified), sorted by a click on a header,
// with their count. The search runs on
// a worker thread of the window's own; Stop, a new Find Now and closing the
// window each end it, and the window does not finish being destroyed before
// its worker has ended.

// The window's class and its page's title, by which they are found.
constexpr char FIND_CLASS[] = "PlinkardFindWindow";
constexpr char FIND_PAGE_TITLE[] = "Name && Location";

// The window's title for these fields: "Find: " and the patterns joined by
// "; " (or "All Files"), then " in " and the folder when there is one.
std::string FindTitle(const char* patterns, const char* lookIn);

// Control ids of the window. The name field keeps the number by which the
// shell's dialog is preset; the others are the window's own.
constexpr int FIND_NAMEFIELD_ID = 14096; // child of the page
constexpr int FIND_LOOKIN_ID = 14097;    // child of the page
constexpr int FIND_PAGE_ID = 14100;      // the "Name && Location" page
constexpr int FIND_FINDNOW_ID = 14101;
constexpr int FIND_STOP_ID = 14102;
constexpr int FIND_RESULTS_ID = 14103; // report-style list view
constexpr int FIND_STATUS_ID = 14104;  // status bar with the count

// The shell launch of the item commands. The verb "Find" (any case) shows a
// search window on `info->lpFile` (ShowFindWindow, with `info->hwnd` as the
// owner of a new one and the Named field empty): the window exists and is
// shown before this returns, on the calling thread, which must pump messages
// for it. Any other verb goes to the shell launcher unchanged. Returns what
// the launch returned (non-zero on success).
BOOL LaunchShellVerb(SHELLEXECUTEINFOA* info);

// Opens a search window looking in `lookIn` with `patterns` in the name
// field (either may be null for empty). `owner` may be null. The window
// belongs to the calling thread; null when it cannot be created.
HWND OpenFindWindow(HWND owner, const char* lookIn, const char* patterns);
// The same, but when a search window of the calling thread is open already,
// that one is reused: its search ends, its list empties, it comes to the
// front with the new fields.
HWND ShowFindWindow(HWND owner, const char* lookIn, const char* patterns);

// A seam for tests. The launcher replaces ShellExecuteExA for every launch
// other than Find, the opening of a found file included; null restores it.
// Process-wide; set it while no search runs (the search's own seam is
// SetFindFolderHook, app/file_search.h).
using ShellLauncher = BOOL (*)(SHELLEXECUTEINFOA* info);
void SetShellLauncher(ShellLauncher launcher);

// Search threads that have started and not yet ended, over every window.
int LiveFindSearches();

#pragma once
#include <windows.h>

#include <string>

// The commands that let the results leave the program: Edit > Copy, Edit >
// Select All and File > Save As.... All run on the main window's thread and
// take their rows from the results list, in the order it shows them.

// Whether they can run: a survey has ended and none runs now.
bool ExportCommandsAvailable(HWND mainWindow);

// The selected rows, or every row when none is selected, as tab-separated
// text with the column titles first, on the clipboard as Unicode and as
// ANSI text.
void CopyRows(HWND mainWindow);
void SelectAllRows(HWND mainWindow);

// The standard Save dialog, then the current view (csv, tsv) or the whole
// survey (json) written to the chosen file; a message box says why when the
// file cannot be written, and the file is left as it was.
void SaveViewAs(HWND mainWindow);

// Writes `bytes` to `path` through a new file beside it that then replaces
// it, so a failure never leaves half a file: false with the system's reason.
bool ReplaceFileWith(const std::string& path, const std::string& bytes, std::string* reason);

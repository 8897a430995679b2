#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// The commands that let the results leave the program: Edit > Copy, Edit >
// Select All, File > Save As... and File > Save Survey As.... All run on the main window's thread and
// take their rows from the results list, in the order it shows them.

// Whether they can run: a survey has ended and none runs now.
bool ExportCommandsAvailable(HWND mainWindow);
// Whether Copy and Select All can: a survey has ended, or one runs and its
// rows are shown as they stand.
bool CopyCommandsAvailable(HWND mainWindow);

// `text` (the program's code page) on the clipboard as Unicode and ANSI
// text; false when the clipboard could not be had.
bool PutOnClipboard(HWND owner, const std::string& text);

// The selected rows, or every row when none is selected, as tab-separated
// text with the column titles first, on the clipboard as Unicode and as
// ANSI text.
void CopyRows(HWND mainWindow);
void SelectAllRows(HWND mainWindow);

// The standard Save dialog, then the current view (csv, tsv) or the whole
// survey (json) written to the chosen file; a message box says why when the
// file cannot be written, and the file is left as it was.
void SaveViewAs(HWND mainWindow);

// File > Save Survey As...: the same dialog for the whole survey as a JSON
// document, which File > Compare with Saved Survey... reads back later.
void SaveSurveyAs(HWND mainWindow);

// A time as the window shows dates, in the local time zone:
// "2026-12-22 09:48".
std::string LocalDateText(int64_t secondsSince1970);

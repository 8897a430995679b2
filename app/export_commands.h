#pragma once
#include <windows.h>

#include <string>

class MainController;

// The commands that let the results leave the program: Edit > Copy, Edit >
// Select All, File > Save As... and File > Save Survey As.... All run on the
// main window's thread, only when the controller says they can (CanCopy,
// CanExport, CanSaveSurvey), and take their rows from what the list shows,
// in its order; Copy and Select All also while a survey runs.

// The selected rows, or every row when none is selected, as tab-separated
// text with the column titles first, on the clipboard as Unicode and as
// ANSI text.
void CopyRows(MainController& main);
void SelectAllRows(MainController& main);

// The standard Save dialog, then the current view (csv, tsv) or the whole
// survey (json) written to the chosen file; a message box says why when the
// file cannot be written, and the file is left as it was.
void SaveViewAs(MainController& main);

// File > Save Survey As...: the same dialog for the whole survey as a JSON
// document, which File > Compare with Saved Survey... reads back later.
void SaveSurveyAs(MainController& main);

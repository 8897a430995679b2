#pragma once
#include <string>

class MainController;

// File > Compare with Saved Survey... and View > Hide Comparison: the list
// compared with a survey saved earlier (File > Save Survey As..., or the
// report's --save). The main window's thread.

// The standard Open dialog for a saved survey, then OpenComparison.
void CompareWithSavedSurvey(MainController& main);

// Compares the list with the survey saved in `path`: the Change column, the
// rows of what is gone, the change of size since its date in the status
// bar, the rows sorted by their change, largest growth first. A file that is
// not such a survey, or lacks a view, is refused with a message and nothing
// changes; a survey of another folder is compared only when the user agrees.
void OpenComparison(MainController& main, const std::string& path);

// Ends the comparison: the column, the rows of what is gone and the status
// bar's part go.
void HideComparison(MainController& main);

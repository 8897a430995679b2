#pragma once
#include <windows.h>

#include "graph/graph_choice.h"

class Survey;

// View > Graph...: charts up to ten rows of the results list, read through
// `rows` in display order (the selected rows, or the first ten after asking),
// with an "Others" slice for the rest of the survey's total, in a new graph
// window titled with the survey's root. The questions and the warning are
// message boxes owned by `owner`, whose instance the window is made with.
// Main window's thread.
void ShowGraph(const Survey& survey, GraphRowSource& rows, HWND owner);

#pragma once
#include <windows.h>

#include <cstdint>

#include "graph/graph_choice.h"

// View > Graph...: charts up to ten rows of the results list, read through
// `rows` in display order (the selected rows, or the ten largest after asking),
// with an "Others" slice for the rest of `totalBytes` (the survey's total, or
// that of the part of it the list shows), in a new graph window titled
// `title` (the survey's root, or the part's title; none when null). The questions and the warning are
// message boxes owned by `owner`, whose instance the window is made with.
// Main window's thread.
void ShowGraph(const char* title, uint64_t totalBytes, GraphRowSource& rows, HWND owner);

// Where a graph window of `owner` (the main window) opens, in screen
// coordinates: two thirds of its size, within the work area.
RECT GraphWindowPlace(HWND owner);

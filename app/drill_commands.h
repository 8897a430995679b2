#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "results/drill_down.h"
#include "ui/results_list.h"

// From a type to its folders and from a folder to its types, without a new
// survey: the context menu's Show Folders and Show Types, and View > Back.
// Each drill-down shows a part of the survey in the list, with its own
// title and totals; Back shows what it came from again as it was. Any view
// chosen from the View menu, and any new survey, leaves them all. The main
// window's thread.

// One drill-down shown: the part, and what the list and the title showed
// before it, to go back to.
struct DrillLevel {
    std::unique_ptr<DrillDown> part;
    ShownRows cameFrom;
    std::string titleThen;
    std::string title; // the part's title, " - Plinkard" aside: the graph's too
};

// Show Folders on the selected type row: the folders with files of that
// type (within the folder whose types the list shows, inside Show Types),
// largest first, titled "<type> in <folder> - Plinkard".
void ShowFoldersOfSelectedType(HWND mainWindow);
// Show Types on the selected folder row: the types of its own files (By
// Folder), or of all beneath it (By Root Folder), titled as a survey of that
// folder would be.
void ShowTypesOfSelectedFolder(HWND mainWindow);
// View > Back: the list, title and status bar as they were before the last
// drill-down, with the sort, selection and scroll position they had.
void GoBack(HWND mainWindow);

// Whether Show Folders and Show Types can run: a survey has ended and none
// runs now.
bool DrillDownsAvailable(HWND mainWindow);
bool InDrillDown(HWND mainWindow);
// The innermost drill-down, or null.
const DrillLevel* ShownDrillDown(HWND mainWindow);
// The rows of the view the drill-downs began from, in the order it showed
// them; empty when there is no drill-down.
std::vector<const TallyNode*> MainViewRows(HWND mainWindow);

// After the list has been filled with a view: the drill-downs are left and
// the title is the survey's again.
void LeaveDrillDowns(HWND mainWindow);
// Before a new survey: the list shows the view the drill-downs began from
// again, and they go.
void DropDrillDowns(HWND mainWindow);

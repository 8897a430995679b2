#pragma once

class MainController;

// From a type to its folders and from a folder to its types, without a new
// survey: the context menu's Show Folders and Show Types, and View > Back.
// Each drill-down shows a part of the survey in the list, with its own
// title and totals; Back shows what it came from again as it was. Any view
// chosen from the View menu, and any new survey, leaves them all. They run
// when MainController::CanExport says so; the main window's thread.

// Show Folders on the selected type row: the folders with files of that
// type (within the folder whose types the list shows, inside Show Types),
// largest first, titled "<type> in <folder> - Plinkard".
void ShowFoldersOfSelectedType(MainController& main);
// Show Types on the selected folder row: the types of its own files (By
// Folder), or of all beneath it (By Root Folder), titled as a survey of that
// folder would be.
void ShowTypesOfSelectedFolder(MainController& main);
// View > Back: the list, title and status bar as they were before the last
// drill-down, with the sort, selection and scroll position they had.
void GoBack(MainController& main);

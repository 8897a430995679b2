#pragma once

class MainController;

// The commands of the survey and its views: File > New... and Refresh, the
// three views of the View menu, and View > Graph.... The main window's thread.

// The folder browser, then a survey of the folder chosen.
void ChooseFolderAndSurvey(MainController& main);
// A new survey of the folder surveyed last, as it was given then.
void Refresh(MainController& main);
void ShowTypesView(MainController& main);
void ShowFoldersView(MainController& main);
void ShowRootFoldersView(MainController& main);
// Folders starting with '.' surveyed, or not, from the next survey on.
void ToggleDotFolders(MainController& main);
// A chart of the rows shown; a drill-down's is of its part, titled as the
// part is.
void ChartRows(MainController& main);

#include "app/main_commands.h"

#include "app/about.h"
#include "app/compare_commands.h"
#include "app/drill_commands.h"
#include "app/export_commands.h"
#include "app/folders_not_read.h"
#include "app/help.h"
#include "app/item_commands.h"
#include "app/main_controller.h"
#include "app/survey_commands.h"
#include "res/resource.h"
#include "results/view_mode.h"

namespace {

bool Idle(const MainController& main) { return !main.Busy(); }
bool CanExport(const MainController& main) { return main.CanExport(); }
bool CanCopy(const MainController& main) { return main.CanCopy(); }
bool CanSaveSurvey(const MainController& main) { return main.CanSaveSurvey(); }
// The views show a running survey's rows as they stand too.
bool HasSurvey(const MainController& main) { return main.TheSurvey() != nullptr; }
bool HasFoldersNotRead(const MainController& main) { return main.HasFoldersNotRead(); }
bool CanGoBack(const MainController& main) { return main.InDrillDown() && !main.Busy(); }
bool CanRefresh(const MainController& main) { return !main.Busy() && !main.LastSurveyPath().empty(); }
bool Compared(const MainController& main) { return !main.Busy() && main.Comparison() != nullptr; }
// A file is no slice of a pie.
bool CanChart(const MainController& main) { return !main.Busy() && !main.Shown().ShowsFiles(); }

void Exit(MainController& main) { SendMessageA(main.Window(), WM_CLOSE, 0, 0); }
void HelpTopics(MainController& main) { ShowHelpTopics(main.Window()); }
void About(MainController&) { ShowAboutBox(); }
void ToggleSizeUnits(MainController& main) { main.ToggleSizeUnits(); }

} // namespace

const std::vector<MainCommand>& MainCommands() {
    // clang-format off
    static const std::vector<MainCommand> commands = {
        {IDM_NEW,            ChooseFolderAndSurvey,     Idle},
        {IDM_REFRESH,        Refresh,                   CanRefresh},
        {IDM_SAVEAS,         SaveViewAs,                CanExport},
        {IDM_SAVESURVEYAS,   SaveSurveyAs,              CanSaveSurvey},
        {IDM_COMPARE,        CompareWithSavedSurvey,    CanExport},
        {IDM_HIDECOMPARISON, HideComparison,            Compared},
        {IDM_DOTFOLDERS,     ToggleDotFolders,          Idle},
        {IDM_EXIT,           Exit,                      nullptr},
        {IDM_COPY,           CopyRows,                  CanCopy},
        {IDM_SELECTALL,      SelectAllRows,             CanCopy},
        {IDM_BYTYPE,         ShowTypesView,             HasSurvey},
        {IDM_BYFOLDER,       ShowFoldersView,           HasSurvey},
        {IDM_BYROOTFOLDER,   ShowRootFoldersView,       HasSurvey},
        {IDM_LARGESTFILES,   ShowLargestFilesView,      Idle},
        {IDM_BYAGE,          ShowAgeView,               Idle},
        {IDM_GRAPH,          ChartRows,                 CanChart},
        {IDM_BACK,           GoBack,                    CanGoBack},
        {IDM_FOLDERSNOTREAD, ShowFoldersNotRead,        HasFoldersNotRead},
        {IDM_SIZESINKB,      ToggleSizeUnits,           nullptr},
        // A row's commands wait for the survey to end; the context menu
        // grays them meanwhile.
        {IDM_FIND,           FindSelectedType,          Idle},
        {IDM_OPEN,           OpenSelectedFolder,        Idle},
        {IDM_STARTHERE,      StartFromSelectedFolder,   Idle},
        {IDM_SHOWFOLDERS,    ShowFoldersOfSelectedType, nullptr},
        {IDM_SHOWTYPES,      ShowTypesOfSelectedFolder, nullptr},
        {IDM_SHOWFILES,      ShowFilesOfSelectedRow,    nullptr},
        {IDM_SHOWAGES,       ShowAgesOfSelectedType,    nullptr},
        {IDM_OPENCONTAINING, OpenSelectedFilesFolder,   Idle},
        {IDM_COPYPATH,       CopySelectedFilePath,      nullptr},
        {IDM_HELPTOPICS,     HelpTopics,                nullptr},
        {IDM_ABOUT,          About,                     nullptr},
    };
    // clang-format on
    return commands;
}

bool RunMainCommand(MainController& main, UINT id) {
    for (const MainCommand& command : MainCommands()) {
        if (command.id != id) continue;
        // What the menu grays does nothing, however it is asked for.
        if (command.enabled == nullptr || command.enabled(main)) command.run(main);
        return true;
    }
    return false;
}

void UpdateMainMenu(const MainController& main, HMENU menu) {
    // The message also comes for the list's context menu, whose popups are
    // no concern of the survey's.
    if (menu != GetMenu(main.Window())) return;
    // File, Edit and View stay open while a survey runs, for its rows as
    // they come; the items that need a finished survey are gray, as an
    // accelerator follows its own item's state, not its popup's.
    for (UINT position = 0; position < 3; ++position) EnableMenuItem(menu, position, MF_BYPOSITION | MF_ENABLED);
    for (const MainCommand& command : MainCommands()) {
        if (command.enabled == nullptr) continue;
        EnableMenuItem(menu, command.id, MF_BYCOMMAND | (command.enabled(main) ? MF_ENABLED : MF_GRAYED));
    }
    CheckMenuItem(menu, IDM_DOTFOLDERS, MF_BYCOMMAND | (main.IncludesDotFolders() ? MF_CHECKED : MF_UNCHECKED));
    const bool kilobytes = main.Units() == SizeUnits::Kilobytes;
    CheckMenuItem(menu, IDM_SIZESINKB, MF_BYCOMMAND | (kilobytes ? MF_CHECKED : MF_UNCHECKED));
    int mode = main.ViewMode();
    if (mode < VIEW_BYTYPE || mode > VIEW_FILES) return;
    // A drill-down is none of the views.
    if (main.InDrillDown()) mode = 0;
    CheckMenuItem(menu, IDM_LARGESTFILES, MF_BYCOMMAND | (mode == VIEW_FILES ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYAGE, MF_BYCOMMAND | (mode == VIEW_BYAGE ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYTYPE, MF_BYCOMMAND | (mode == VIEW_BYTYPE ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYFOLDER, MF_BYCOMMAND | (mode == VIEW_BYFOLDER ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYROOTFOLDER, MF_BYCOMMAND | (mode == VIEW_BYROOTFOLDER ? MF_CHECKED : MF_UNCHECKED));
}

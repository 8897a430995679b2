#include "app/main_commands.h"

#include "app/about.h"
#include "app/compare_commands.h"
#include "app/drill_commands.h"
#include "app/export_commands.h"
#include "app/help.h"
#include "app/item_commands.h"
#include "app/main_controller.h"
#include "app/survey_commands.h"
#include "res/resource.h"
#include "results/view_mode.h"

namespace {

bool Idle(const MainController& main) { return !main.Busy(); }
bool CanExport(const MainController& main) { return main.CanExport(); }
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
        {IDM_SAVESURVEYAS,   SaveSurveyAs,              CanExport},
        {IDM_COMPARE,        CompareWithSavedSurvey,    CanExport},
        {IDM_HIDECOMPARISON, HideComparison,            Compared},
        {IDM_DOTFOLDERS,     ToggleDotFolders,          Idle},
        {IDM_EXIT,           Exit,                      nullptr},
        {IDM_COPY,           CopyRows,                  CanExport},
        {IDM_SELECTALL,      SelectAllRows,             CanExport},
        {IDM_BYTYPE,         ShowTypesView,             Idle},
        {IDM_BYFOLDER,       ShowFoldersView,           Idle},
        {IDM_BYROOTFOLDER,   ShowRootFoldersView,       Idle},
        {IDM_LARGESTFILES,   ShowLargestFilesView,      Idle},
        {IDM_BYAGE,          ShowAgeView,               Idle},
        {IDM_GRAPH,          ChartRows,                 CanChart},
        {IDM_BACK,           GoBack,                    CanGoBack},
        {IDM_SIZESINKB,      ToggleSizeUnits,           nullptr},
        {IDM_FIND,           FindSelectedType,          nullptr},
        {IDM_OPEN,           OpenSelectedFolder,        nullptr},
        {IDM_STARTHERE,      StartFromSelectedFolder,   nullptr},
        {IDM_SHOWFOLDERS,    ShowFoldersOfSelectedType, nullptr},
        {IDM_SHOWTYPES,      ShowTypesOfSelectedFolder, nullptr},
        {IDM_SHOWFILES,      ShowFilesOfSelectedRow,    nullptr},
        {IDM_SHOWAGES,       ShowAgesOfSelectedType,    nullptr},
        {IDM_OPENCONTAINING, OpenSelectedFilesFolder,   nullptr},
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
    const UINT idle = main.Busy() ? MF_GRAYED : MF_ENABLED;
    // File, Edit and View; the items too, as an accelerator follows its own
    // item's state, not its popup's.
    for (UINT position = 0; position < 3; ++position) EnableMenuItem(menu, position, MF_BYPOSITION | idle);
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

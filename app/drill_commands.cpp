#include "app/drill_commands.h"

#include <utility>

#include "app/export_commands.h"
#include "app/item_commands.h"
#include "app/main_window.h"
#include "app/main_window_state.h"
#include "app/survey_driver.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "results/column_titles.h"
#include "results/fill_results.h"
#include "results/view_mode.h"
#include "ui/status_bar.h"

namespace {

std::string WindowTitle(HWND window) {
    char text[SURVEY_TITLE_SIZE] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Shows `part` as the innermost drill-down, titled `title`; what the list
// shows now is kept to go back to.
void Show(HWND mainWindow, std::unique_ptr<DrillDown> part, const std::string& title) {
    MainWindowState* state = MainState(mainWindow);
    ResultsList* results = MainResults(mainWindow);
    if (state == nullptr || results == nullptr || part == nullptr) return;
    DrillLevel level;
    level.cameFrom = results->SaveShown();
    level.titleThen = WindowTitle(mainWindow);
    level.title = title;
    level.part = std::move(part);
    state->drillDowns.push_back(std::move(level));
    FillPart(*state->drillDowns.back().part, results, MainStatusBar(mainWindow));
    SetSurveyTitle(mainWindow, title.c_str());
    FocusListIfActive(mainWindow);
}

std::string NameOf(const TallyNode& node) { return node.name != nullptr ? node.name->Text() : ""; }

} // namespace

void ShowFoldersOfSelectedType(HWND mainWindow) {
    Survey* survey = MainSurvey(mainWindow);
    ResultsList* results = MainResults(mainWindow);
    if (!DrillDownsAvailable(mainWindow) || results->viewMode != VIEW_BYTYPE) return;
    TallyNode* row = SelectedNode(mainWindow);
    if (row == nullptr) return;
    // A type row of a part stands for the survey's type, looked for within that part's folder.
    const DrillLevel* inner = ShownDrillDown(mainWindow);
    const TallyNode* type = inner != nullptr ? FindType(*survey, NameOf(*row)) : row;
    if (type == nullptr) return;
    PartScope within;
    std::string where = survey->givenRoot;
    if (inner != nullptr) {
        within = inner->part->scope;
        if (within.folder != nullptr) where = NameOf(*within.folder);
    }
    Show(mainWindow, FoldersOfType(*survey, *type, VIEW_BYFOLDER, within), NameOf(*type) + " in " + where);
    // Where most of the type's space is, first.
    results->SortBy(static_cast<int>(ColumnTitle::Size), 0);
}

void ShowTypesOfSelectedFolder(HWND mainWindow) {
    Survey* survey = MainSurvey(mainWindow);
    ResultsList* results = MainResults(mainWindow);
    if (!DrillDownsAvailable(mainWindow) || results->viewMode == VIEW_BYTYPE) return;
    TallyNode* row = SelectedNode(mainWindow);
    if (row == nullptr) return;
    std::unique_ptr<DrillDown> part;
    if (InDrillDown(mainWindow)) {
        // A folder row of a part counts the folder's own files, as By Folder does.
        if (const TallyNode* folder = FindFolder(*survey, NameOf(*row))) part = TypesOfFolder(*survey, *folder, false);
    } else if (results->viewMode == VIEW_BYROOTFOLDER) {
        part = TypesOfRootFolder(*survey, *row);
    } else {
        part = TypesOfFolder(*survey, *row, false);
    }
    Show(mainWindow, std::move(part), NameOf(*row));
}

void GoBack(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    ResultsList* results = MainResults(mainWindow);
    Survey* survey = MainSurvey(mainWindow);
    if (state == nullptr || results == nullptr || survey == nullptr || state->surveyBusy || state->drillDowns.empty())
        return;
    const DrillLevel& top = state->drillDowns.back();
    // The rows leave the part before it goes.
    results->ShowAgain(top.cameFrom);
    if (state->drillDowns.size() > 1) {
        ShowPartTotals(*state->drillDowns[state->drillDowns.size() - 2].part, MainStatusBar(mainWindow));
    } else {
        ShowSurveyTotals(*survey, MainStatusBar(mainWindow), top.cameFrom.comparison);
    }
    SetWindowTextA(mainWindow, top.titleThen.c_str());
    state->drillDowns.pop_back();
    FocusListIfActive(mainWindow);
}

bool DrillDownsAvailable(HWND mainWindow) { return ExportCommandsAvailable(mainWindow); }

bool InDrillDown(HWND mainWindow) { return ShownDrillDown(mainWindow) != nullptr; }

const DrillLevel* ShownDrillDown(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    return state != nullptr && !state->drillDowns.empty() ? &state->drillDowns.back() : nullptr;
}

std::vector<const TallyNode*> MainViewRows(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    if (state == nullptr || state->drillDowns.empty()) return {};
    const std::vector<TallyNode*>& rows = state->drillDowns.front().cameFrom.rows;
    return std::vector<const TallyNode*>(rows.begin(), rows.end());
}

void LeaveDrillDowns(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    if (state == nullptr || state->drillDowns.empty()) return;
    SetWindowTextA(mainWindow, state->drillDowns.front().titleThen.c_str());
    state->drillDowns.clear();
}

void DropDrillDowns(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    if (state == nullptr || state->drillDowns.empty()) return;
    // The view they began from, whose tallies live until the survey clears
    // them: its context menu is the one offered while the survey runs.
    if (ResultsList* results = MainResults(mainWindow)) results->ShowAgain(state->drillDowns.front().cameFrom);
    LeaveDrillDowns(mainWindow);
}

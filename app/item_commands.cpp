#include "app/item_commands.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/compare_commands.h"
#include "app/drill_commands.h"
#include "app/find_window.h"
#include "app/main_window.h"
#include "app/main_window_state.h"
#include "app/process_state.h"
#include "app/survey_driver.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "res/resource.h"
#include "ui/results_list.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

namespace {

constexpr int PATH_BUFFER = PATH_TEXT_SIZE;
constexpr DWORD FIND_WAIT_MS = 15000;
constexpr UINT FIND_RETRY_MS = 50;

// No mask flags, so that the shell reports its own errors.
void Launch(HWND mainWindow, const char* verb, const char* file) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = mainWindow;
    info.lpVerb = verb;
    info.lpFile = file;
    info.nShow = SW_SHOWNORMAL;
    LaunchShellVerb(&info);
}

// Puts `patterns` in the name field of the search window; false while there
// is no such window. A window without the page or the field ends the wait too.
bool PresetFindWindow(const char* patterns) {
    HWND findWindow = FindWindowExA(nullptr, nullptr, FIND_CLASS, nullptr);
    if (!findWindow) return false;
    HWND page = FindWindowExA(findWindow, nullptr, nullptr, FIND_PAGE_TITLE);
    if (!page) return true;
    HWND nameField = GetDlgItem(page, FIND_NAMEFIELD_ID);
    if (!nameField) return true;
    SendMessageA(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(patterns));
    return true;
}

} // namespace

TallyNode* SelectedNode(HWND mainWindow) {
    if (ResultsList* results = MainResults(mainWindow)) {
        int rows = results->GetRowCount();
        for (int row = 0; row < rows; ++row) {
            LVITEMA item{};
            if (results->GetRow(row, &item) && (item.state & LVIS_SELECTED)) {
                TallyNode* node = reinterpret_cast<TallyNode*>(item.lParam);
                if (!IsGoneRow(mainWindow, node)) return node;
                MessageBoxA(mainWindow, "This row is of the saved survey only: it is gone now.", PROGRAM_NAME,
                            MB_ICONINFORMATION);
                return nullptr;
            }
        }
    }
    MessageBoxA(mainWindow, "Please select an item first", PROGRAM_NAME, MB_ICONINFORMATION);
    return nullptr;
}

void OpenSelectedFolder(HWND mainWindow) {
    TallyNode* node = SelectedNode(mainWindow);
    if (!node) return;
    char path[PATH_BUFFER] = "";
    GetNameText(*node, path, PATH_BUFFER);
    Launch(mainWindow, nullptr, path);
}

void StartFromSelectedFolder(HWND mainWindow) {
    TallyNode* node = SelectedNode(mainWindow);
    if (!node) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PATH_BUFFER);
    if (!block) return; // no survey can start without its path
    char* path = static_cast<char*>(GlobalLock(block));
    if (!path) {
        GlobalFree(block);
        return;
    }
    GetNameText(*node, path, PATH_BUFFER);
    GlobalUnlock(block);
    // The drill-downs go before the survey they are parts of.
    DropDrillDowns(mainWindow);
    // The survey runs here, on the main window's thread; the node goes with
    // the old results, and the block is freed by the survey.
    SurveyThreadProc(block);
}

void FindSelectedType(HWND mainWindow) {
    TallyNode* node = SelectedNode(mainWindow);
    if (!node) return;
    const std::string patterns = PatternsText(*node);
    char root[PATH_BUFFER] = "";
    // Inside Show Types, the folder whose types the list shows.
    const DrillLevel* drill = ShownDrillDown(mainWindow);
    if (drill != nullptr && drill->part->scope.folder != nullptr) {
        GetNameText(*drill->part->scope.folder, root, PATH_BUFFER);
    } else if (Survey* survey = MainSurvey(mainWindow)) {
        if (survey->rootPath) survey->rootPath->CopyTo(root, PATH_BUFFER);
    }
    Launch(mainWindow, "Find", root);
    // The search window may open later than the launch returns.
    PresetFindWindowWhenShown(mainWindow, patterns.c_str());
}

void PresetFindWindowWhenShown(HWND mainWindow, const char* patterns) {
    MainWindowState* state = MainState(mainWindow);
    if (state == nullptr) return;
    state->findWait.waiting = false;
    if (PresetFindWindow(patterns)) return;
    state->findWait.waiting = true;
    state->findWait.patterns = patterns;
    state->findWait.start = GetTickCount();
    SetTimer(mainWindow, TIMER_FINDWAIT, FIND_RETRY_MS, nullptr);
}

void OnFindWaitTimer(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    if (state == nullptr || !state->findWait.waiting) {
        KillTimer(mainWindow, TIMER_FINDWAIT);
        return;
    }
    FindWindowWait& wait = state->findWait;
    if (PresetFindWindow(wait.patterns.c_str()) || GetTickCount() - wait.start >= FIND_WAIT_MS) {
        wait.waiting = false;
        KillTimer(mainWindow, TIMER_FINDWAIT);
    }
}

void ShowItemMenu(HWND mainWindow, int viewMode, POINT at) {
    HMENU menu = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDR_CONTEXTMENU));
    if (menu == nullptr) return;
    HMENU popup = nullptr;
    if (viewMode == VIEW_BYTYPE) {
        popup = GetSubMenu(menu, 0);
        SetMenuContextHelpId(popup, HELPID_TYPESMENU);
    } else if (viewMode == VIEW_BYFOLDER || viewMode == VIEW_BYROOTFOLDER) {
        popup = GetSubMenu(menu, 1);
        SetMenuContextHelpId(popup, HELPID_FOLDERSMENU);
    }
    // The parts of a survey exist once one has ended, and not while the next runs.
    const UINT drill = DrillDownsAvailable(mainWindow) ? MF_ENABLED : MF_GRAYED;
    for (UINT command : {IDM_SHOWFOLDERS, IDM_SHOWTYPES}) EnableMenuItem(menu, command, MF_BYCOMMAND | drill);
    // The first item, in bold, is what a double click or Enter does.
    if (popup != nullptr) SetMenuDefaultItem(popup, 0, TRUE);
    if (popup != nullptr) TrackPopupMenuEx(popup, TPM_RIGHTBUTTON, at.x, at.y, mainWindow, nullptr);
    DestroyMenu(menu);
}

void RunFirstItemCommand(HWND mainWindow, int viewMode) {
    // Down into the row: the folders of a type, the types of a folder.
    if (!DrillDownsAvailable(mainWindow)) return;
    UINT command = viewMode == VIEW_BYTYPE ? IDM_SHOWFOLDERS : IDM_SHOWTYPES;
    // Posted like a menu's choice, so that the list's key handling ends first.
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

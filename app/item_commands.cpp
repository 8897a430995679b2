#include "app/item_commands.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/clipboard.h"
#include "app/find_window.h"
#include "app/main_controller.h"
#include "app/process_state.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "res/resource.h"
#include "results/file_rows.h"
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

void OpenSelectedFolder(MainController& main) {
    TallyNode* node = main.SelectedRow();
    if (!node) return;
    Launch(main.Window(), nullptr, NameText(*node, PATH_BUFFER).c_str());
}

namespace {

const FileRow* SelectedFileRow(MainController& main) {
    const FileRow* file = main.Shown().FirstSelectedFile();
    if (file == nullptr) MessageBoxA(main.Window(), "Please select an item first", PROGRAM_NAME, MB_ICONINFORMATION);
    return file;
}

} // namespace

void OpenSelectedFilesFolder(MainController& main) {
    if (const FileRow* file = SelectedFileRow(main)) Launch(main.Window(), nullptr, file->folder.c_str());
}

void CopySelectedFilePath(MainController& main) {
    const FileRow* file = SelectedFileRow(main);
    if (file == nullptr) return;
    const Survey* survey = main.TheSurvey();
    const char separator = survey != nullptr ? survey->platform.Separator() : '\\';
    if (!PutOnClipboard(main.Window(), file->folder + separator + file->name))
        MessageBoxA(main.Window(), "The path could not be copied.", PROGRAM_NAME, MB_ICONWARNING);
}

void StartFromSelectedFolder(MainController& main) {
    TallyNode* node = main.SelectedRow();
    if (!node) return;
    // The path is copied before the survey starts: the node goes with the
    // old results.
    main.StartSurvey(NameText(*node, PATH_BUFFER));
}

void FindSelectedType(MainController& main) {
    TallyNode* node = main.SelectedRow();
    if (!node) return;
    const std::string patterns = PatternsText(*node);
    char root[PATH_BUFFER] = "";
    // Inside Show Types, the folder whose types the list shows.
    const DrillLevel* drill = main.ShownDrillDown();
    if (drill != nullptr && drill->part->scope.folder != nullptr) {
        CopyBoundedText(root, NameText(*drill->part->scope.folder).c_str(), PATH_BUFFER);
    } else if (const Survey* survey = main.TheSurvey()) {
        if (survey->rootPath) survey->rootPath->CopyTo(root, PATH_BUFFER);
    }
    Launch(main.Window(), "Find", root);
    // The search window may open later than the launch returns.
    PresetFindWindowWhenShown(main, patterns.c_str());
}

void PresetFindWindowWhenShown(MainController& main, const char* patterns) {
    FindWindowWait& wait = main.FindWait();
    wait.waiting = false;
    if (PresetFindWindow(patterns)) return;
    wait.waiting = true;
    wait.patterns = patterns;
    wait.start = GetTickCount();
    SetTimer(main.Window(), TIMER_FINDWAIT, FIND_RETRY_MS, nullptr);
}

void OnFindWaitTimer(MainController& main) {
    FindWindowWait& wait = main.FindWait();
    if (!wait.waiting) {
        KillTimer(main.Window(), TIMER_FINDWAIT);
        return;
    }
    if (PresetFindWindow(wait.patterns.c_str()) || GetTickCount() - wait.start >= FIND_WAIT_MS) {
        wait.waiting = false;
        KillTimer(main.Window(), TIMER_FINDWAIT);
    }
}

void ShowItemMenu(MainController& main, int viewMode, POINT at) {
    HMENU menu = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDR_CONTEXTMENU));
    if (menu == nullptr) return;
    HMENU popup = nullptr;
    if (viewMode == VIEW_BYTYPE) {
        popup = GetSubMenu(menu, 0);
        SetMenuContextHelpId(popup, HELPID_TYPESMENU);
    } else if (viewMode == VIEW_BYFOLDER || viewMode == VIEW_BYROOTFOLDER) {
        popup = GetSubMenu(menu, 1);
        SetMenuContextHelpId(popup, HELPID_FOLDERSMENU);
    } else if (viewMode == VIEW_BYAGE) {
        popup = GetSubMenu(menu, 2);
        SetMenuContextHelpId(popup, HELPID_PERIODSMENU);
    } else if (viewMode == VIEW_FILES) {
        popup = GetSubMenu(menu, 3);
        SetMenuContextHelpId(popup, HELPID_FILESMENU);
    }
    // The parts of a survey exist once one has ended, and not while the next
    // runs; in the popup shown, as a command may stand in several of them.
    const UINT drill = main.CanExport() ? MF_ENABLED : MF_GRAYED;
    if (popup != nullptr) {
        for (UINT command : {IDM_SHOWFOLDERS, IDM_SHOWTYPES, IDM_SHOWFILES, IDM_SHOWAGES})
            EnableMenuItem(popup, command, MF_BYCOMMAND | drill);
    }
    // A row's other commands too wait for the running survey to end.
    const UINT idle = main.Busy() ? MF_GRAYED : MF_ENABLED;
    for (UINT command : {IDM_FIND, IDM_OPEN, IDM_STARTHERE}) EnableMenuItem(menu, command, MF_BYCOMMAND | idle);
    // The first item, in bold, is what a double click or Enter does.
    if (popup != nullptr) SetMenuDefaultItem(popup, 0, TRUE);
    if (popup != nullptr) TrackPopupMenuEx(popup, TPM_RIGHTBUTTON, at.x, at.y, main.Window(), nullptr);
    DestroyMenu(menu);
}

void RunFirstItemCommand(MainController& main, int viewMode) {
    // Down into the row: the folders of a type, the types of a folder or a
    // period; a file's folder.
    if (!main.CanExport()) return;
    UINT command = viewMode == VIEW_BYTYPE  ? IDM_SHOWFOLDERS
                   : viewMode == VIEW_FILES ? IDM_OPENCONTAINING
                                            : IDM_SHOWTYPES;
    // Posted like a menu's choice, so that the list's key handling ends first.
    PostMessageA(main.Window(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

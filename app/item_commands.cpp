#include "app/item_commands.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/find_window.h"
#include "app/main_window.h"
#include "app/survey_driver.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "results/results_list.h"

namespace {

constexpr int PATH_BUFFER = 260;
constexpr DWORD FIND_WAIT_MS = 15000;
constexpr DWORD FIND_RETRY_MS = 10;
constexpr char FIND_TITLE[] = "Find: All Files";
constexpr char FIND_PAGE_TITLE[] = "Name && Location";

// The tally of the lowest selected row, or null after telling the user that
// nothing is selected.
TallyNode* SelectedNode(HWND mainWindow) {
    if (ResultsList* results = MainResults(mainWindow)) {
        int rows = results->GetRowCount();
        for (int row = 0; row < rows; ++row) {
            LVITEMA item{};
            if (results->GetRow(row, &item) && (item.state & LVIS_SELECTED)) {
                return reinterpret_cast<TallyNode*>(item.lParam);
            }
        }
    }
    MessageBoxA(mainWindow, "Please select an item first", "Plinkard", MB_ICONINFORMATION);
    return nullptr;
}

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

// A top-level window whose title is exactly `title`, letter case included.
HWND FindTopLevel(const char* title) {
    for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, title); window;
         window = FindWindowExA(nullptr, window, nullptr, title)) {
        char text[64] = "";
        GetWindowTextA(window, text, sizeof text);
        if (lstrcmpA(text, title) == 0) return window;
    }
    return nullptr;
}

} // namespace

void OpenSelectedFolder(HWND mainWindow) {
    TallyNode* node = SelectedNode(mainWindow);
    if (!node) return;
    char path[PATH_BUFFER] = "";
    node->GetNameText(path, PATH_BUFFER);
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
    node->GetNameText(path, PATH_BUFFER);
    GlobalUnlock(block);
    // The survey runs here, on the main window's thread; the node goes with
    // the old results, and the block is freed by the survey.
    SurveyThreadProc(block);
}

void FindSelectedType(HWND mainWindow) {
    TallyNode* node = SelectedNode(mainWindow);
    if (!node) return;
    char patterns[PATH_BUFFER] = "";
    char root[PATH_BUFFER] = "";
    node->GetExtensionsText(patterns);
    if (Survey* survey = MainSurvey(mainWindow)) {
        if (survey->rootPath) survey->rootPath->CopyTo(root, PATH_BUFFER);
    }
    Launch(mainWindow, "Find", root);

    // The search window may open later than the launch returns; wait for it,
    // sleeping between looks rather than spinning.
    DWORD start = GetTickCount();
    HWND findWindow = FindTopLevel(FIND_TITLE);
    while (!findWindow && GetTickCount() - start < FIND_WAIT_MS) {
        Sleep(FIND_RETRY_MS);
        findWindow = FindTopLevel(FIND_TITLE);
    }
    if (!findWindow) return;
    HWND page = FindWindowExA(findWindow, nullptr, nullptr, FIND_PAGE_TITLE);
    if (!page) return;
    HWND nameField = GetDlgItem(page, FIND_NAMEFIELD_ID);
    if (!nameField) return;
    SendMessageA(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(patterns));
}

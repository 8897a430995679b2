#include "app/main_window.h"

#include <shlobj.h>

#include <cstring>
#include <new>
#include <string>

#include "app/about.h"
#include "app/entry.h"
#include "app/help.h"
#include "app/item_commands.h"
#include "app/process_state.h"
#include "app/progress_dialog.h"
#include "app/survey_driver.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/results_list.h"
#include "results/status_bar.h"

Platform* MainWindowPlatform = nullptr;

namespace {

// The progress sink lives beside the three objects; the extra bytes are
// fully laid out, so it hangs on a window property.
const char kProgressSinkProperty[] = "PlinkardProgressSink";

// A close came while a worker survey ran: the window goes when it has ended.
bool ClosePending = false;

template <typename T>
T* Slot(HWND window, int index) {
    return reinterpret_cast<T*>(static_cast<LONG_PTR>(GetWindowLongA(window, index)));
}

void SetSlot(HWND window, int index, const void* pointer) {
    SetWindowLongA(window, index, static_cast<LONG>(reinterpret_cast<LONG_PTR>(pointer)));
}

void StartWorkerSurvey(HGLOBAL block) {
    // Busy from here, not only once the worker gets going: its first steps
    // wait for this thread, and a menu opened meanwhile must already be gray.
    SurveyBusy = 1;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, WorkerSurveyThreadProc, block, 0, &threadId);
    if (thread == nullptr) {
        SurveyBusy = 0;
        GlobalFree(block);
        return;
    }
    ++WorkerSurveysRunning;
    CloseHandle(thread); // detached: it reports its end with UM_SURVEYDONE
}

LRESULT OnCreate(HWND window) {
    StatusBar* statusBar = new (std::nothrow) StatusBar(window);
    ResultsList* results = new (std::nothrow) ResultsList(AppInstance, window);
    if (results == nullptr || !results->created) {
        delete results;
        delete statusBar;
        return -1;
    }
    ProgressDialog* progress = new (std::nothrow) ProgressDialog;
    Platform& platform = MainWindowPlatform != nullptr ? *MainWindowPlatform : DefaultPlatform();
    Survey* survey = new (std::nothrow) Survey(results, statusBar, platform, progress);
    SetSlot(window, SLOT_RESULTS, results);
    SetSlot(window, SLOT_SURVEY, survey);
    SetWindowWord(window, SLOT_VIEWMODE, VIEW_BYTYPE);
    SetSlot(window, SLOT_STATUSBAR, statusBar);
    SetPropA(window, kProgressSinkProperty, progress);
    SetMenuContextHelpId(GetMenu(window), HELPID_MAINMENU);
    SurveyBusy = 0;
    CloseRequested = 0;
    ClosePending = false;
    return 0;
}

void OnDestroy(HWND window) {
    ResultsList* results = MainResults(window);
    Survey* survey = MainSurvey(window);
    StatusBar* statusBar = MainStatusBar(window);
    ProgressDialog* progress = static_cast<ProgressDialog*>(RemovePropA(window, kProgressSinkProperty));
    // The children are destroyed after this and still notify: nothing may
    // reach the deleted objects through the slots.
    SetSlot(window, SLOT_RESULTS, nullptr);
    SetSlot(window, SLOT_SURVEY, nullptr);
    SetSlot(window, SLOT_STATUSBAR, nullptr);
    delete results;
    delete survey;
    delete statusBar;
    delete progress;
    CloseHelpIfUsed(window);
    PostQuitMessage(0);
}

void OnSize(HWND window, LPARAM lParam) {
    int width = LOWORD(lParam);
    int height = HIWORD(lParam);
    if (ResultsList* results = MainResults(window)) results->Resize(width, height);
    if (StatusBar* statusBar = MainStatusBar(window)) statusBar->Resize(width, height);
}

void OnInitMenu(HWND window, HMENU menu) {
    int mode = MainViewMode(window);
    UINT enable = SurveyBusy ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(menu, 0, MF_BYPOSITION | enable);
    EnableMenuItem(menu, 1, MF_BYPOSITION | enable);
    if (mode < VIEW_BYTYPE || mode > VIEW_BYROOTFOLDER) return;
    CheckMenuItem(menu, IDM_BYTYPE, MF_BYCOMMAND | (mode == VIEW_BYTYPE ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYFOLDER, MF_BYCOMMAND | (mode == VIEW_BYFOLDER ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYROOTFOLDER, MF_BYCOMMAND | (mode == VIEW_BYROOTFOLDER ? MF_CHECKED : MF_UNCHECKED));
}

void ChooseFolderAndSurvey(HWND window) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 260);
    if (block == nullptr) return;
    char* buffer = static_cast<char*>(GlobalLock(block));
    IMalloc* allocator = nullptr;
    if (buffer == nullptr || FAILED(SHGetMalloc(&allocator))) {
        if (buffer != nullptr) GlobalUnlock(block);
        GlobalFree(block);
        return;
    }
    BROWSEINFOA browse{};
    browse.hwndOwner = window;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = buffer;
    browse.lpszTitle = "Choose a folder to retrieve information for";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = nullptr;
    browse.lParam = 0;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (chosen == nullptr) {
        GlobalUnlock(block);
        GlobalFree(block);
    } else {
        if (SHGetPathFromIDListA(chosen, buffer)) {
            GlobalUnlock(block);
            StartWorkerSurvey(block);
        } else {
            GlobalUnlock(block);
            GlobalFree(block);
        }
        allocator->Free(chosen);
    }
    allocator->Release();
}

void ChooseView(HWND window, int mode) {
    Survey* survey = MainSurvey(window);
    if (survey == nullptr) return;
    SetWindowWord(window, SLOT_VIEWMODE, static_cast<WORD>(mode));
    survey->FillResults(mode);
}

bool OnCommand(HWND window, UINT command) {
    switch (command) {
    case IDM_NEW: ChooseFolderAndSurvey(window); break;
    case IDM_EXIT: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case IDM_BYTYPE: ChooseView(window, VIEW_BYTYPE); break;
    case IDM_BYFOLDER: ChooseView(window, VIEW_BYFOLDER); break;
    case IDM_BYROOTFOLDER: ChooseView(window, VIEW_BYROOTFOLDER); break;
    case IDM_GRAPH:
        if (Survey* survey = MainSurvey(window)) survey->ShowGraph(window);
        break;
    case IDM_FIND: FindSelectedType(window); break;
    case IDM_OPEN: OpenSelectedFolder(window); break;
    case IDM_STARTHERE: StartFromSelectedFolder(window); break;
    case IDM_HELPTOPICS: ShowHelpTopics(window); break;
    case IDM_ABOUT: ShowAboutBox(); break;
    default: return false;
    }
    return true;
}

// Destroying the window while a worker still walks would free what it uses:
// ask it to stop and let UM_SURVEYDONE destroy the window.
bool DeferCloseForWorker(HWND window) {
    if (WorkerSurveysRunning == 0) return false;
    CloseRequested = 1;
    if (Survey* survey = MainSurvey(window)) survey->cancelRequested = 1;
    ClosePending = true;
    return true;
}

void OnSurveyDone(HWND window) {
    if (WorkerSurveysRunning > 0) --WorkerSurveysRunning;
    if (ClosePending && WorkerSurveysRunning == 0) DestroyWindow(window);
}

void OnStartSurvey(LPARAM lParam) {
    const std::string path = CommandLinePath(reinterpret_cast<const char*>(lParam));
    if (path.empty()) return;
    HGLOBAL block = MakePathBlock(path.c_str(), path.size() + 1);
    if (block != nullptr) StartWorkerSurvey(block);
}

} // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE: OnSize(window, lParam); return 0;
    case WM_NOTIFY:
        if (ResultsList* results = MainResults(window)) return results->OnNotify(window, message, wParam, lParam);
        return 0;
    case WM_HELP: OnHelpRequest(window, reinterpret_cast<const HELPINFO*>(lParam)); return 0;
    case WM_COMMAND:
        if (OnCommand(window, LOWORD(wParam))) return 0;
        break;
    case WM_INITMENU: OnInitMenu(window, reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_CLOSE:
        if (DeferCloseForWorker(window)) return 0;
        break;
    case UM_STARTSURVEY: OnStartSurvey(lParam); return 0;
    case UM_SURVEYDONE: OnSurveyDone(window); return 0;
    case UM_FILLRESULTS:
        if (Survey* survey = MainSurvey(window)) survey->FillResults(static_cast<int>(wParam));
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ResultsList* MainResults(HWND mainWindow) { return Slot<ResultsList>(mainWindow, SLOT_RESULTS); }
Survey* MainSurvey(HWND mainWindow) { return Slot<Survey>(mainWindow, SLOT_SURVEY); }
StatusBar* MainStatusBar(HWND mainWindow) { return Slot<StatusBar>(mainWindow, SLOT_STATUSBAR); }
int MainViewMode(HWND mainWindow) { return static_cast<int16_t>(GetWindowWord(mainWindow, SLOT_VIEWMODE)); }

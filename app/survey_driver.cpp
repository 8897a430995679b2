#include "app/survey_driver.h"

#include <cstring>

#include "app/main_window.h"
#include "app/process_state.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/results_list.h"

namespace {
const char kTitleSuffix[] = " - Plinkard";
}

void BuildSurveyTitle(char* title, int size, const char* path) {
    const int suffixLength = static_cast<int>(sizeof kTitleSuffix) - 1;
    if (size <= suffixLength) {
        if (size > 0) title[0] = '\0';
        return;
    }
    int pathLength = static_cast<int>(std::strlen(path));
    int room = size - 1 - suffixLength;
    if (pathLength > room) pathLength = room;
    std::memcpy(title, path, pathLength);
    std::memcpy(title + pathLength, kTitleSuffix, sizeof kTitleSuffix);
}

HGLOBAL MakePathBlock(const char* path, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr) return nullptr;
    char* buffer = static_cast<char*>(GlobalLock(block));
    if (buffer == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    lstrcpynA(buffer, path, static_cast<int>(size));
    GlobalUnlock(block);
    return block;
}

DWORD WINAPI SurveyThreadProc(LPVOID pathBlock) {
    HGLOBAL block = static_cast<HGLOBAL>(pathBlock);
    const char* path = static_cast<const char*>(GlobalLock(block));
    HWND main = MainWindowHandle;
    Survey* survey = MainSurvey(main);
    ResultsList* results = MainResults(main);
    int mode = MainViewMode(main);
    if (survey == nullptr || path == nullptr) {
        if (path != nullptr) GlobalUnlock(block);
        GlobalFree(block);
        return 0;
    }

    char title[300];
    BuildSurveyTitle(title, sizeof title, path);
    SetWindowTextA(main, title);
    if (results != nullptr) results->Reset(1);
    SurveyBusy = 1;
    survey->SetRoot(path);
    ProgressDialogHandle = static_cast<HWND>(survey->Prepare(AppInstance, main));
    // Prepare clears the cancel flag, so a close during its count is re-read here.
    if (CloseRequested) survey->cancelRequested = 1;
    int32_t completed = survey->Run();
    if (CloseRequested) {
        // The window is closing: nothing to show.
    } else if (completed) {
        // The fill is the main window's own work, so its list messages stay
        // on its thread; the mode is the one read at the start.
        SendMessageA(main, UM_FILLRESULTS, static_cast<WPARAM>(mode), 0);
    } else if (survey->RootTooLong()) {
        char text[160];
        wsprintfA(text, "The folder's path is too long to survey: %d characters, at most %d.",
                  static_cast<int>(survey->rootPath->Length()), static_cast<int>(survey->platform.LongestFolder()));
        MessageBoxA(main, text, "Plinkard", MB_ICONINFORMATION);
    } else {
        MessageBoxA(main, "Search cancelled or failed to complete", "Plinkard", MB_ICONINFORMATION);
    }
    ProgressDialogHandle = nullptr;
    SurveyBusy = 0;
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}

DWORD WINAPI WorkerSurveyThreadProc(LPVOID pathBlock) {
    SurveyThreadProc(pathBlock);
    PostMessageA(MainWindowHandle, UM_SURVEYDONE, 0, 0);
    return 0;
}

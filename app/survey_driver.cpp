#include "app/survey_driver.h"

#include <objbase.h>

#include <cstring>

#include "app/main_window.h"
#include "app/main_window_state.h"
#include "app/process_state.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/text_string.h"
#include "res/resource.h"
#include "ui/results_list.h"

BOOL(WINAPI* PostToMainWindow)(HWND, UINT, WPARAM, LPARAM) = PostMessageA;

namespace {

const char kTitleSuffix[] = " - " PROGRAM_NAME;

// File and View stay gray for as long as this lives.
class BusyWhileAlive {
public:
    explicit BusyWhileAlive(MainWindowState* state) : state(state) {
        if (state != nullptr) state->surveyBusy = 1;
    }
    ~BusyWhileAlive() {
        if (state != nullptr) state->surveyBusy = 0;
    }
    BusyWhileAlive(const BusyWhileAlive&) = delete;
    BusyWhileAlive& operator=(const BusyWhileAlive&) = delete;

private:
    MainWindowState* state;
};

int OutcomeOf(const Survey& survey, int32_t completed) {
    return static_cast<int>(completed != 0           ? SurveyOutcome::Complete
                            : survey.cancelRequested ? SurveyOutcome::Cancelled
                                                     : SurveyOutcome::Failed);
}

// One survey for the main window; `onWorker` tells whether it runs on a
// worker thread of its own or on the main window's thread. A worker gets
// back the progress dialog, which it destroys once it is done with the
// window's objects; null when there is none left.
HWND RunSurvey(HGLOBAL block, bool onWorker) {
    const char* path = static_cast<const char*>(GlobalLock(block));
    HWND main = MainWindowHandle;
    MainWindowState* state = MainState(main);
    BusyWhileAlive busy(state);
    Survey* survey = MainSurvey(main);
    ResultsList* results = MainResults(main);
    int mode = MainViewMode(main);
    if (survey == nullptr || state == nullptr || path == nullptr) {
        if (path != nullptr) GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }

    // The window shows nothing of this survey until its walk has begun.
    state->progress.walkBegun = false;
    SetRunningTitle(main, path);
    if (results != nullptr) results->Reset(1);
    state->lastSurveyPath = path;
    survey->SetRoot(path);
    survey->Prepare();
    const int outcome = OutcomeOf(*survey, survey->Run());

    // The walk is over. Taking the dialog down can take a while (without a
    // window manager Wine waits for one), so a worker tells the main window
    // first, which shows the outcome meanwhile, and leaves the dialog to the
    // very end; on the main window's thread the outcome follows the dialog.
    HWND dialog = state->progress.TakeDialog();
    if (!onWorker || !PostToMainWindow(main, UM_SURVEYENDED, static_cast<WPARAM>(outcome), mode)) {
        if (dialog != nullptr) DestroyWindow(dialog);
        dialog = nullptr;
        if (onWorker) SendMessageA(main, UM_SURVEYENDED, static_cast<WPARAM>(outcome), mode);
        else ShowSurveyOutcome(main, outcome, mode);
    }
    // While the list shows the rows: the order of their names, so that a
    // sort by name need not compare texts. Still busy, so no new survey can
    // free the tallies meanwhile; after a stopped walk a view shows the
    // tallies gathered, which are learnt too.
    if (results != nullptr && !state->closeRequested) results->LearnNameOrder(*survey);
    GlobalUnlock(block);
    GlobalFree(block);
    return dialog;
}

} // namespace

void BuildSurveyTitle(char* title, int size, const char* path) {
    const int suffixLength = static_cast<int>(sizeof kTitleSuffix) - 1;
    if (size <= suffixLength) {
        if (size > 0) title[0] = '\0';
        return;
    }
    // The path is cut, whole characters at a time, to leave room for the suffix.
    CopyBoundedText(title, path, size - suffixLength);
    std::strcat(title, kTitleSuffix);
}

void SetSurveyTitle(HWND window, const char* path) {
    char title[SURVEY_TITLE_SIZE];
    BuildSurveyTitle(title, sizeof title, path);
    SetWindowTextA(window, title);
}

void SetRunningTitle(HWND window, const char* path) {
    char title[SURVEY_TITLE_SIZE];
    BuildSurveyTitle(title, sizeof title, path);
    SetWindowTextA(window, (std::string(SURVEY_RUNNING_PREFIX) + title).c_str());
}

HGLOBAL MakePathBlock(const char* path, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr) return nullptr;
    char* buffer = static_cast<char*>(GlobalLock(block));
    if (buffer == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    CopyBoundedText(buffer, path, static_cast<int32_t>(size));
    GlobalUnlock(block);
    return block;
}

DWORD WINAPI SurveyThreadProc(LPVOID pathBlock) {
    RunSurvey(static_cast<HGLOBAL>(pathBlock), false);
    return 0;
}

DWORD WINAPI WorkerSurveyThreadProc(LPVOID pathBlock) {
    // The shell's type names and icons are asked on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND main = MainWindowHandle;
    MainWindowState* state = MainState(main);
    HWND dialog = RunSurvey(static_cast<HGLOBAL>(pathBlock), true);
    // The last touch of the window's objects: from here the window may go,
    // while this thread takes its dialog down.
    if (state != nullptr) state->workerSurveysRunning -= 1;
    PostToMainWindow(main, UM_SURVEYDONE, 0, 0);
    if (dialog != nullptr) DestroyWindow(dialog);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

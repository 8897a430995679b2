#pragma once
#include <windows.h>

#include <atomic>

#include "engine/survey_sinks.h"
#include "results/progress_texts.h"

class StatusSink;

// The procedure of IDD_SEARCHING: places the dialog by its owner where it
// covers the least of the list (ProgressDialogPlace) and
// turns Cancel (button, Esc, close box) into a cancel of the WindowProgress
// given as creation data. Runs on the thread that created the dialog, the
// survey's.
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Where the dialog goes (its top left corner) for an owner window at
// `owner` (screen coordinates): where it covers the least of the list.
POINT ProgressDialogPlace(const RECT& owner, const RECT& dialog);

// How a survey of the main window shows its progress: the status bar's
// texts, and the modeless progress dialog IDD_SEARCHING, which opens as the
// walk begins and moves its bar (the folders done of those known) and
// counter while the tree is walked. Every call but
// RequestCancel comes from the survey's thread, which owns the dialog; the
// dialog's messages are handled while the survey asks whether to stop.
// Without a dialog (it could not be made) the survey runs on, and only a
// close of the main window stops it.
class WindowProgress final : public SurveyProgress {
public:
    // `closeRequested` stops every survey while it is set.
    WindowProgress(HINSTANCE instance, HWND owner, StatusSink* statusBar, const std::atomic<int>& closeRequested);
    ~WindowProgress();
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    void WalkBegan() override;
    void Standing(const SurveyStanding& standing) override;
    void FolderNotListed(const std::string& folder, ListingProblem problem) override;
    // The status bar's part; the dialog stays until TakeDialog.
    void SurveyEnded(SurveyOutcome outcome) override;
    bool CancelRequested() override;

    // The dialog's Cancel.
    void RequestCancel() { cancelPressed = true; }
    // The walk has begun (its collections are the new survey's): set as it
    // begins, cleared by whoever starts the next survey before its results go.
    std::atomic<bool> walkBegun{false};
    // Hands the ended survey's dialog to the caller, its thread, which
    // destroys it; null when there was none.
    HWND TakeDialog();

private:
    void Begin();
    void ShowCounter();
    void HandleDialogMessages();

    HINSTANCE instance;
    HWND owner;
    StatusBarProgress status;
    const std::atomic<int>& closeRequested;
    HWND dialog = nullptr;
    bool begun = false;
    std::atomic<bool> cancelPressed{false};
    ProgressCounter counter;
    int32_t shownPosition = 0;
    DWORD lastHandled = 0;
};

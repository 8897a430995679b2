#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

// What a survey is asked to do: the folder, as it was given, and the view
// the list is to show when it ends.
struct SurveyRequest {
    std::string path;
    int view = 0;
    bool dotFolders = false; // folders starting with '.' surveyed too
};

// What a survey that was not run at all (the window has no Survey) posts
// for its outcome; no SurveyOutcome has this value.
constexpr int SURVEY_NOT_RUN = -1;

// The steps of one survey that the job runs on its thread, in this order:
// `run` surveys and gives the outcome (a SurveyOutcome, or SURVEY_NOT_RUN);
// then the job tells the window (UM_SURVEYENDED); then `afterEnd`.
// `closeDialog` takes the progress dialog down: after `afterEnd`, or, when
// the end must be sent rather than posted, before it is sent, so that the
// window's answer does not wait behind the dialog.
struct SurveySteps {
    std::function<int(const SurveyRequest&)> run;
    std::function<void()> afterEnd;
    std::function<void()> closeDialog;
};

// One survey on a thread of its own, which COM is ready on (apartment-
// threaded) for the shell's type names and icons. When the survey is over
// the job posts UM_SURVEYENDED to `window` exactly once (wParam: the
// outcome, lParam: the request's view), sending it when the post fails.
// The thread is joined by Join or when the job goes; meanwhile the messages
// that the thread sends to this one are handled, so that it can finish.
class SurveyJob {
public:
    // Null when no thread can be had; nothing is posted then.
    static std::unique_ptr<SurveyJob> Start(HWND window, std::unique_ptr<SurveyRequest> request, SurveySteps steps);
    ~SurveyJob();
    SurveyJob(const SurveyJob&) = delete;
    SurveyJob& operator=(const SurveyJob&) = delete;

    const SurveyRequest& Request() const { return *request; }
    // Waits until the thread has ended. The thread that started the job.
    void Join();
    // Whether the thread has not ended yet.
    bool ThreadRunning() const;

private:
    SurveyJob(HWND window, std::unique_ptr<SurveyRequest> request, SurveySteps steps);
    static DWORD WINAPI ThreadProc(LPVOID job);
    void RunOnThread();

    HWND window;
    std::unique_ptr<SurveyRequest> request;
    SurveySteps steps;
    HANDLE thread = nullptr;
};

// How the job posts to the window: PostMessageA, which tests may replace
// to make a post fail.
extern BOOL(WINAPI* PostToMainWindow)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

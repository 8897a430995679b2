/*
 * Runs one survey on a thread of its own and tells a window how it ended. Start hands the thread a
 * bare pointer to the new job, and the thread works through the steps, choosing their order by
 * whether the post succeeds. The destructor joins before the members go, so that pointer stays
 * good for as long as the thread uses it.
 */
#include "app/survey_job.h"

#include <objbase.h>

#include <new>
#include <utility>

#include "ui/window_messages.h"

BOOL(WINAPI* PostToMainWindow)(HWND, UINT, WPARAM, LPARAM) = PostMessageA;

SurveyJob::SurveyJob(HWND window, std::unique_ptr<SurveyRequest> request, SurveySteps steps)
    : window(window), request(std::move(request)), steps(std::move(steps)) {}

std::unique_ptr<SurveyJob> SurveyJob::Start(HWND window, std::unique_ptr<SurveyRequest> request, SurveySteps steps) {
    if (request == nullptr) return nullptr;
    std::unique_ptr<SurveyJob> job(new (std::nothrow) SurveyJob(window, std::move(request), std::move(steps)));
    if (job == nullptr) return nullptr;
    DWORD threadId = 0;
    // The thread may be running before the handle is stored here, which does no harm: RunOnThread
    // reads the window, request and steps, all set by the constructor, and not the handle. On
    // failure the handle stays null, so the destructor neither waits nor closes.
    job->thread = CreateThread(nullptr, 0, ThreadProc, job.get(), 0, &threadId);
    if (job->thread == nullptr) return nullptr;
    return job;
}

SurveyJob::~SurveyJob() {
    Join();
    if (thread != nullptr) CloseHandle(thread);
}

DWORD WINAPI SurveyJob::ThreadProc(LPVOID job) {
    static_cast<SurveyJob*>(job)->RunOnThread();
    return 0;
}

void SurveyJob::RunOnThread() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int outcome = steps.run ? steps.run(*request) : SURVEY_NOT_RUN;
    const WPARAM said = static_cast<WPARAM>(outcome);
    const LPARAM view = static_cast<LPARAM>(request->view);
    if (PostToMainWindow(window, UM_SURVEYENDED, said, view)) {
        if (steps.afterEnd) steps.afterEnd();
        if (steps.closeDialog) steps.closeDialog();
    } else {
        // A full queue: the window is told at once, and answers while the
        // dialog is already gone.
        if (steps.closeDialog) steps.closeDialog();
        SendMessageA(window, UM_SURVEYENDED, said, view);
        if (steps.afterEnd) steps.afterEnd();
    }
    if (SUCCEEDED(com)) CoUninitialize();
}

bool SurveyJob::ThreadRunning() const { return thread != nullptr && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

void SurveyJob::Join() {
    if (thread == nullptr) return;
    // The thread may be sending to this one (the list, the status bar, the
    // dialog's owner) on its way out: those messages are handled here.
    for (;;) {
        // With one handle, WAIT_OBJECT_0 means that the thread has ended and WAIT_OBJECT_0 + 1
        // that a sent message waits. PeekMessageA delivers sent messages as it looks, and posted
        // ones stay in the queue.
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (woken != WAIT_OBJECT_0 + 1) break;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

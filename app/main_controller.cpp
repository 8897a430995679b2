#include "app/main_controller.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "engine/wide_text.h"
#include "res/resource.h"
#include "results/age_view.h"
#include "results/file_rows.h"
#include "results/fill_results.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/view_mode.h"
#include "ui/results_list.h"
#include "ui/status_bar.h"

namespace {

const char kTitleSuffix[] = " - " PROGRAM_NAME;

// The reason a root could not be surveyed at all, as the box says it.
std::string NotSurveyedText(const Survey& survey) {
    if (survey.RootTooLong()) {
        char why[120];
        wsprintfA(why, "its path is too long to survey: %d characters, at most %d.",
                  static_cast<int>(survey.RootLength()), static_cast<int>(survey.platform.LongestFolder()));
        return survey.givenRoot + "\n\nThe folder could not be surveyed: " + why;
    }
    const bool listed = !survey.unlisted.empty();
    const std::string folder = listed ? survey.unlisted.front().folder : survey.givenRoot;
    const char* why = ListingProblemText(listed ? survey.unlisted.front().problem : ListingProblem::Failed);
    return folder + "\n\nThe folder could not be surveyed: " + why + ".";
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

MainController::MainController(HINSTANCE instance, HWND window, Platform& platform, ResultsListSetup setup)
    : window(window), statusBar(new (std::nothrow) StatusBar(window, IDC_STATUS)),
      progress(instance, window, statusBar.get(), closeRequested), icons(platform), viewMode(VIEW_BYTYPE) {
    setup.icons = &icons;
    // The rows are the survey's tallies, which a survey that runs adds to.
    setup.holdTallies = [this] {
        return survey != nullptr ? survey->HoldStanding() : std::unique_lock<std::recursive_mutex>();
    };
    results.reset(new (std::nothrow) ResultsList(instance, window, std::move(setup)));
    survey.reset(new (std::nothrow) Survey(&icons, &progress, platform));
}

std::unique_ptr<MainController> MainController::Create(HINSTANCE instance, HWND window, Platform& platform,
                                                       ResultsListSetup setup) {
    std::unique_ptr<MainController> made(new (std::nothrow)
                                             MainController(instance, window, platform, std::move(setup)));
    if (made == nullptr || made->results == nullptr || !made->results->created) return nullptr;
    if (made->statusBar != nullptr) made->statusBar->SetText("");
    return made;
}

MainController::~MainController() {
    // A survey still running stops, and its thread is joined before what it
    // uses goes.
    if (job != nullptr) {
        closeRequested = 1;
        if (survey != nullptr) survey->cancelRequested = 1;
        job.reset();
    }
}

const ShownList& MainController::Shown() const { return results->Model(); }

std::unique_ptr<Survey> MainController::SwapSurvey(std::unique_ptr<Survey> other) {
    std::swap(survey, other);
    return other;
}

bool MainController::CanExport() const { return !Busy() && survey != nullptr && survey->finishedAt != 0; }

bool MainController::CanCopy() const {
    if (survey == nullptr) return false;
    return Busy() ? progress.walkBegun.load() : survey->finishedAt != 0;
}

bool MainController::CanSaveSurvey() const { return CanExport() && survey->outcome != SurveyOutcome::Cancelled; }

bool MainController::HasFoldersNotRead() const { return survey != nullptr && survey->Standing().foldersNotRead != 0; }

TallyNode* MainController::SelectedRow() {
    if (TallyNode* node = results->Model().FirstSelected()) {
        if (!IsGoneRow(node)) return node;
        MessageBoxA(window, "This row is of the saved survey only: it is gone now.", PROGRAM_NAME, MB_ICONINFORMATION);
        return nullptr;
    }
    MessageBoxA(window, "Please select an item first", PROGRAM_NAME, MB_ICONINFORMATION);
    return nullptr;
}

bool MainController::IsGoneRow(const TallyNode* node) const {
    return comparison != nullptr && comparison->IsGone(node);
}

void MainController::ShowView(int mode) {
    if (survey == nullptr) return;
    viewMode = mode;
    if (Busy()) {
        ShowSurveyAsItStands();
        FocusListIfActive();
        return;
    }
    FillView(mode);
    results->Draw();
    // Once the view's rows are shown, nothing points at the drill-downs' rows.
    LeaveDrillDowns();
    // After a fill the keys work on the rows at once, unless the user is in
    // another window meanwhile.
    FocusListIfActive();
}

void MainController::Refill() { ShowView(viewMode); }

void MainController::FillView(int mode) {
    if (mode == VIEW_BYAGE) {
        std::unique_ptr<DrillDown> ages = AgesOf(*survey);
        FillPart(*ages, &results->Model(), statusBar.get());
        ShowSurveyTotals(*survey, statusBar.get(), nullptr);
        // The old periods go once the list has left their rows, and no way back points at them.
        LeaveDrillDowns();
        ageView = std::move(ages);
    } else if (mode == VIEW_FILES) {
        results->Model().ShowFiles(std::make_shared<FileView>(LargestFilesOf(*survey, units)));
        ShowSurveyTotals(*survey, statusBar.get(), nullptr);
    } else {
        FillResults(*survey, &results->Model(), statusBar.get(), mode, comparison.get());
    }
}

void MainController::FocusList() {
    if (HWND list = GetDlgItem(window, IDC_RESULTS)) SetFocus(list);
}

void MainController::FocusListIfActive() {
    if (GetActiveWindow() == window) FocusList();
}

void MainController::SetTitle(const std::string& shown) {
    title = shown;
    char text[SURVEY_TITLE_SIZE];
    BuildSurveyTitle(text, sizeof text, shown.c_str());
    SetWindowTextA(window, text);
}

void MainController::SetComparison(std::unique_ptr<ListComparison> next) {
    std::unique_ptr<ListComparison> old = std::move(comparison);
    comparison = std::move(next);
    Refill();
}

const DrillDown& MainController::PushDrillDown(std::unique_ptr<DrillDown> part, const std::string& partTitle) {
    DrillLevel level;
    level.cameFrom = results->SaveShown();
    level.titleThen = title;
    level.title = partTitle;
    level.part = std::move(part);
    drillDowns.push_back(std::move(level));
    return *drillDowns.back().part;
}

void MainController::ShowDrillDown(std::unique_ptr<DrillDown> part, const std::string& partTitle) {
    if (part == nullptr) return;
    FillPart(PushDrillDown(std::move(part), partTitle), &results->Model(), statusBar.get());
    results->Draw();
    SetTitle(partTitle);
    FocusListIfActive();
}

void MainController::ShowFilesDrillDown(std::unique_ptr<DrillDown> part, std::shared_ptr<const FileView> files,
                                        const std::string& partTitle) {
    if (part == nullptr || files == nullptr) return;
    ShowPartTotals(PushDrillDown(std::move(part), partTitle), statusBar.get());
    results->Model().ShowFiles(std::move(files));
    results->Draw();
    SetTitle(partTitle);
    FocusListIfActive();
}

bool MainController::GoBack() {
    if (survey == nullptr || Busy() || drillDowns.empty()) return false;
    const DrillLevel& top = drillDowns.back();
    // The rows leave the part before it goes.
    results->ShowAgain(top.cameFrom);
    if (drillDowns.size() > 1) {
        ShowPartTotals(*drillDowns[drillDowns.size() - 2].part, statusBar.get());
    } else {
        ShowSurveyTotals(*survey, statusBar.get(), top.cameFrom.Comparison());
    }
    SetTitle(top.titleThen);
    drillDowns.pop_back();
    FocusListIfActive();
    return true;
}

std::vector<const TallyNode*> MainController::MainViewRows() const {
    if (drillDowns.empty()) return {};
    const std::vector<TallyNode*>& rows = drillDowns.front().cameFrom.Rows();
    return std::vector<const TallyNode*>(rows.begin(), rows.end());
}

void MainController::LeaveDrillDowns() {
    if (drillDowns.empty()) return;
    SetTitle(drillDowns.front().titleThen);
    drillDowns.clear();
}

void MainController::DropDrillDowns() {
    if (drillDowns.empty()) return;
    // The view they began from, whose tallies live until the survey clears
    // them: its context menu is the one offered while the survey runs.
    results->ShowAgain(drillDowns.front().cameFrom);
    LeaveDrillDowns();
}

// ---- The survey ----

void MainController::StartSurvey(const std::string& path) {
    // One survey at a time; the last one's thread may still be taking its
    // dialog down.
    if (Busy()) return;
    job.reset();
    auto request = std::make_unique<SurveyRequest>();
    request->path = path;
    request->view = viewMode;
    request->dotFolders = includeDotFolders;
    if (survey != nullptr) {
        // The drill-downs are parts of the survey about to go, and the rows
        // point at its tallies: both go, here, before the worker frees them.
        DropDrillDowns();
        results->ForgetSurvey();
        ageView.reset();
        // Nothing of the new survey is shown until its walk has begun.
        progress.walkBegun = false;
        title = path;
        char text[SURVEY_TITLE_SIZE];
        BuildSurveyTitle(text, sizeof text, path.c_str());
        SetWindowTextA(window, (std::string(SURVEY_RUNNING_PREFIX) + text).c_str());
        lastSurveyPath = path;
    }
    SurveySteps steps;
    steps.run = [this](const SurveyRequest& asked) { return RunSurvey(asked); };
    // While the list shows the rows: the order of their names, so that a
    // sort by name need not compare texts. No new survey can free the
    // tallies meanwhile (the next one joins this job first); after a stopped
    // walk a view shows the tallies gathered, which are learnt too.
    steps.afterEnd = [this] {
        if (survey != nullptr && !closeRequested) results->LearnNameOrder(*survey);
    };
    // Taking the dialog down can take a while (without a window manager
    // Wine waits for one), so it goes after the window has been told.
    steps.closeDialog = [this] {
        if (HWND dialog = progress.TakeDialog()) DestroyWindow(dialog);
    };
    jobEnded = false;
    job = SurveyJob::Start(window, std::move(request), std::move(steps));
    if (job == nullptr) {
        jobEnded = true;
        if (!title.empty()) SetTitle(title);
        return;
    }
    liveInterval = LIVE_REFRESH_MS;
    SetTimer(window, TIMER_LIVE, liveInterval, nullptr);
}

int MainController::RunSurvey(const SurveyRequest& request) {
    if (survey == nullptr) return SURVEY_NOT_RUN;
    survey->SetRoot(request.path.c_str());
    survey->choices.dotFolders = request.dotFolders;
    survey->Prepare();
    survey->Run();
    return static_cast<int>(survey->outcome);
}

int MainController::WorkersRunning() const { return job != nullptr && (!jobEnded || job->ThreadRunning()) ? 1 : 0; }

void MainController::OnSurveyEnded(int outcome, int) {
    jobEnded = true;
    KillTimer(window, TIMER_LIVE);
    if (closeRequested) {
        // A close waited for this survey: the window goes now. A sender
        // waits no longer, so that its thread can end.
        if (InSendMessage()) ReplyMessage(0);
        job.reset();
        DestroyWindow(window);
        return;
    }
    ShowSurveyOutcome(outcome);
}

void MainController::ShowSurveyOutcome(int outcome) {
    if (closeRequested || outcome == SURVEY_NOT_RUN || survey == nullptr) return;
    SetTitle(title);
    // The view the user chose last, during the survey too.
    const int mode = viewMode;
    if (outcome == static_cast<int>(SurveyOutcome::Failed) && survey->foldersSearched == 0) {
        // Only a root that could not be surveyed at all stops the window: it
        // says which and why.
        results->Model().Clear();
        results->Draw();
        ShowSurveyTotals(*survey, statusBar.get(), nullptr);
        MessageBoxA(window, NotSurveyedText(*survey).c_str(), PROGRAM_NAME, MB_ICONINFORMATION);
        return;
    }
    // Whatever was counted is shown, cancelled or with folders it could not
    // read, and the status bar says so.
    ShowEndedSurvey(mode);
}

void MainController::ShowEndedSurvey(int mode) {
    const ShownList before = results->SaveShown();
    const bool keep = before.Mode() == mode && before.Size() > 0;
    viewMode = mode;
    FillView(mode);
    if (keep) results->Model().KeepFrom(before);
    results->DrawAtPlace();
    LeaveDrillDowns();
    FocusListIfActive();
}

int MainController::LiveMode() const {
    // The largest files and the ages are known once the walk is over.
    return viewMode == VIEW_BYAGE || viewMode == VIEW_FILES ? VIEW_BYTYPE : viewMode;
}

void MainController::ShowSurveyAsItStands() {
    if (!Busy() || survey == nullptr || closeRequested || !progress.walkBegun) return;
    LARGE_INTEGER frequency{}, began{}, ended{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&began);
    std::vector<TallyNode*> rows;
    {
        // Held only while the collections are read: the walk waits meanwhile.
        // The tallies stay where they are until the next survey begins.
        auto hold = survey->HoldStanding();
        for (const TallyNode* node : TalliesOf(*survey, LiveMode())) rows.push_back(const_cast<TallyNode*>(node));
    }
    results->UpdateRows(LiveMode(), std::move(rows));
    ShowStandingTotals(survey->Standing(), statusBar.get());
    // Painted now, so that its cost is counted with the refresh's.
    UpdateWindow(results->listWindow);
    if (HWND bar = GetDlgItem(window, IDC_STATUS)) UpdateWindow(bar);
    QueryPerformanceCounter(&ended);
    // However many rows there are, the refreshes take at most a tenth of
    // this thread's time: a refresh that took longer comes less often.
    const double seconds = static_cast<double>(ended.QuadPart - began.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    const UINT interval = std::min<UINT>(LIVE_REFRESH_LONGEST_MS,
                                         std::max<UINT>(LIVE_REFRESH_MS, static_cast<UINT>(seconds * 10 * 1000)));
    if (interval != liveInterval) {
        liveInterval = interval;
        SetTimer(window, TIMER_LIVE, interval, nullptr);
    }
}

bool MainController::CancelOnEscape(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || !Busy() || survey == nullptr) return false;
    survey->cancelRequested = 1;
    return true;
}

void MainController::OnStatusNotify(const NMHDR* header) {
    if (header == nullptr || header->code != NM_CLICK) return;
    const int part = static_cast<int>(reinterpret_cast<const NMMOUSE*>(header)->dwItemSpec);
    const LRESULT length = SendMessageA(header->hwndFrom, SB_GETTEXTLENGTHA, part, 0);
    std::string text(LOWORD(length) + 1u, '\0');
    SendMessageA(header->hwndFrom, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    const std::string ending = kNotReadEnding;
    if (text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
        // As View > Folders Not Read... would: the command table opens it.
        SendMessageA(window, WM_COMMAND, IDM_FOLDERSNOTREAD, 0);
}

// ---- The window's messages ----

bool MainController::DeferClose() {
    if (!Busy()) {
        // An ended survey's thread may still be taking its dialog down.
        job.reset();
        return false;
    }
    // Destroying the window while the survey walks would free what it uses:
    // it is asked to stop, and the window goes when it has ended. The window
    // leaves the screen at once, as a closed window does.
    closeRequested = 1;
    if (survey != nullptr) survey->cancelRequested = 1;
    ShowWindow(window, SW_HIDE);
    return true;
}

void MainController::ToggleSizeUnits() {
    units = units == SizeUnits::Automatic ? SizeUnits::Kilobytes : SizeUnits::Automatic;
    results->SetUnits(units);
    if (statusBar == nullptr) return;
    statusBar->units = units;
    // The totals again, unless a survey runs and the bar tells of it.
    if (Busy() || survey == nullptr || survey->finishedAt == 0) return;
    if (const DrillLevel* drill = ShownDrillDown()) {
        ShowPartTotals(*drill->part, statusBar.get());
    } else {
        ShowSurveyTotals(*survey, statusBar.get(), results->Model().Comparison());
    }
}

void MainController::OnDropFiles(HDROP drop) {
    wchar_t path[MAX_PATH] = L"";
    const bool one = DragQueryFileW(drop, 0, path, MAX_PATH) > 0;
    DragFinish(drop);
    if (!one || Busy()) return;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    std::string text;
    if (!NarrowText(path, ProgramCodePage(), &text) || text.size() >= static_cast<size_t>(PATH_TEXT_SIZE)) return;
    StartSurvey(text);
    SetForegroundWindow(window);
}

void MainController::OnGetMinMaxInfo(MINMAXINFO* info) {
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), TRUE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    const LONG frameWidth = frame.right - frame.left;
    const LONG frameHeight = frame.bottom - frame.top;
    info->ptMinTrackSize.x = results->MinimumWidth() + frameWidth;
    info->ptMinTrackSize.y = 220 + frameHeight;
}

void MainController::OnSize(int width, int height) {
    results->Resize(width, height);
    if (statusBar != nullptr) statusBar->Resize(width, height);
}

#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/progress_dialog.h"
#include "app/survey_job.h"
#include "engine/text_string.h"
#include "engine/type_icons.h"
#include "results/drill_down.h"
#include "results/shown_list.h"
#include "ui/results_list.h"

class ListComparison;
struct FileView;
class Platform;
class StatusBar;
class Survey;
class TallyNode;

// One drill-down shown: the part, and what the list and the title showed
// before it, to go back to.
struct DrillLevel {
    std::unique_ptr<DrillDown> part;
    ShownList cameFrom;
    std::string titleThen; // the path or part the title named, " - Plinkard" aside
    std::string title;     // the part's title, " - Plinkard" aside: the graph's too
};

// The timers of the main window.
enum MainWindowTimer : UINT_PTR {
    TIMER_FINDWAIT = 2, // Find looks again for the search window to preset
    TIMER_LIVE = 3,     // a survey that runs shows its rows and totals as they stand
};

// How often a survey that runs shows its rows and totals, in milliseconds:
// at most this often, and less often where a refresh takes more than a
// tenth of that time, down to the longest interval.
constexpr UINT LIVE_REFRESH_MS = 300;
constexpr UINT LIVE_REFRESH_LONGEST_MS = 2000;

// A Find whose search window has not shown yet: what its name field is to
// hold, and when the search was launched.
struct FindWindowWait {
    bool waiting = false;
    std::string patterns;
    DWORD start = 0;
};

// The size of the title a survey gives the window: room for any path.
constexpr int SURVEY_TITLE_SIZE = PATH_TEXT_SIZE + 11;
// What the title says before the path while its survey runs.
constexpr char SURVEY_RUNNING_PREFIX[] = "Surveying ";

// The main window's title for `path` in a buffer of `size` bytes: the path,
// " - " and the program's name; a path too long for the buffer is cut,
// whole characters at a time, so that the suffix always fits.
void BuildSurveyTitle(char* title, int size, const char* path);

// The main window as one object: it owns the results list, the status bar,
// the survey and its progress, the comparison, the drill-downs and the view,
// and answers the questions the commands share. The window procedure keeps
// one pointer to it and forwards its messages; each command takes it.
// The main window's thread, but for what a survey's job uses on its thread
// (the Survey, the progress, the list's LearnNameOrder, the close flag).
class MainController {
public:
    // Everything the window shows, the list made with `setup` (its icons
    // are the controller's); null when the list cannot be made, and the
    // window is then not made either.
    static std::unique_ptr<MainController> Create(HINSTANCE instance, HWND window, Platform& platform,
                                                  ResultsListSetup setup);
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    HWND Window() const { return window; }
    ResultsList& Results() { return *results; }
    // What the list shows: the rows, the sort, the selection.
    const ShownList& Shown() const;
    // May be null (it could not be made); the window works without it.
    StatusBar* Status() { return statusBar.get(); }
    // May be null (it could not be made): the window then shows no survey.
    Survey* TheSurvey() { return survey.get(); }
    const Survey* TheSurvey() const { return survey.get(); }
    WindowProgress& Progress() { return progress; }
    TypeIcons& Icons() { return icons; }
    FindWindowWait& FindWait() { return findWait; }
    // For tests: another survey object in its place (null: none); the old one.
    std::unique_ptr<Survey> SwapSurvey(std::unique_ptr<Survey> other);

    // The view chosen (a ViewMode), which a drill-down keeps to go back to.
    int ViewMode() const { return viewMode; }

    // ---- The questions the commands share ----

    // A survey runs, until the window has been told that it ended: what
    // needs a finished survey is gray.
    bool Busy() const { return job != nullptr && !jobEnded; }
    // Save As, Compare and the drill-downs can run: a survey has ended and
    // none runs now.
    bool CanExport() const;
    // Copy and Select All can: a survey has ended, or one runs and its rows
    // are shown as they stand.
    bool CanCopy() const;
    // Save Survey As can: CanExport, and the survey was not cancelled (it is
    // no survey of the whole tree).
    bool CanSaveSurvey() const;
    // Some folder of the last or the running survey could not be read.
    bool HasFoldersNotRead() const;
    // The tally of the lowest selected row, or null after telling the user
    // that nothing is selected (or that the row is of what is gone since a
    // saved survey, with nothing to open or search).
    TallyNode* SelectedRow();
    // Whether `node` is a row of what is gone since the saved survey.
    bool IsGoneRow(const TallyNode* node) const;
    // Fills the list again in view `mode`, with the comparison when there is
    // one (the three views of tallies only); the drill-downs are left; the
    // list gets the keys. While a survey runs, the view's rows as they
    // stand, from the top. By Age shows the periods, Largest Files the
    // survey's largest files, each with the survey's totals.
    void ShowView(int mode);
    // The same in the view chosen.
    void Refill();
    // Gives the list the keys, unless the user is in another window meanwhile.
    void FocusListIfActive();
    // The title: `shown` (a path or a part), " - " and the program's name.
    void SetTitle(const std::string& shown);
    const std::string& Title() const { return title; }
    // The folder path of the last survey as it was given, for Refresh; empty
    // before the first. Written when a survey starts.
    const std::string& LastSurveyPath() const { return lastSurveyPath; }
    // View > Include Folders Starting with '.': taken by each survey as it
    // starts, kept until the program closes.
    bool IncludesDotFolders() const { return includeDotFolders; }
    void ToggleDotFolders() { includeDotFolders = !includeDotFolders; }
    // View > Sizes in Kb: how the list, the status bar and what leaves the
    // window read sizes, kept until the program closes.
    SizeUnits Units() const { return units; }
    void ToggleSizeUnits();

    // ---- The comparison ----

    const ListComparison* Comparison() const { return comparison.get(); }
    // Replaces the comparison (null: none) and fills the list anew; the old
    // one goes only once no row points at its tallies.
    void SetComparison(std::unique_ptr<ListComparison> next);

    // ---- The drill-downs ----

    // Shows `part` as the innermost drill-down, titled `partTitle`; what the
    // list and the title show now is kept to go back to.
    void ShowDrillDown(std::unique_ptr<DrillDown> part, const std::string& partTitle);
    // The same for `files`, shown in place of the part's rows with its totals
    // (Show Files).
    void ShowFilesDrillDown(std::unique_ptr<DrillDown> part, std::shared_ptr<const FileView> files,
                            const std::string& partTitle);
    // The list, title and status bar as they were before the last
    // drill-down; false when there is none.
    bool GoBack();
    bool InDrillDown() const { return !drillDowns.empty(); }
    // The innermost drill-down, or null.
    const DrillLevel* ShownDrillDown() const { return drillDowns.empty() ? nullptr : &drillDowns.back(); }
    // The rows of the view the drill-downs began from, in the order it
    // showed them; empty when there is no drill-down.
    std::vector<const TallyNode*> MainViewRows() const;
    // Before a new survey: the list shows the view the drill-downs began
    // from again, and they go.
    void DropDrillDowns();

    // ---- The survey ----

    // Starts a survey of `path` in the view chosen, on its job's thread;
    // nothing while one runs. The drill-downs, the rows and the name order
    // of the last survey go first, and the title names the path.
    void StartSurvey(const std::string& path);
    // The job's word that its survey ended (UM_SURVEYENDED): the list filled
    // with what it counted, in the view chosen last (the request's `mode`
    // unless another was chosen while it ran), its status bar saying what
    // it did not finish; a message box only when nothing could be surveyed.
    // A close that waited for it goes on.
    void OnSurveyEnded(int outcome, int mode);
    // A job whose survey runs or whose thread has not ended: 1, else 0.
    int WorkersRunning() const;
    // The rows of the view and the totals as they stand, while a survey
    // runs and once its walk has begun (TIMER_LIVE).
    void ShowSurveyAsItStands();
    // Esc in the main window while a survey runs: a cancel, as the progress
    // dialog's. True when it was one.
    bool CancelOnEscape(const MSG& message);
    // A notification of the status bar: a click on the part that says how
    // many folders could not be read opens their list.
    void OnStatusNotify(const NMHDR* header);

    // ---- The window's messages ----

    // A close while a survey runs waits for its end (the survey is asked to
    // stop, the window hides); true when it waits.
    bool DeferClose();
    void OnSize(int width, int height);
    // A folder dropped on the window is surveyed as File > New... would; a
    // file, or anything while a survey runs, is not.
    void OnDropFiles(HDROP drop);
    // Small enough for a small screen, large enough that the menu bar keeps
    // one line and every column of numbers stays in sight beside a name.
    void OnGetMinMaxInfo(MINMAXINFO* info);

private:
    MainController(HINSTANCE instance, HWND window, Platform& platform, ResultsListSetup setup);
    // The survey of `request`, on the job's thread: its SurveyOutcome.
    int RunSurvey(const SurveyRequest& request);
    void ShowSurveyOutcome(int outcome);
    // The list filled with view `mode` of the ended survey, keeping the sort,
    // selection and place the user gave the rows shown while it ran.
    void ShowEndedSurvey(int mode);
    // A new level of drill-down over what the list shows now, which Back
    // returns to; its part.
    const DrillDown& PushDrillDown(std::unique_ptr<DrillDown> part, const std::string& partTitle);
    // The list's model filled with view `mode` of the ended survey and the
    // drill-downs left; not drawn.
    void FillView(int mode);
    // The view a running survey's rows are shown in: the one chosen, or
    // By Type for the views known only once the walk is over.
    int LiveMode() const;
    // After the list has been filled with a view: the drill-downs are left
    // and the title is the survey's again.
    void LeaveDrillDowns();
    void FocusList();

    HWND window;
    std::unique_ptr<StatusBar> statusBar;
    // Stops the survey while set: a close came while it ran; nothing of it
    // is shown, and the window goes when its end comes. Any thread.
    std::atomic<int> closeRequested{0};
    WindowProgress progress;
    TypeIcons icons;
    std::unique_ptr<Survey> survey;
    // Goes before the survey whose tallies its rows point at.
    std::unique_ptr<ResultsList> results;
    int viewMode;
    FindWindowWait findWait;
    std::string lastSurveyPath;
    bool includeDotFolders = false;
    SizeUnits units = SizeUnits::Automatic;
    std::string title; // what the title names, " - Plinkard" aside; empty before the first survey
    // The saved survey that the list is compared with, kept across views
    // and surveys until View > Hide Comparison; null when none.
    std::unique_ptr<ListComparison> comparison;
    // The drill-downs shown, the innermost last; empty while the list shows
    // one of the views.
    std::vector<DrillLevel> drillDowns;
    // The periods of View > By Age, a part of the survey that the list's
    // rows (or a drill-down's way back) point at; replaced by the next
    // showing of that view, gone with the survey's tallies.
    std::unique_ptr<DrillDown> ageView;
    // The last survey's job, until the next one starts or the window goes
    // (joined then), and whether the window has been told of its end.
    std::unique_ptr<SurveyJob> job;
    bool jobEnded = true;
    // How often the running survey's rows and totals are shown now, in ms.
    UINT liveInterval = LIVE_REFRESH_MS;
};

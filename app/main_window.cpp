#include "app/main_window.h"

#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "app/about.h"
#include "app/compare_commands.h"
#include "app/drill_commands.h"
#include "app/entry.h"
#include "app/export_commands.h"
#include "app/folders_not_read.h"
#include "app/help.h"
#include "app/item_commands.h"
#include "app/main_window_state.h"
#include "app/process_state.h"
#include "app/survey_driver.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/text_string.h"
#include "engine/wide_text.h"
#include "ui/graph_request.h"
#include "res/resource.h"
#include "results/fill_results.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/view_mode.h"
#include "ui/results_list.h"
#include "ui/status_bar.h"

Platform* MainWindowPlatform = nullptr;

MainWindowState::MainWindowState(HINSTANCE instance, HWND window, StatusBar* statusBar, Platform& platform)
    : progress(instance, window, statusBar, closeRequested), icons(platform) {}

MainWindowState::~MainWindowState() = default;

namespace {

// A deferred close looks again this often, in case a worker's word that it
// is done (UM_SURVEYDONE) was lost.
constexpr UINT CLOSE_RETRY_MS = 100;

template <typename T>
T* Slot(HWND window, int index) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, index));
}

void SetSlot(HWND window, int index, const void* pointer) {
    SetWindowLongPtrA(window, index, reinterpret_cast<LONG_PTR>(pointer));
}

// The string-table entry of a column's header.
int ColumnTitleStringId(ColumnTitle title) {
    switch (title) {
    case ColumnTitle::Type: return IDS_TYPE;
    case ColumnTitle::Files: return IDS_FILES;
    case ColumnTitle::Size: return IDS_SIZE;
    case ColumnTitle::Average: return IDS_AVERAGE;
    case ColumnTitle::ShareOfTotal: return IDS_PCTTOTAL;
    case ColumnTitle::ShareOfDisk: return IDS_PCTDISK;
    case ColumnTitle::OnDisk: return IDS_ONDISK;
    case ColumnTitle::Folder: return IDS_FOLDER;
    case ColumnTitle::Change: return IDS_CHANGE;
    }
    return 0;
}

std::string LoadColumnTitle(ColumnTitle title) {
    char text[260] = "";
    LoadStringA(AppInstance, ColumnTitleStringId(title), text, sizeof text);
    return text;
}

// The rows of the main window's list, in its current display order.
class ListRows final : public GraphRowSource {
public:
    explicit ListRows(ResultsList& list) : list(list) {}

    int32_t RowCount() override { return list.GetRowCount(); }
    int32_t SelectedCount() override { return list.GetSelectedCount(); }
    int32_t ReadRow(int32_t index, bool& selected, TallyNode*& node) override {
        LVITEMA item{};
        if (list.GetRow(index, &item) == 0) return 0;
        selected = (item.state & LVIS_SELECTED) != 0;
        node = reinterpret_cast<TallyNode*>(item.lParam);
        return 1;
    }

private:
    ResultsList& list;
};

void StartWorkerSurvey(HWND window, HGLOBAL block) {
    MainWindowState* state = MainState(window);
    if (state == nullptr) {
        GlobalFree(block);
        return;
    }
    // The drill-downs are parts of the survey about to go.
    DropDrillDowns(window);
    // Busy from here, not only once the worker gets going: its first steps
    // wait for this thread, and a menu opened meanwhile must already be gray.
    state->surveyBusy = 1;
    state->workerSurveysRunning += 1;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, WorkerSurveyThreadProc, block, 0, &threadId);
    if (thread == nullptr) {
        state->workerSurveysRunning -= 1;
        state->surveyBusy = 0;
        GlobalFree(block);
        return;
    }
    CloseHandle(thread); // detached: it counts itself off when done
    state->liveInterval = LIVE_REFRESH_MS;
    SetTimer(window, TIMER_LIVE, LIVE_REFRESH_MS, nullptr);
}

// The rows of the current view and the totals as they stand while a survey
// runs, once its walk has begun; the rows keep the user's sort, selection
// and scroll position.
void ShowSurveyAsItStands(HWND window) {
    MainWindowState* state = MainState(window);
    Survey* survey = MainSurvey(window);
    ResultsList* results = MainResults(window);
    if (state == nullptr || survey == nullptr || results == nullptr || !state->surveyBusy || state->closeRequested ||
        !state->progress.walkBegun)
        return;
    LARGE_INTEGER frequency{}, began{}, ended{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&began);
    const int mode = MainViewMode(window);
    // A comparison pairs the rows of a finished survey: it comes back with them.
    if (results->Comparison() != nullptr) results->SetComparison(nullptr);
    if (results->viewMode != mode) {
        results->SetViewMode(mode);
        results->SetColumnTitle(0, mode == VIEW_BYTYPE ? ColumnTitle::Type : ColumnTitle::Folder);
    }
    std::vector<TallyNode*> rows;
    {
        // Held only while the collections are read: the walk waits meanwhile.
        // The tallies stay where they are until the next survey begins.
        auto hold = survey->HoldStanding();
        for (const TallyNode* node : TalliesOf(*survey, mode)) rows.push_back(const_cast<TallyNode*>(node));
    }
    results->UpdateRows(std::move(rows));
    ShowStandingTotals(survey->Standing(), MainStatusBar(window));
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
    if (interval != state->liveInterval) {
        state->liveInterval = interval;
        SetTimer(window, TIMER_LIVE, interval, nullptr);
    }
}

LRESULT OnCreate(HWND window) {
    StatusBar* statusBar = new (std::nothrow) StatusBar(window, IDC_STATUS);
    Platform& platform = MainWindowPlatform != nullptr ? *MainWindowPlatform : DefaultPlatform();
    MainWindowState* state = new (std::nothrow) MainWindowState(AppInstance, window, statusBar, platform);
    ResultsListSetup setup;
    setup.listId = IDC_RESULTS;
    setup.statusBarId = IDC_STATUS;
    setup.defaultIconId = IDI_DEFAULTFILE;
    setup.titleText = LoadColumnTitle;
    if (state != nullptr) setup.icons = &state->icons;
    setup.onContextMenu = [window](int viewMode, POINT at) { ShowItemMenu(window, viewMode, at); };
    setup.onEnter = [window](int viewMode) { RunFirstItemCommand(window, viewMode); };
    setup.holdTallies = [window] {
        Survey* survey = MainSurvey(window);
        return survey != nullptr ? survey->HoldStanding() : std::unique_lock<std::recursive_mutex>();
    };
    ResultsList* results = new (std::nothrow) ResultsList(AppInstance, window, std::move(setup));
    if (results == nullptr || !results->created || state == nullptr) {
        delete state;
        delete results;
        delete statusBar;
        return -1;
    }
    Survey* survey = new (std::nothrow) Survey(&state->icons, &state->progress, platform);
    if (statusBar != nullptr) statusBar->SetText("");
    SetSlot(window, SLOT_RESULTS, results);
    SetSlot(window, SLOT_SURVEY, survey);
    SetSlot(window, SLOT_STATUSBAR, statusBar);
    SetSlot(window, SLOT_STATE, state);
    SetWindowWord(window, SLOT_VIEWMODE, VIEW_BYTYPE);
    // F1 on an item asks for the help id of the popup that holds it, so the
    // bar's popups carry the menus' topic as the bar does.
    HMENU bar = GetMenu(window);
    SetMenuContextHelpId(bar, HELPID_MAINMENU);
    for (int i = 0, count = GetMenuItemCount(bar); i < count; ++i)
        SetMenuContextHelpId(GetSubMenu(bar, i), HELPID_MAINMENU);
    return 0;
}

void OnDestroy(HWND window) {
    ResultsList* results = MainResults(window);
    Survey* survey = MainSurvey(window);
    StatusBar* statusBar = MainStatusBar(window);
    MainWindowState* state = MainState(window);
    // The children are destroyed after this and still notify: nothing may
    // reach the deleted objects through the slots.
    SetSlot(window, SLOT_RESULTS, nullptr);
    SetSlot(window, SLOT_SURVEY, nullptr);
    SetSlot(window, SLOT_STATUSBAR, nullptr);
    SetSlot(window, SLOT_STATE, nullptr);
    KillTimer(window, TIMER_CLOSE);
    KillTimer(window, TIMER_FINDWAIT);
    KillTimer(window, TIMER_LIVE);
    delete results;
    delete survey;
    delete statusBar;
    delete state;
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
    // The message also comes for the list's context menu, whose popups are
    // no concern of the survey's.
    if (menu != GetMenu(window)) return;
    int mode = MainViewMode(window);
    MainWindowState* state = MainState(window);
    const bool busy = state != nullptr && state->surveyBusy;
    UINT enable = busy ? MF_GRAYED : MF_ENABLED;
    // File, Edit and View stay open while a survey runs: its rows can be
    // viewed, sorted and copied as they come; what needs a finished survey
    // is gray (an accelerator follows its own item's state, not its popup's).
    for (UINT position = 0; position < 3; ++position) EnableMenuItem(menu, position, MF_BYPOSITION | MF_ENABLED);
    for (UINT command : {IDM_NEW, IDM_GRAPH}) EnableMenuItem(menu, command, MF_BYCOMMAND | enable);
    for (UINT command : {IDM_BYTYPE, IDM_BYFOLDER, IDM_BYROOTFOLDER})
        EnableMenuItem(menu, command, MF_BYCOMMAND | MF_ENABLED);
    Survey* survey = MainSurvey(window);
    const bool notRead = survey != nullptr && survey->Standing().foldersNotRead != 0;
    EnableMenuItem(menu, IDM_FOLDERSNOTREAD, MF_BYCOMMAND | (notRead ? MF_ENABLED : MF_GRAYED));
    const bool drilled = InDrillDown(window);
    EnableMenuItem(menu, IDM_BACK, MF_BYCOMMAND | (drilled && !busy ? MF_ENABLED : MF_GRAYED));
    bool canRefresh = state != nullptr && !busy && !state->lastSurveyPath.empty();
    EnableMenuItem(menu, IDM_REFRESH, MF_BYCOMMAND | (canRefresh ? MF_ENABLED : MF_GRAYED));
    // Nothing to save before the first survey has ended; a cancelled one is
    // not saved, as it is no survey of the whole tree.
    const UINT canExport = ExportCommandsAvailable(window) ? MF_ENABLED : MF_GRAYED;
    for (UINT command : {IDM_SAVEAS, IDM_COMPARE}) EnableMenuItem(menu, command, MF_BYCOMMAND | canExport);
    const bool cancelled = survey != nullptr && survey->outcome == SurveyOutcome::Cancelled;
    EnableMenuItem(menu, IDM_SAVESURVEYAS,
                   MF_BYCOMMAND | (canExport == MF_ENABLED && !cancelled ? MF_ENABLED : MF_GRAYED));
    const UINT canCopy = CopyCommandsAvailable(window) ? MF_ENABLED : MF_GRAYED;
    for (UINT command : {IDM_COPY, IDM_SELECTALL}) EnableMenuItem(menu, command, MF_BYCOMMAND | canCopy);
    const bool compared = !busy && state != nullptr && state->comparison != nullptr;
    EnableMenuItem(menu, IDM_HIDECOMPARISON, MF_BYCOMMAND | (compared ? MF_ENABLED : MF_GRAYED));
    if (mode < VIEW_BYTYPE || mode > VIEW_BYROOTFOLDER) return;
    // A drill-down is none of the three views.
    if (drilled) mode = 0;
    CheckMenuItem(menu, IDM_BYTYPE, MF_BYCOMMAND | (mode == VIEW_BYTYPE ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYFOLDER, MF_BYCOMMAND | (mode == VIEW_BYFOLDER ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_BYROOTFOLDER, MF_BYCOMMAND | (mode == VIEW_BYROOTFOLDER ? MF_CHECKED : MF_UNCHECKED));
}

void ChooseFolderAndSurvey(HWND window) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PATH_TEXT_SIZE);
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
        // The path in UTF-16 first: the A form holds 260 bytes, fewer than
        // 259 characters of most scripts in UTF-8.
        wchar_t path[MAX_PATH] = L"";
        std::string text;
        if (SHGetPathFromIDListW(chosen, path) && NarrowText(path, ProgramCodePage(), &text) &&
            text.size() < static_cast<size_t>(PATH_TEXT_SIZE)) {
            std::memcpy(buffer, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            StartWorkerSurvey(window, block);
        } else {
            GlobalUnlock(block);
            GlobalFree(block);
        }
        allocator->Free(chosen);
    }
    allocator->Release();
}

// A new survey of the folder surveyed last, as it was given then.
void Refresh(HWND window) {
    MainWindowState* state = MainState(window);
    if (state == nullptr || state->surveyBusy || state->lastSurveyPath.empty()) return;
    const std::string& path = state->lastSurveyPath;
    HGLOBAL block = MakePathBlock(path.c_str(), path.size() + 1);
    if (block != nullptr) StartWorkerSurvey(window, block);
}

void FocusList(HWND window) {
    if (HWND list = GetDlgItem(window, IDC_RESULTS)) SetFocus(list);
}

// After a fill the keys work on the rows at once, unless the user is in
// another window meanwhile.
void FillAndFocus(HWND window, Survey& survey, int mode) {
    MainWindowState* state = MainState(window);
    FillResults(survey, MainResults(window), MainStatusBar(window), mode,
                state != nullptr ? state->comparison.get() : nullptr);
    // Once the view's rows are shown, nothing points at the drill-downs' rows.
    LeaveDrillDowns(window);
    FocusListIfActive(window);
}

void ChooseView(HWND window, int mode) {
    Survey* survey = MainSurvey(window);
    if (survey == nullptr) return;
    SetWindowWord(window, SLOT_VIEWMODE, static_cast<WORD>(mode));
    MainWindowState* state = MainState(window);
    if (state != nullptr && state->surveyBusy) {
        // The new view's rows as they stand, from the top.
        if (state->progress.walkBegun) {
            if (ResultsList* results = MainResults(window)) results->Reset(0);
        }
        ShowSurveyAsItStands(window);
        return;
    }
    FillAndFocus(window, *survey, mode);
}

void ChartRows(HWND window) {
    Survey* survey = MainSurvey(window);
    ResultsList* results = MainResults(window);
    if (survey == nullptr || results == nullptr) return;
    ListRows rows(*results);
    // A drill-down's graph is of its part, titled as the part is.
    const DrillLevel* drill = ShownDrillDown(window);
    const std::string title = drill != nullptr ? drill->title : survey->rootPath->Text();
    ShowGraph(title.c_str(), drill != nullptr ? drill->part->whole->totalBytes : survey->totalBytes, rows, window);
}

// The commands that need a finished survey: none of them runs while one goes on.
bool NeedsFinishedSurvey(UINT command) {
    switch (command) {
    case IDM_NEW:
    case IDM_REFRESH:
    case IDM_SAVEAS:
    case IDM_SAVESURVEYAS:
    case IDM_COMPARE:
    case IDM_HIDECOMPARISON:
    case IDM_GRAPH:
    case IDM_FIND:
    case IDM_OPEN:
    case IDM_STARTHERE:
    case IDM_SHOWFOLDERS:
    case IDM_SHOWTYPES:
    case IDM_BACK: return true;
    default: return false;
    }
}

bool OnCommand(HWND window, UINT command) {
    MainWindowState* state = MainState(window);
    if (state != nullptr && state->surveyBusy && NeedsFinishedSurvey(command))
        return command >= IDM_FIRST && command <= IDM_LAST;
    switch (command) {
    case IDM_NEW: ChooseFolderAndSurvey(window); break;
    case IDM_REFRESH: Refresh(window); break;
    case IDM_SAVEAS: SaveViewAs(window); break;
    case IDM_SAVESURVEYAS: SaveSurveyAs(window); break;
    case IDM_COMPARE: CompareWithSavedSurvey(window); break;
    case IDM_HIDECOMPARISON: HideComparison(window); break;
    case IDM_EXIT: SendMessageA(window, WM_CLOSE, 0, 0); break;
    case IDM_COPY: CopyRows(window); break;
    case IDM_SELECTALL: SelectAllRows(window); break;
    case IDM_BYTYPE: ChooseView(window, VIEW_BYTYPE); break;
    case IDM_BYFOLDER: ChooseView(window, VIEW_BYFOLDER); break;
    case IDM_BYROOTFOLDER: ChooseView(window, VIEW_BYROOTFOLDER); break;
    case IDM_GRAPH: ChartRows(window); break;
    case IDM_FIND: FindSelectedType(window); break;
    case IDM_OPEN: OpenSelectedFolder(window); break;
    case IDM_STARTHERE: StartFromSelectedFolder(window); break;
    case IDM_SHOWFOLDERS: ShowFoldersOfSelectedType(window); break;
    case IDM_SHOWTYPES: ShowTypesOfSelectedFolder(window); break;
    case IDM_BACK: GoBack(window); break;
    case IDM_FOLDERSNOTREAD: ShowFoldersNotRead(window); break;
    case IDM_HELPTOPICS: ShowHelpTopics(window); break;
    case IDM_ABOUT: ShowAboutBox(); break;
    default: return false;
    }
    return true;
}

// Destroying the window while a worker still walks would free what it uses:
// ask it to stop and destroy the window once it is done. The window leaves
// the screen at once, as a closed window does.
bool DeferCloseForWorker(HWND window) {
    MainWindowState* state = MainState(window);
    if (state == nullptr || state->workerSurveysRunning == 0) return false;
    state->closeRequested = 1;
    if (Survey* survey = MainSurvey(window)) survey->cancelRequested = 1;
    state->closePending = true;
    SetTimer(window, TIMER_CLOSE, CLOSE_RETRY_MS, nullptr);
    ShowWindow(window, SW_HIDE);
    return true;
}

void CloseIfWorkersDone(HWND window) {
    MainWindowState* state = MainState(window);
    if (state == nullptr || !state->closePending || state->workerSurveysRunning != 0) return;
    KillTimer(window, TIMER_CLOSE);
    DestroyWindow(window);
}

void OnTimer(HWND window, WPARAM timer) {
    if (timer == TIMER_CLOSE) CloseIfWorkersDone(window);
    if (timer == TIMER_FINDWAIT) OnFindWaitTimer(window);
    if (timer == TIMER_LIVE) ShowSurveyAsItStands(window);
}

void OnStartSurvey(HWND window, LPARAM lParam) {
    const std::string path = CommandLinePath(reinterpret_cast<const char*>(lParam));
    if (path.empty()) return;
    HGLOBAL block = MakePathBlock(path.c_str(), path.size() + 1);
    if (block != nullptr) StartWorkerSurvey(window, block);
}

// A click on the part that says how many folders could not be read opens
// their list.
void OnStatusBarNotify(HWND window, const NMHDR* header) {
    if (header == nullptr || header->code != NM_CLICK) return;
    const int part = static_cast<int>(reinterpret_cast<const NMMOUSE*>(header)->dwItemSpec);
    const LRESULT length = SendMessageA(header->hwndFrom, SB_GETTEXTLENGTHA, part, 0);
    std::string text(LOWORD(length) + 1u, '\0');
    SendMessageA(header->hwndFrom, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    const std::string ending = kNotReadEnding;
    if (text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
        ShowFoldersNotRead(window);
}

} // namespace

void ShowSurveyOutcome(HWND mainWindow, int outcome, int mode) {
    KillTimer(mainWindow, TIMER_LIVE);
    MainWindowState* state = MainState(mainWindow);
    if (state != nullptr && state->closeRequested) return; // the window is closing: nothing to show
    if (state != nullptr) SetSurveyTitle(mainWindow, state->lastSurveyPath.c_str());
    Survey* survey = MainSurvey(mainWindow);
    if (survey == nullptr) return;
    const bool nothingSurveyed = outcome == static_cast<int>(SurveyOutcome::Failed) && survey->foldersSearched == 0;
    if (nothingSurveyed) {
        // Only a root that could not be surveyed at all stops the window: it says which and why.
        std::string text;
        if (survey->RootTooLong()) {
            char why[120];
            wsprintfA(why, "its path is too long to survey: %d characters, at most %d.",
                      static_cast<int>(survey->RootLength()), static_cast<int>(survey->platform.LongestFolder()));
            text = survey->givenRoot + "\n\nThe folder could not be surveyed: " + why;
        } else {
            const std::string folder = !survey->unlisted.empty() ? survey->unlisted.front().folder : survey->givenRoot;
            const char* why = !survey->unlisted.empty() ? ListingProblemText(survey->unlisted.front().problem)
                                                        : ListingProblemText(ListingProblem::Failed);
            text = folder + "\n\nThe folder could not be surveyed: " + why + ".";
        }
        if (ResultsList* results = MainResults(mainWindow)) results->Reset(0);
        ShowSurveyTotals(*survey, MainStatusBar(mainWindow), nullptr);
        MessageBoxA(mainWindow, text.c_str(), PROGRAM_NAME, MB_ICONINFORMATION);
        return;
    }
    // Whatever was counted is shown, as the user left the list: the rows of
    // the view in their sort, the selection and the place scrolled to. A
    // survey that did not complete says so in the status bar.
    ResultsList* results = MainResults(mainWindow);
    const ShownRows before = results != nullptr ? results->SaveShown() : ShownRows{};
    {
        auto hold = survey->HoldStanding();
        FillAndFocus(mainWindow, *survey, mode);
    }
    if (results != nullptr && !before.rows.empty()) {
        if (before.sortColumn >= 0) results->SortBy(before.sortColumn, before.sortAscending);
        results->RestoreSelection(before.selection);
        results->ScrollTo(before.topRow);
    }
}

bool CancelSurveyOnEscape(HWND mainWindow, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
    MainWindowState* state = MainState(mainWindow);
    Survey* survey = MainSurvey(mainWindow);
    if (state == nullptr || survey == nullptr || !state->surveyBusy) return false;
    survey->cancelRequested = 1;
    return true;
}

void FocusListIfActive(HWND mainWindow) {
    if (GetActiveWindow() == mainWindow) FocusList(mainWindow);
}

void RefillResults(HWND mainWindow) {
    if (Survey* survey = MainSurvey(mainWindow)) FillAndFocus(mainWindow, *survey, MainViewMode(mainWindow));
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE: OnSize(window, lParam); return 0;
    case WM_NOTIFY:
        if (wParam == IDC_STATUS) {
            OnStatusBarNotify(window, reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        }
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
    case WM_TIMER: OnTimer(window, wParam); return 0;
    case UM_STARTSURVEY: OnStartSurvey(window, lParam); return 0;
    case UM_SURVEYDONE: CloseIfWorkersDone(window); return 0;
    case UM_SURVEYENDED: ShowSurveyOutcome(window, static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_SETFOCUS: FocusList(window); return 0;
    case WM_ENABLE:
        // The focus can reach this window while a message box keeps it
        // disabled, and then cannot go on to the list: it goes once enabled.
        if (wParam && GetFocus() == window) FocusList(window);
        return 0;
    case WM_CONTEXTMENU:
        // From the keyboard (Shift+F10, the Menu key) the point is (-1, -1);
        // a right click has opened its menu already, through NM_RCLICK.
        if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
            if (ResultsList* results = MainResults(window)) results->ShowContextMenuAtFocusedRow();
        }
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ResultsList* MainResults(HWND mainWindow) { return Slot<ResultsList>(mainWindow, SLOT_RESULTS); }
Survey* MainSurvey(HWND mainWindow) { return Slot<Survey>(mainWindow, SLOT_SURVEY); }
StatusBar* MainStatusBar(HWND mainWindow) { return Slot<StatusBar>(mainWindow, SLOT_STATUSBAR); }
MainWindowState* MainState(HWND mainWindow) { return Slot<MainWindowState>(mainWindow, SLOT_STATE); }
int MainViewMode(HWND mainWindow) { return static_cast<int16_t>(GetWindowWord(mainWindow, SLOT_VIEWMODE)); }

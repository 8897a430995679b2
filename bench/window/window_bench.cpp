// Times the main window's own work on a large tree, in-process with the
// real windows: the fill after the walk (By Folder, one row per folder), the
// switches to By File Type, By Folder and back, then to Largest Files and By
// Age, sorts of every folder row by
// Size (a header click, then a second one for the other direction) and by
// name, and the whole survey from UM_STARTSURVEY until the list is filled.
// Each figure includes the one repaint that follows it; the cost of that
// repaint alone is timed too, in the folder view.
//   window-bench.exe [--survey-only] FOLDER [RUNS]
// Prints "name=seconds" for each figure, the median of RUNS runs after a
// warm-up survey, with "name_min=" and "name_max=", the row counts and the
// status bar's parts after the last survey ("status_N=");
// with --survey-only just the whole survey's, without a warm-up (the caller
// runs it between other commands on a warm tree), with the time the main
// window's thread spent showing the rows and totals as they stood while the
// survey ran (each refresh with its repaint), how many refreshes it made and
// when the first rows were shown.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/main_window.h"
#include "app/main_controller.h"
#include "ui/window_messages.h"
#include "app/process_state.h"
#include "bench/window_loop.h"
#include "res/resource.h"
#include "support/unmanaged_windows.h"

namespace {

using bench::Now;

void PumpUntil(const std::function<bool()>& done) { bench::PumpUntil(done, 5); }

HWND List(HWND main) { return GetDlgItem(main, IDC_RESULTS); }
int Rows(HWND main) { return static_cast<int>(SendMessageA(List(main), LVM_GETITEMCOUNT, 0, 0)); }

// The fill that the end of a worker's survey brings, timed as the main
// window carries it out.
WNDPROC ProgramProc = nullptr;
double LastFill = 0;
double LiveSeconds = 0;
int LiveRefreshes = 0;
double SurveyStart = 0;
double FirstRows = 0; // from the start of the survey to the first refresh that showed rows
LRESULT CALLBACK TimingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == TIMER_LIVE) {
        const double start = Now();
        LRESULT result = CallWindowProcA(ProgramProc, window, message, wParam, lParam);
        UpdateWindow(List(window));
        LiveSeconds += Now() - start;
        LiveRefreshes += 1;
        if (FirstRows == 0 && Rows(window) > 0) FirstRows = Now() - SurveyStart;
        return result;
    }
    if (message != UM_SURVEYENDED) return CallWindowProcA(ProgramProc, window, message, wParam, lParam);
    double start = Now();
    LRESULT result = CallWindowProcA(ProgramProc, window, message, wParam, lParam);
    UpdateWindow(List(window));
    LastFill = Now() - start;
    return result;
}

double Timed(HWND main, const std::function<void()>& action) {
    double start = Now();
    action();
    UpdateWindow(List(main));
    return Now() - start;
}

void ClickHeader(HWND main, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(List(main), LVM_GETHEADER, 0, 0));
    RECT rect{};
    SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect));
    LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(header, WM_LBUTTONUP, 0, at);
}

void PrintFigure(const char* name, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%s=%.3f\n%s_min=%.3f\n%s_max=%.3f\n", name, values[values.size() / 2], name, values.front(), name,
                values.back());
}

} // namespace

int main(int argc, char** argv) {
    const bool surveyOnly = argc > 1 && std::string(argv[1]) == "--survey-only";
    const int first = surveyOnly ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: window-bench [--survey-only] FOLDER [RUNS]\n");
        return 2;
    }
    if (unmanaged::WroteSetting("window-bench.exe")) return unmanaged::RunAgain();
    std::string folder = argv[first];
    int runs = argc > first + 1 ? std::max(1, std::atoi(argv[first + 1])) : 5;

    InitCommonControls();
    CoInitialize(nullptr);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    char empty[] = "";
    if (!RegisterWindowClasses(instance) || !CreateMainWindow(instance, empty, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "window-bench: no main window\n");
        return 1;
    }
    HWND main = MainWindowHandle;
    ProgramProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TimingProc)));
    SendMessageA(main, WM_COMMAND, IDM_BYFOLDER, 0);

    struct Figure {
        const char* name;
        std::vector<double> values;
    };
    std::vector<Figure> figures = {{"survey_s", {}},
                                   {"fill_after_walk_s", {}},
                                   {"switch_to_by_type_s", {}},
                                   {"switch_to_by_folder_s", {}},
                                   {"sort_by_size_s", {}},
                                   {"sort_by_size_again_s", {}},
                                   {"sort_by_name_s", {}},
                                   {"repaint_by_folder_s", {}},
                                   {"switch_back_to_by_type_s", {}},
                                   {"switch_to_largest_files_s", {}},
                                   {"switch_to_by_age_s", {}}};
    int folderRows = 0, typeRows = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the file cache
        SendMessageA(main, WM_COMMAND, IDM_BYFOLDER, 0);
        LastFill = 0;
        LiveSeconds = 0;
        LiveRefreshes = 0;
        FirstRows = 0;
        double start = Now();
        SurveyStart = start;
        SendMessageA(main, UM_STARTSURVEY, 0, reinterpret_cast<LPARAM>(folder.c_str()));
        PumpUntil([main] { return MainControllerOf(main)->WorkersRunning() == 0; });
        UpdateWindow(List(main));
        const double whole = Now() - start;
        folderRows = Rows(main);
        if (surveyOnly) {
            figures[0].values.push_back(whole);
            if (run + 1 == runs) break;
            continue;
        }
        std::vector<double> times = {whole, LastFill};
        times.push_back(Timed(main, [&] { SendMessageA(main, WM_COMMAND, IDM_BYTYPE, 0); }));
        typeRows = Rows(main);
        times.push_back(Timed(main, [&] { SendMessageA(main, WM_COMMAND, IDM_BYFOLDER, 0); }));
        times.push_back(Timed(main, [&] { ClickHeader(main, 2); }));
        times.push_back(Timed(main, [&] { ClickHeader(main, 2); }));
        times.push_back(Timed(main, [&] { ClickHeader(main, 0); }));
        times.push_back(Timed(main, [&] { InvalidateRect(List(main), nullptr, TRUE); }));
        times.push_back(Timed(main, [&] { SendMessageA(main, WM_COMMAND, IDM_BYTYPE, 0); }));
        times.push_back(Timed(main, [&] { SendMessageA(main, WM_COMMAND, IDM_LARGESTFILES, 0); }));
        times.push_back(Timed(main, [&] { SendMessageA(main, WM_COMMAND, IDM_BYAGE, 0); }));
        if (run == 0) continue;
        for (size_t i = 0; i < figures.size(); ++i) figures[i].values.push_back(times[i]);
    }
    std::printf("folder_rows=%d\n", folderRows);
    // The totals as the status bar shows them after the last survey, in Kb
    // (View > Sizes in Kb), exact enough to be compared with bytes.
    SendMessageA(main, WM_COMMAND, IDM_SIZESINKB, 0);
    HWND bar = GetDlgItem(main, IDC_STATUS);
    const int parts = static_cast<int>(SendMessageA(bar, SB_GETPARTS, 0, 0));
    for (int part = 0; part < parts; ++part) {
        char text[1024] = "";
        if (LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, part, 0)) < sizeof text)
            SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
        std::printf("status_%d=%s\n", part, text);
    }
    if (surveyOnly) {
        PrintFigure(figures[0].name, figures[0].values);
        std::printf("live_refresh_s=%.3f\nlive_refreshes=%d\nfirst_rows_s=%.3f\n", LiveSeconds, LiveRefreshes,
                    FirstRows);
    } else {
        std::printf("type_rows=%d\n", typeRows);
        for (const Figure& figure : figures) PrintFigure(figure.name, figure.values);
    }
    DestroyWindow(main);
    CoUninitialize();
    return 0;
}

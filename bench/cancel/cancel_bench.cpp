// Times how soon a survey of the real main window ends once the user stops
// it: the progress dialog's Cancel button, Esc, the dialog's close box, and
// the main window's close box, each at once and half a second into the walk.
// The end is the window showing the rows counted (the survey no longer
// busy, its thread gone), or, for the main window's close, the window gone.
//   cancel-bench.exe FOLDER [RUNS] [--unmanaged]
// --unmanaged first tells Wine that this program's windows have no window
// manager to wait for (as the GUI tests do), which shows the program's own
// share of the time apart from Wine's wait. Prints one line per case: the
// median and the longest of RUNS runs, in seconds, from the press to the
// dialog gone and to the end.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/entry.h"
#include "app/main_window.h"
#include "app/main_controller.h"
#include "ui/window_messages.h"
#include "app/process_state.h"
#include "bench/window_loop.h"
#include "engine/shared_texts.h"
#include "res/resource.h"
#include "support/unmanaged_windows.h"

namespace {

using bench::Now;

void PumpUntil(const std::function<bool()>& done) { bench::PumpUntil(done, 1); }

std::string Text(HWND window) {
    char text[128] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

enum Way { CANCEL_BUTTON, ESC_KEY, DIALOG_CLOSE_BOX, MAIN_CLOSE_BOX };
const char* WayName(Way way) {
    switch (way) {
    case CANCEL_BUTTON: return "Cancel button";
    case ESC_KEY: return "Esc";
    case DIALOG_CLOSE_BOX: return "dialog's close box";
    case MAIN_CLOSE_BOX: return "main window's close";
    }
    return "";
}

struct Timing {
    double dialogGone = -1;
    double mainGone = -1;
    double ended = -1;
};

// One survey of `folder`, stopped `delay` seconds after the dialog's counter
// first ends with `phase`.
Timing StopOnce(HINSTANCE instance, const std::string& folder, Way way, const char* phase, double delay) {
    char empty[] = "";
    Timing timing;
    if (!CreateMainWindow(instance, empty, SW_SHOWNORMAL)) return timing;
    HWND main = MainWindowHandle;
    std::atomic<double> dialogGone{-1};
    std::atomic<double> mainGone{-1}; // the main window off the screen
    std::atomic<HWND> pressedDialog{nullptr};
    std::atomic<bool> stop{false};
    // A watcher notes when the dialog goes and answers any box (a cancel
    // brings none; a box would hold the main window's thread in its loop).
    std::thread watcher([&] {
        while (!stop) {
            HWND pressed = pressedDialog.load();
            if (pressed != nullptr && dialogGone < 0 && !IsWindowVisible(pressed)) dialogGone = Now();
            if (pressed != nullptr && mainGone < 0 && !IsWindowVisible(main)) mainGone = Now();
            HWND box = FindWindowA("#32770", PROGRAM_NAME);
            if (box != nullptr && IsWindowVisible(box)) PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            Sleep(1);
        }
    });

    SendMessageA(main, UM_STARTSURVEY, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    HWND dialog = nullptr;
    double phaseStart = -1;
    PumpUntil([&] {
        dialog = ProgressDialogHandle.load();
        if (dialog == nullptr) return MainControllerOf(main)->WorkersRunning() == 0;
        if (phaseStart < 0 && EndsWith(Text(GetDlgItem(dialog, IDC_PROGRESSTEXT)), phase)) phaseStart = Now();
        return phaseStart >= 0 && Now() - phaseStart >= delay;
    });
    if (dialog == nullptr) {
        std::fprintf(stderr, "cancel-bench: the survey ended before it could be stopped\n");
    } else {
        const double pressed = Now();
        pressedDialog = dialog;
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        switch (way) {
        case CANCEL_BUTTON: PostMessageA(cancel, BM_CLICK, 0, 0); break;
        case ESC_KEY: PostMessageA(cancel, WM_KEYDOWN, VK_ESCAPE, 0); break;
        case DIALOG_CLOSE_BOX: PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case MAIN_CLOSE_BOX: PostMessageA(main, WM_CLOSE, 0, 0); break;
        }
        PumpUntil([&] {
            if (way == MAIN_CLOSE_BOX) return !IsWindow(main);
            const MainController* controller = MainControllerOf(main);
            return !controller->Busy() && controller->WorkersRunning() == 0;
        });
        timing.ended = Now() - pressed;
        while (dialogGone < 0 && IsWindow(dialog)) Sleep(1);
        timing.dialogGone = (dialogGone >= 0 ? dialogGone.load() : Now()) - pressed;
        if (way == MAIN_CLOSE_BOX) timing.mainGone = mainGone.load() - pressed;
    }
    stop = true;
    watcher.join();
    if (IsWindow(main)) DestroyWindow(main);
    PumpUntil([&] { return !IsWindow(main); });
    return timing;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cancel-bench FOLDER [RUNS] [--unmanaged]\n");
        return 2;
    }
    const bool unmanagedWindows = argc > 3 && std::strcmp(argv[3], "--unmanaged") == 0;
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    const char* exeName = std::strrchr(self, '\\') != nullptr ? std::strrchr(self, '\\') + 1 : self;
    if (unmanagedWindows && unmanaged::WroteSetting(exeName)) return unmanaged::RunAgain();
    std::string folder = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    InitCommonControls();
    CoInitialize(nullptr);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterWindowClasses(instance)) return 1;
    std::printf("windows_%s\n", unmanagedWindows ? "unmanaged" : "managed");
    for (double delay : {0.0, 0.5}) {
        const char* phase = "searched";
        for (Way way : {CANCEL_BUTTON, ESC_KEY, DIALOG_CLOSE_BOX, MAIN_CLOSE_BOX}) {
            std::vector<double> gone, mainGone, ended;
            for (int run = 0; run < runs; ++run) {
                Timing t = StopOnce(instance, folder, way, phase, delay);
                if (t.ended < 0) continue;
                gone.push_back(t.dialogGone);
                mainGone.push_back(t.mainGone);
                ended.push_back(t.ended);
            }
            if (ended.empty()) continue;
            char window[48] = "";
            if (way == MAIN_CLOSE_BOX)
                std::snprintf(window, sizeof window, ", main window gone %.3f s", Median(mainGone));
            std::printf("%s %s: dialog gone %.3f s%s, ended %.3f s (median of %zu; longest %.3f s)\n", WayName(way),
                        delay > 0 ? "half a second into the walk" : "as the walk begins", Median(gone), window,
                        Median(ended), ended.size(), *std::max_element(ended.begin(), ended.end()));
            std::fflush(stdout);
        }
    }
    CoUninitialize();
    return 0;
}

#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/drill_commands.h"
#include "app/item_commands.h"
#include "app/progress_dialog.h"
#include "engine/type_icons.h"

class ListComparison;
class StatusBar;

// Everything the main window keeps besides its three objects and its view,
// in one object that the window owns (slot SLOT_STATE) from WM_CREATE to
// WM_DESTROY. The atomic members are also read and written by the survey's
// worker thread; the others belong to the main window's thread.
struct MainWindowState {
    MainWindowState(HINSTANCE instance, HWND window, StatusBar* statusBar, Platform& platform);
    ~MainWindowState();

    // The progress dialog and status texts of the window's surveys.
    WindowProgress progress;
    // The icons of the types of the window's last survey.
    TypeIcons icons;
    // A survey runs (from the moment a worker is started): File and View are gray.
    std::atomic<int> surveyBusy{0};
    // Worker surveys started and not yet done with the window's objects;
    // each worker counts itself off as its last touch of them.
    std::atomic<int> workerSurveysRunning{0};
    // A close came while a worker surveyed: the worker stops its survey and
    // shows nothing of it.
    std::atomic<int> closeRequested{0};
    // ... and the window goes once no worker runs.
    bool closePending = false;
    // How often the running survey's rows and totals are shown now, in ms.
    UINT liveInterval = 0;
    // A Find whose search window has not shown yet.
    FindWindowWait findWait;
    // The folder path of the last survey as it was given, for File >
    // Refresh; empty before the first. Written by the survey's thread while
    // surveyBusy is set, read on the main window's thread once it is clear.
    std::string lastSurveyPath;
    // The saved survey that the list is compared with (File > Compare with
    // Saved Survey...), kept across views and surveys until View > Hide
    // Comparison; null when none.
    std::unique_ptr<ListComparison> comparison;
    // The drill-downs shown, the innermost last; empty while the list shows
    // one of the three views.
    std::vector<DrillLevel> drillDowns;
};

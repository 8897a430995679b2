/*
 * Turns the main window's messages into calls on the MainController whose pointer sits in the
 * window's extra bytes. OnCreate builds the controller and fills that slot, OnDestroy empties it
 * and deletes the controller, and between the two MainWndProc looks it up and hands messages on.
 * The slot is the state the functions share: while it is null, messages other than WM_CREATE get
 * the default handling and the lookups at the end answer null, false or 0.
 */
#include "app/main_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/help.h"
#include "app/item_commands.h"
#include "app/main_commands.h"
#include "app/main_controller.h"
#include "app/process_state.h"
#include "engine/platform.h"
#include "res/resource.h"
#include "results/column_titles.h"
#include "ui/results_list.h"
#include "ui/window_messages.h"

Platform* MainWindowPlatform = nullptr;

namespace {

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
    case ColumnTitle::Period: return IDS_PERIOD;
    case ColumnTitle::Name: return IDS_NAME;
    case ColumnTitle::Modified: return IDS_MODIFIED;
    }
    // A title with no case above ends here. If no string has id 0, LoadStringA then leaves
    // LoadColumnTitle's buffer empty and the header is blank.
    return 0;
}

std::string LoadColumnTitle(ColumnTitle title) {
    // Starts empty so that a failed load gives an empty title; a longer string is cut to 259 bytes
    // and the terminator.
    char text[260] = "";
    LoadStringA(AppInstance, ColumnTitleStringId(title), text, sizeof text);
    return text;
}

LRESULT OnCreate(HWND window) {
    Platform& platform = MainWindowPlatform != nullptr ? *MainWindowPlatform : DefaultPlatform();
    ResultsListSetup setup;
    setup.listId = IDC_RESULTS;
    setup.statusBarId = IDC_STATUS;
    setup.defaultIconId = IDI_DEFAULTFILE;
    setup.titleText = LoadColumnTitle;
    // The list calls back while the window lives, so the controller is there.
    setup.onContextMenu = [window](int viewMode, POINT at) {
        if (MainController* main = MainControllerOf(window)) ShowItemMenu(*main, viewMode, at);
    };
    setup.onEnter = [window](int viewMode) {
        if (MainController* main = MainControllerOf(window)) RunFirstItemCommand(*main, viewMode);
    };
    // The slot is still empty while this runs, so messages sent to the window meanwhile get the
    // default handling. That is also why the callbacks above look the controller up when called
    // instead of capturing it.
    std::unique_ptr<MainController> main = MainController::Create(AppInstance, window, platform, std::move(setup));
    // -1 from WM_CREATE makes the window's creation fail. The slot was never filled, so a
    // WM_DESTROY that follows does not reach OnDestroy and posts no quit message.
    if (main == nullptr) return -1;
    // From here the window owns the controller; OnDestroy takes it back into a unique_ptr.
    SetWindowLongPtrA(window, SLOT_CONTROLLER, reinterpret_cast<LONG_PTR>(main.release()));
    // F1 on an item asks for the help id of the popup that holds it, so the
    // bar's popups carry the menus' topic as the bar does.
    HMENU bar = GetMenu(window);
    SetMenuContextHelpId(bar, HELPID_MAINMENU);
    // Without a menu the count is -1 and the loop does not run.
    for (int i = 0, count = GetMenuItemCount(bar); i < count; ++i)
        SetMenuContextHelpId(GetSubMenu(bar, i), HELPID_MAINMENU);
    DragAcceptFiles(window, TRUE);
    return 0;
}

void OnDestroy(HWND window) {
    // The children are destroyed after this and still notify: nothing may
    // reach the deleted controller through the slot.
    std::unique_ptr<MainController> main(MainControllerOf(window));
    SetWindowLongPtrA(window, SLOT_CONTROLLER, 0);
    KillTimer(window, TIMER_FINDWAIT);
    KillTimer(window, TIMER_LIVE);
    // Deleted here and not at the end of the scope, so that the controller's destructor has
    // finished before help is closed and the message loop is told to quit.
    main.reset();
    CloseHelpIfUsed(window);
    PostQuitMessage(0);
}

void FocusList(HWND window) {
    if (HWND list = GetDlgItem(window, IDC_RESULTS)) SetFocus(list);
}

} // namespace

// A case that returns ends the message here; one that breaks leaves it to DefWindowProcA, as for a
// command id that RunMainCommand does not take.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before the null test below, because the slot is filled only by OnCreate.
    if (message == WM_CREATE) return OnCreate(window);
    MainController* main = MainControllerOf(window);
    if (main == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_SIZE: main->OnSize(LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_NOTIFY:
        // wParam is the id of the control that notifies. What is not from the status bar goes to
        // the results list, whose answer is returned because some notifications act on it.
        if (wParam == IDC_STATUS) {
            main->OnStatusNotify(reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        }
        return main->Results().OnNotify(window, message, wParam, lParam);
    case WM_HELP: OnHelpRequest(window, reinterpret_cast<const HELPINFO*>(lParam)); return 0;
    case WM_COMMAND:
        if (RunMainCommand(*main, LOWORD(wParam))) return 0;
        break;
    case WM_DROPFILES: main->OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_GETMINMAXINFO: main->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_INITMENU: UpdateMainMenu(*main, reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_CLOSE:
        // True keeps the window open for now. Otherwise DefWindowProcA destroys it, which brings
        // WM_DESTROY and the cleanup.
        if (main->DeferClose()) return 0;
        break;
    case WM_TIMER:
        if (wParam == TIMER_FINDWAIT) OnFindWaitTimer(*main);
        if (wParam == TIMER_LIVE) main->ShowSurveyAsItStands();
        return 0;
    case UM_STARTSURVEY: {
        // lParam is a pointer to the command line's text, so whoever sends this must keep the text
        // valid until it is handled. An empty path starts no survey.
        const std::string path = CommandLinePath(reinterpret_cast<const char*>(lParam));
        if (!path.empty()) main->StartSurvey(path);
        return 0;
    }
    case UM_SURVEYENDED: main->OnSurveyEnded(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    // The window itself has no use for the keyboard: focus given to it, for instance on
    // activation, moves on to the list.
    case WM_SETFOCUS: FocusList(window); return 0;
    case WM_ENABLE:
        // The focus can reach this window while a message box keeps it
        // disabled, and then cannot go on to the list: it goes once enabled.
        if (wParam && GetFocus() == window) FocusList(window);
        return 0;
    case WM_CONTEXTMENU:
        // From the keyboard (Shift+F10, the Menu key) the point is (-1, -1);
        // a right click has opened its menu already, through NM_RCLICK.
        if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) main->Results().ShowContextMenuAtFocusedRow();
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

MainController* MainControllerOf(HWND mainWindow) {
    // GetWindowLongPtrA gives 0 for an invalid handle too, so callers may pass a window that is
    // already gone and get null.
    return reinterpret_cast<MainController*>(GetWindowLongPtrA(mainWindow, SLOT_CONTROLLER));
}

bool CancelSurveyOnEscape(HWND mainWindow, const MSG& msg) {
    MainController* main = MainControllerOf(mainWindow);
    return main != nullptr && main->CancelOnEscape(msg);
}

ResultsList* MainResults(HWND mainWindow) {
    MainController* main = MainControllerOf(mainWindow);
    return main != nullptr ? &main->Results() : nullptr;
}

Survey* MainSurvey(HWND mainWindow) {
    MainController* main = MainControllerOf(mainWindow);
    // Null has two causes, no controller or a controller without a survey, and callers cannot tell
    // them apart here.
    return main != nullptr ? main->TheSurvey() : nullptr;
}

StatusBar* MainStatusBar(HWND mainWindow) {
    MainController* main = MainControllerOf(mainWindow);
    return main != nullptr ? main->Status() : nullptr;
}

int MainViewMode(HWND mainWindow) {
    MainController* main = MainControllerOf(mainWindow);
    return main != nullptr ? main->ViewMode() : 0;
}

#pragma once
#include <windows.h>

// The help viewer's one entry point, shaped like the platform's. The help
// windows are the program's own, made on the calling thread (which must pump
// messages for them) from the topic texts in the program's resources:
// - HELP_FINDER: the contents window, a list of topics and the text of the
//   one chosen; an open one is brought to the front instead of a second.
// - HELP_CONTEXT, `data` the context id: with a file name ending in ">Popup",
//   a small popup window near the mouse with that id's text (a short "no
//   help" text for an id without one), which a click or a key closes; without
//   it, the same text in the contents window.
// - HELP_QUIT: closes every help window.
// `helpFile` must name "PLINKARD.HLP" (any folder, any case, optionally with
// ">window"); `owner` owns a popup and may be null. Non-zero on success.
BOOL PlinkardWinHelp(HWND owner, LPCSTR helpFile, UINT command, ULONG_PTR data);

// The main window's help branches, on its thread. Each request sets HelpUsed.
void OnHelpRequest(HWND mainWindow, const HELPINFO* request); // WM_HELP
void ShowHelpTopics(HWND mainWindow);                         // Help > Help Topics
void CloseHelpIfUsed(HWND mainWindow);                        // from WM_DESTROY

// The help windows, for whoever must find them: the contents window (class
// "PlinkardHelpWindow", title "Plinkard Help") with its topic list and its
// topic text, and the popup (class "PlinkardHelpPopup", whose window text is
// the text it shows).
constexpr char HELP_WINDOW_CLASS[] = "PlinkardHelpWindow";
constexpr char HELP_POPUP_CLASS[] = "PlinkardHelpPopup";
constexpr int HELP_CONTENTS_ID = 101; // list box
constexpr int HELP_TOPIC_ID = 102;    // read-only edit

#pragma once
#include <windows.h>

// The program's private window messages, in one scheme: WM_APP and up, a
// block of sixteen for each kind of window, each message's words as its
// comment says. "Sent" messages are handled before the sender goes on.

// The main window (app/main_window.h).
// lParam: the command line's folder, a text that outlives the message.
constexpr UINT UM_STARTSURVEY = WM_APP + 0x10;
// A survey is over (posted, or sent when the post fails): wParam is its
// outcome (a SurveyOutcome, or SURVEY_NOT_RUN), lParam the view to show.
constexpr UINT UM_SURVEYENDED = WM_APP + 0x11;

// The find window (app/find_window.h), from its search's thread.
// Results are waiting (FileSearch::TakeFound).
constexpr UINT FM_FOUND = WM_APP + 0x20;
// The search has ended.
constexpr UINT FM_DONE = WM_APP + 0x21;

// A graph window (ui/graph_window.h), sent.
// lParam: a SliceRecord* (graph/slice_record.h).
constexpr UINT GM_ADDSLICE = WM_APP + 0x30;
// lParam: the chart's title, a NUL-terminated text.
constexpr UINT GM_SETTITLE = WM_APP + 0x31;
// lParam: a SliceRecord* whose value is that of the rest of the rows: the
// "Others" slice, in its own colour.
constexpr UINT GM_ADDOTHERS = WM_APP + 0x32;

// The results list's own subclass, sent from another thread: lParam is a
// const std::function<void()>* to run on the list's thread.
constexpr UINT LM_RUNONLISTTHREAD = WM_APP + 0x40;

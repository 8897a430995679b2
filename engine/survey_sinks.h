#pragma once
#include <cstdint>

#include "engine/platform.h"

class Survey;
class TallyNode;

// What a survey writes to the status bar. Calls come from the survey's thread.
class StatusSink {
public:
    // `count` parts with these right edges; a first edge of -1 is replaced,
    // in the caller's array, by the bar's client width.
    virtual void SetParts(int count, int32_t* rightEdges) = 0;
    virtual void SetText(const char* text) = 0; // part 0, then repaint
    virtual void SetSimple(int on) = 0;
    virtual void SetPartText(int part, const char* text) = 0;

protected:
    ~StatusSink() = default;
};

// What a survey writes to the results list. Rows point at tallies that the
// survey owns: every row goes (Reset) before the survey clears them.
class ResultsSink {
public:
    // Appends to the large (non-zero) or small image list; the new index, or -1.
    virtual int AddIcon(IconHandle icon, int large) = 0;
    virtual void Reset(int recreateImageLists) = 0;
    virtual void SetColumnTitle(int column, int stringId) = 0;
    virtual void SetViewMode(int mode) = 0;
    virtual void InsertRow(TallyNode* node, int index) = 0;
    // Bracket a bulk change: the list does not redraw in between and repaints
    // once at the end.
    virtual void BeginBulkUpdate() = 0;
    virtual void EndBulkUpdate() = 0;

protected:
    ~ResultsSink() = default;
};

// The modeless progress dialog of a survey. Every call comes from the
// survey's thread and takes the handle that Create gave; a null handle means
// there is no dialog and the call does nothing.
class ProgressSink {
public:
    // Creates the hidden dialog owned by `owner`; its Cancel (button, Esc,
    // close box) sets survey->cancelRequested. Null when it cannot be created.
    virtual WindowHandle Create(ModuleHandle instance, WindowHandle owner, Survey* survey) = 0;
    // The bar runs from 0 to `maximum` (32-bit, so a tree of more than 65,535
    // folders still fills it exactly once).
    virtual void SetRange(WindowHandle dialog, uint32_t maximum) = 0;
    virtual void SetStep(WindowHandle dialog, int step) = 0;
    virtual void SetPosition(WindowHandle dialog, uint32_t position) = 0;
    virtual void SetText(WindowHandle dialog, const char* text) = 0;
    virtual void Show(WindowHandle dialog) = 0; // show and paint at once
    virtual void Destroy(WindowHandle dialog) = 0;
    // Handles at most one pending message of the dialog.
    virtual void PumpMessage(WindowHandle dialog) = 0;

protected:
    ~ProgressSink() = default;
};

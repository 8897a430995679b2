#pragma once
#include <cstdint>
#include <cstring>

#include "results/column_titles.h"
#include "results/format.h"

class ListComparison;
class TallyNode;

// What the results layer writes to the results list: the list view in the
// window, the collected rows in the report. Rows point at tallies that the
// survey owns: every row goes (Reset) before the survey clears them.
class ResultsSink {
public:
    virtual void Reset(int recreateImageLists) = 0;
    virtual void SetColumnTitle(int column, ColumnTitle title) = 0;
    virtual void SetViewMode(int mode) = 0;
    virtual void InsertRow(TallyNode* node, int index) = 0;
    // The comparison whose Change column follows the seven, or null for none;
    // set before the rows that it pairs are inserted, kept until the next call.
    virtual void SetComparison(const ListComparison* comparison) = 0;
    // Bracket a bulk change: the list does not redraw in between and repaints
    // once at the end.
    virtual void BeginBulkUpdate() = 0;
    virtual void EndBulkUpdate() = 0;

protected:
    ~ResultsSink() = default;
};

// What the results layer writes to the status bar.
class StatusSink {
public:
    // `count` parts with these right edges; a first edge of -1 is replaced,
    // in the caller's array, by the bar's client width.
    virtual void SetParts(int count, int32_t* rightEdges) = 0;
    virtual void SetText(const char* text) = 0; // part 0, then repaint
    virtual void SetSimple(int on) = 0;
    virtual void SetPartText(int part, const char* text) = 0;
    // How wide `text` is drawn in a part, in the edges' units, the part's
    // borders included; a part of the totals is sized to its text.
    virtual int32_t PartWidth(const char* text) const { return 16 + 7 * static_cast<int32_t>(std::strlen(text)); }
    // How the totals show the size, as the list does.
    virtual SizeUnits Units() const { return SizeUnits::Automatic; }

protected:
    ~StatusSink() = default;
};

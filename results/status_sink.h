#pragma once
#include <cstdint>
#include <cstring>

#include "results/format.h"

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

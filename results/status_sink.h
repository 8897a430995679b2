#pragma once
#include <cstdint>

// What the results layer writes to the status bar.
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

#pragma once
#include <windows.h>

#include "results/status_sink.h"

// The status bar along the bottom of the main window. Created
// and resized on the main window's thread; the text operations may be called
// from a survey thread (each is a message carried out by the owning thread).
class StatusBar final : public StatusSink {
public:
    // The control is a child of `parentWindow` with the id `controlId`.
    StatusBar(HWND parentWindow, int controlId);
    ~StatusBar() = default;

    void SetParts(int count, int32_t* rightEdges) override;
    void SetPartText(int part, const char* text) override;
    void SetSimple(int on) override;
    void SetText(const char* text) override;
    // The text's width in the bar's font and the part's borders.
    int32_t PartWidth(const char* text) const override;
    SizeUnits Units() const override { return units; }
    void Resize(int width, int height);

    SizeUnits units = SizeUnits::Automatic;

    HWND barWindow = nullptr;
    HWND parentWindow = nullptr;
};

#pragma once
#include <windows.h>

#include "engine/survey_sinks.h"

// The procedure of IDD_SEARCHING: centres the dialog over its owner and
// turns Cancel (button, Esc, close box) into the survey's cancel flag. Runs
// on the thread that created the dialog, the survey's.
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The progress dialog IDD_SEARCHING as the survey drives it: each call is
// one message to the dialog or its controls, on the survey's thread; a null
// dialog does nothing. Holds no state, so one serves every survey.
class ProgressDialog final : public ProgressSink {
public:
    WindowHandle Create(ModuleHandle instance, WindowHandle owner, Survey* survey) override;
    void SetRange(WindowHandle dialog, uint32_t maximum) override;
    void SetStep(WindowHandle dialog, int step) override;
    void SetPosition(WindowHandle dialog, uint32_t position) override;
    void SetText(WindowHandle dialog, const char* text) override;
    void Show(WindowHandle dialog) override;
    void Destroy(WindowHandle dialog) override;
    void PumpMessage(WindowHandle dialog) override;
};

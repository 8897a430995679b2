#pragma once
#include <windows.h>

#include "engine/survey_sinks.h"

INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The progress dialog IDD_SEARCHING as the survey drives it.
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

#include "app/process_state.h"

HINSTANCE AppInstance = nullptr;
HWND MainWindowHandle = nullptr;
std::atomic<HWND> ProgressDialogHandle{nullptr};
std::atomic<int> SurveyBusy{0};
int HelpUsed = 0;
Survey* ProgressSurvey = nullptr;
int WorkerSurveysRunning = 0;
std::atomic<int> CloseRequested{0};

/*
 * Gives the process-wide values their storage, null or zero at first.
 */
#include "app/process_state.h"

HINSTANCE AppInstance = nullptr;
HWND MainWindowHandle = nullptr;
// Atomic because a worker survey's thread sets and clears it.
std::atomic<HWND> ProgressDialogHandle{nullptr};
int HelpUsed = 0;

#pragma once
// What the benchmarks that drive the real main window share: a clock and the
// program's own loop.
#include <windows.h>

#include <functional>

#include "app/process_state.h"

namespace bench {

// Seconds on the performance counter.
inline double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The program's loop until `done()` holds, waiting at most `waitMs` between
// looks when no message comes.
inline void PumpUntil(const std::function<bool()>& done, DWORD waitMs) {
    MSG msg;
    while (!done()) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            if (IsDialogMessageA(ProgressDialogHandle.load(), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
    }
}

} // namespace bench

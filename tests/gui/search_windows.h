#pragma once
// The program's own search windows, as the GUI tests find and clear them.
#include <windows.h>

#include <vector>

#include "app/find_window.h"
#include "tests/gui/gui_support.h"

namespace gui {

// Every search window that exists, top of the z-order first.
inline std::vector<HWND> FindWindows() {
    std::vector<HWND> found;
    for (HWND w = FindWindowExA(nullptr, nullptr, FIND_CLASS, nullptr); w;
         w = FindWindowExA(nullptr, w, FIND_CLASS, nullptr)) {
        found.push_back(w);
    }
    return found;
}

// Destroys the search windows a test leaves behind.
struct CloseFindWindows {
    ~CloseFindWindows() {
        for (HWND w : FindWindows()) DestroyWindow(w);
        PumpPending();
    }
};

} // namespace gui

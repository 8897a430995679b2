#pragma once
// Screenshots of the item commands' windows, help and the About box, taken
// while the tests run when PLINKARD_SHOTS names a folder (as
// scripts/screenshots-in-process.sh does); otherwise nothing is saved.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/gui/gui_support.h"

namespace items {

// Paints `window` and what it holds, then saves it as NAME.bmp in the folder.
inline void Shoot(HWND window, const char* name) {
    const char* folder = std::getenv("PLINKARD_SHOTS");
    if (!folder || !*folder || !window) return;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    gui::PumpFor(300);
    gui::SaveScreenshot(window, std::string(folder) + "\\" + name + ".bmp");
}

} // namespace items

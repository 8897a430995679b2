// The main() of gui_tests: prepares the process as the program's entry does
// (common controls, COM, both window classes from this module, whose
// resources are the program's), then runs the tests on this thread, which
// owns every window the tests create.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/process_state.h"
#include "support/unmanaged_windows.h"

int main(int argc, char** argv) {
    if (unmanaged::WroteSetting("gui_tests.exe")) return unmanaged::RunAgain();
    ::testing::InitGoogleTest(&argc, argv);
    ProgressDialogHandle = nullptr;
    InitCommonControls();
    if (FAILED(CoInitialize(nullptr))) {
        std::fprintf(stderr, "gui_tests: COM cannot be initialised\n");
        return 1;
    }
    if (!RegisterWindowClasses(GetModuleHandleA(nullptr))) {
        std::fprintf(stderr, "gui_tests: the window classes cannot be registered\n");
        return 1;
    }
    int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}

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

namespace {

// Without a window manager (Xvfb), Wine waits two seconds for one to
// withdraw each destroyed top-level window it believes managed. Telling it
// that this program's windows are unmanaged removes the wait. The setting
// applies to gui_tests.exe only and is read when the process starts, so the
// first run in a fresh prefix writes it; true when it was not there before.
bool WroteUnmanagedWindowsSetting() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\gui_tests.exe\\X11 Driver", 0, nullptr,
                        0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    char value[8] = "";
    DWORD size = sizeof value;
    bool present = RegQueryValueExA(key, "Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                       ERROR_SUCCESS && lstrcmpiA(value, "N") == 0;
    if (!present) RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
    return !present;
}

// Runs this program again with the same command line; its exit code.
int RunAgain() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

} // namespace

int main(int argc, char** argv) {
    if (WroteUnmanagedWindowsSetting()) return RunAgain();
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

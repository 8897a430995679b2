#pragma once
// Without a window manager (Xvfb), Wine waits two seconds for one to withdraw
// each destroyed top-level window it believes managed. Telling it that one
// program's windows are unmanaged removes the wait. The setting is read when
// the process starts, so the first run in a fresh prefix writes it and runs
// itself again. Used by gui_tests and the window benchmark.
#include <windows.h>

#include <string>

namespace unmanaged {

// Writes the setting for `exeName`; true when it was not there before.
inline bool WroteSetting(const char* exeName) {
    const std::string keyName = std::string("Software\\Wine\\AppDefaults\\") + exeName + "\\X11 Driver";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    char value[8] = "";
    DWORD size = sizeof value;
    bool present = RegQueryValueExA(key, "Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                       ERROR_SUCCESS &&
                   lstrcmpiA(value, "N") == 0;
    if (!present) RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
    return !present;
}

// Runs this program again with the same command line; its exit code.
inline int RunAgain() {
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

} // namespace unmanaged

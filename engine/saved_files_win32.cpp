#include "engine/saved_files.h"

#include <windows.h>

namespace {

// The system's words for an error, without the line break it ends with.
std::string ErrorText(DWORD error) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? text : "";
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    if (reason.empty()) reason = "error " + std::to_string(error);
    return reason;
}

} // namespace

std::string LastErrorText() { return ErrorText(GetLastError()); }

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* reason) {
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        *reason = LastErrorText();
        return false;
    }
    bytes->clear();
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
            *reason = LastErrorText();
            CloseHandle(in);
            return false;
        }
        if (got == 0) break;
        bytes->append(buffer, got);
    }
    CloseHandle(in);
    return true;
}

bool ReplaceFileWith(const std::string& path, const std::string& bytes, std::string* reason) {
    const size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
    char temporary[4 * MAX_PATH] = "";
    // A new file in the same folder, so the rename that follows stays there.
    if (GetTempFileNameA(folder.c_str(), "plk", 0, temporary) == 0) {
        *reason = LastErrorText();
        return false;
    }
    HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = out == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(out))
            error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        if (!CloseHandle(out) && error == 0) error = GetLastError();
    }
    if (error == 0 && !MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0) {
        DeleteFileA(temporary);
        *reason = ErrorText(error);
        return false;
    }
    return true;
}

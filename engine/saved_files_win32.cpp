/*
 * Reads a file in pieces and replaces a file as a whole through the Win32 ANSI calls. The reader's
 * constructor opens the file and checks its kind and size; Read and Rewind then share its handle,
 * its byte count and its first problem, which stops both for good. Replacing goes through a
 * temporary file that is written, flushed, closed and only then moved over the target. Failures
 * become text through one helper, which takes the error code as a value, so a later call cannot
 * change it.
 */
#include "engine/saved_files.h"

#include <windows.h>

namespace {

// The system's words for an error, without the line break it ends with.
std::string ErrorText(DWORD error) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a buffer's address in `text`, hence the cast; it
    // stays null if no message is found. IGNORE_INSERTS leaves marks such as %1 as they are, since
    // no arguments are given for them.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? text : "";
    if (text != nullptr) LocalFree(text);
    // A sentence of the program's ends it, as natively.
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    if (reason.empty()) reason = "error " + std::to_string(error);
    return reason;
}

} // namespace

std::string LastErrorText() { return ErrorText(GetLastError()); }

SavedFileReader::SavedFileReader(const std::string& path) : handle(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE)) {
    // A folder is refused by its attributes, before anything is opened.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Fail(Problem::CannotOpen, LastErrorText());
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        Fail(Problem::Folder);
        return;
    }
    HANDLE in = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        Fail(Problem::CannotOpen, LastErrorText());
        return;
    }
    // Kept before the checks below, so that the destructor closes the handle of a refused file
    // too.
    handle = reinterpret_cast<intptr_t>(in);
    // A console, a printer port or a pipe is no file on a disk.
    LARGE_INTEGER size{};
    if (GetFileType(in) != FILE_TYPE_DISK) Fail(Problem::NotAFile);
    else if (!GetFileSizeEx(in, &size)) Fail(Problem::CannotOpen, LastErrorText());
    else if (static_cast<uint64_t>(size.QuadPart) > kLargestSavedFile) Fail(Problem::TooLarge);
}

SavedFileReader::~SavedFileReader() {
    HANDLE in = reinterpret_cast<HANDLE>(handle);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
}

size_t SavedFileReader::Read(char* buffer, size_t size) {
    if (failure != Problem::None) return 0;
    DWORD got = 0;
    // At the end of a file ReadFile succeeds with `got` at 0, so the end gives 0 without setting a
    // problem.
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, static_cast<DWORD>(size), &got, nullptr)) {
        Fail(Problem::ReadFailed, LastErrorText());
        return 0;
    }
    bytesRead += got;
    // A file that grows while it is read.
    if (bytesRead > kLargestSavedFile) {
        Fail(Problem::TooLarge);
        return 0;
    }
    return got;
}

bool SavedFileReader::Rewind() {
    if (failure != Problem::None) return false;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle), start, nullptr, FILE_BEGIN)) {
        Fail(Problem::ReadFailed, LastErrorText());
        return false;
    }
    // The limit holds for one pass: without this, a 1.5 GiB file read twice would count as 3 GiB
    // and be refused as above 2 GiB.
    bytesRead = 0;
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
    // GetTempFileNameA, given 0, has already created the file, so CREATE_ALWAYS opens that one
    // again, emptied.
    HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = out == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(out))
            error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        // Closed before the move, as a handle that shares nothing would block it. An earlier error
        // is kept over one from closing.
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

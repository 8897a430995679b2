#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// The files the user names: a saved survey read back, and a file written
// whole or not at all. Paths are the program's texts (as the listing's).
// Nothing here touches a surveyed tree unless the user names a file in it.

// The largest file SavedFileReader reads: far above any saved survey, and
// within what a 32-bit process can hold.
constexpr uint64_t kLargestSavedFile = uint64_t{2} << 30;

// A file read from its start to its end in pieces, so that reading it takes
// no memory beyond one piece. Only a regular file is read: a folder, device,
// pipe or socket is refused before it is opened, so that no read can wait
// for ever or never end; and so is a file larger than kLargestSavedFile, or
// one that grows past it while it is read.
class SavedFileReader {
public:
    enum class Problem {
        None,
        CannotOpen, // missing, no access, ...: reason() says
        Folder,
        NotAFile,   // a device, pipe or socket
        TooLarge,   // larger than kLargestSavedFile
        ReadFailed, // reason() says
    };

    explicit SavedFileReader(const std::string& path);
    ~SavedFileReader();
    SavedFileReader(const SavedFileReader&) = delete;
    SavedFileReader& operator=(const SavedFileReader&) = delete;

    // None while the file can be read; once it is not None, Read gives 0.
    Problem problem() const { return failure; }
    // The system's words for CannotOpen and ReadFailed.
    const std::string& reason() const { return why; }

    // The next bytes, at most `size` of them, into `buffer`: 0 at the end of
    // the file or on a problem.
    size_t Read(char* buffer, size_t size);
    // Back to the start, to read the file again; false on a problem.
    bool Rewind();

private:
    void Fail(Problem problem, std::string reason = "") {
        failure = problem;
        why = std::move(reason);
    }

    intptr_t handle; // a descriptor, or a HANDLE on Windows; -1 when none is open
    uint64_t bytesRead = 0;
    Problem failure = Problem::None;
    std::string why;
};

// Writes `bytes` to `path` through a new file in the same folder, flushed to
// the disk and then renamed over `path`, so that neither a failure nor an
// interrupted run ever leaves half a file: false with the system's reason,
// the old file as it was and no new file left behind.
bool ReplaceFileWith(const std::string& path, const std::string& bytes, std::string* reason);

// The system's words for its last error (errno, or GetLastError on Windows).
std::string LastErrorText();

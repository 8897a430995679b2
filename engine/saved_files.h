#pragma once
#include <string>

// The files the user names: a saved survey read back, and a file written
// whole or not at all. Paths are the program's texts (as the listing's).
// Nothing here touches a surveyed tree unless the user names a file in it.

// The whole file at `path` into `bytes`; false with the system's reason.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* reason);

// Writes `bytes` to `path` through a new file in the same folder, flushed to
// the disk and then renamed over `path`, so that neither a failure nor an
// interrupted run ever leaves half a file: false with the system's reason,
// the old file as it was and no new file left behind.
bool ReplaceFileWith(const std::string& path, const std::string& bytes, std::string* reason);

// The system's words for its last error (errno, or GetLastError on Windows).
std::string LastErrorText();

#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/name_patterns.h"
#include "ui/window_messages.h"

class Platform;

// From a search thread to its window, FM_FOUND and FM_DONE
// (ui/window_messages.h); wParam is the search's generation, so that a
// message still queued from an earlier search is recognised.

// A seam for tests: called on the search thread as each folder is entered,
// with the search's stop flag. Process-wide; set it while no search runs.
using FindFolderHook = void (*)(const char* folder, const std::atomic<bool>& stopRequested);
void SetFindFolderHook(FindFolderHook hook);

// `folder` and `name` joined by one backslash.
std::string JoinPath(const std::string& folder, const char* name);

struct FoundFile {
    std::string name;
    std::string folder;
    std::string type;
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970, UTC; 0 when unknown
};

// One search of one tree for the files whose names match `patterns` (all
// files when there is none), on a thread of its own that tells `window` by
// FM_FOUND and FM_DONE. The window's thread makes, stops and deletes it; the
// destructor returns only once the thread has ended.
class FileSearch {
public:
    FileSearch(HWND window, WPARAM generation, std::string root, const std::string& patterns);
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    void RequestStop() { stopRequested = true; }
    bool StopWasRequested() const { return stopRequested; }

    // The results found since the last call, in the order found.
    std::vector<FoundFile> TakeFound();

private:
    void Run();
    void Walk();
    void ListFolder(const std::string& folder, std::vector<std::string>& subfolders);
    const std::string& TypeName(const std::string& folder, const char* name);
    void Queue(FoundFile&& found);

    HWND window;
    WPARAM generation;
    std::string root;
    NamePatterns patterns;
    Platform& platform;
    std::atomic<bool> stopRequested{false};
    std::unordered_map<std::string, std::string> typeNames; // by folded extension
    std::mutex mutex;
    std::vector<FoundFile> pending; // guarded by mutex
    bool notifyPending = false;     // guarded by mutex
    std::thread worker;
};

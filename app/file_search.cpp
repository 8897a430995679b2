#include "app/file_search.h"

#include <objbase.h>

#include <cstring>
#include <memory>
#include <utility>

#include "engine/platform.h"
#include "engine/tally.h"

namespace {

std::atomic<FindFolderHook> FolderHook{nullptr};
std::atomic<int> LiveSearches{0};

} // namespace

std::string JoinPath(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!DefaultPlatform().EndsWithSeparator(path.c_str())) path += '\\';
    path += name;
    return path;
}

// The platform holds no state of a survey's: safe beside one.
FileSearch::FileSearch(HWND window, WPARAM generation, std::string root, const std::string& patterns)
    : window(window), generation(generation), root(std::move(root)), patterns(patterns.c_str()),
      platform(DefaultPlatform()) {
    ++LiveSearches;
    worker = std::thread([this] { Run(); });
}

FileSearch::~FileSearch() {
    RequestStop();
    worker.join();
}

std::vector<FoundFile> FileSearch::TakeFound() {
    std::lock_guard<std::mutex> lock(mutex);
    notifyPending = false;
    return std::exchange(pending, {});
}

void FileSearch::Run() {
    // The shell's type names need COM on the thread that asks for them.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!root.empty()) Walk();
    if (SUCCEEDED(com)) CoUninitialize();
    // Posted before the count drops, so whoever waits on the count sees
    // the window told as well.
    PostMessageA(window, FM_DONE, generation, 0);
    --LiveSearches;
}

void FileSearch::Walk() {
    std::vector<std::string> folders{root};
    while (!folders.empty() && !stopRequested) {
        std::string folder = std::move(folders.back());
        folders.pop_back();
        if (FindFolderHook hook = FolderHook.load()) hook(folder.c_str(), stopRequested);
        std::vector<std::string> subfolders;
        ListFolder(folder, subfolders);
        // Pushed in reverse so that subfolders are searched in listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            folders.push_back(std::move(*it));
        }
    }
}

// Lists through the program's platform layer, so names are walked by the
// same rules as a survey's (short names where a long one cannot be used).
void FileSearch::ListFolder(const std::string& folder, std::vector<std::string>& subfolders) {
    std::string listed = folder;
    if (listed.size() > 1 && platform.EndsWithSeparator(listed.c_str())) listed.pop_back();
    std::unique_ptr<FolderListing> listing = platform.List(listed.c_str(), nullptr);
    if (!listing) return;
    FolderEntry entry;
    while (!stopRequested && listing->Next(entry)) {
        if (entry.isFolder) {
            bool dots = std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0;
            // Linked folders are not followed: they can lead back up the tree.
            if (!dots && !entry.isLink) subfolders.push_back(JoinPath(folder, entry.name));
        } else if (patterns.Empty() || patterns.Matches(entry.name)) {
            FoundFile found;
            found.name = entry.name;
            found.folder = folder;
            found.size = entry.size;
            found.modified = entry.modified;
            found.type = TypeName(found.folder, entry.name);
            Queue(std::move(found));
        }
    }
}

// The type name depends on the extension only, and asking the shell is
// slow, so each extension is asked once per search.
const std::string& FileSearch::TypeName(const std::string& folder, const char* name) {
    const char* dot = std::strrchr(name, '.');
    const std::string key = FoldNameCase(dot != nullptr ? dot : "");
    auto known = typeNames.find(key);
    if (known != typeNames.end()) return known->second;
    char type[80] = "";
    // Asked and named as the survey asks and names, so both show a type alike.
    if (!platform.GetTypeName(JoinPath(folder, name).c_str(), name, type, nullptr)) FallbackTypeName(name, type);
    return typeNames.emplace(key, type).first->second;
}

void FileSearch::Queue(FoundFile&& found) {
    bool notify;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.push_back(std::move(found));
        notify = !notifyPending;
        notifyPending = true;
    }
    if (notify) PostMessageA(window, FM_FOUND, generation, 0);
}

void SetFindFolderHook(FindFolderHook hook) { FolderHook = hook; }
int LiveFindSearches() { return LiveSearches; }

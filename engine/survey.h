#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform.h"
#include "engine/survey_sinks.h"
#include "engine/tally.h"

// The state and results of the current or last survey of one folder tree.
// Calling order: SetRoot, Prepare, Run, then FillResults (only after Run gave
// 1, or whenever the user picks a view). SetRoot, Prepare and Run run on one
// thread; nothing else may touch the collections while Run is under way.
class Survey final : public RowSink {
public:
    // `results` and `statusBar` are not owned and may be null (nothing is
    // shown then); `progress` null means no progress dialog is ever made.
    Survey(ResultsSink* results, StatusSink* statusBar,
           Platform& platform = DefaultPlatform(), ProgressSink* progress = nullptr);
    ~Survey();
    Survey(const Survey&) = delete;
    Survey& operator=(const Survey&) = delete;

    void SetRoot(const char* path); // drops one trailing separator
    WindowHandle Prepare(ModuleHandle instance, WindowHandle owner);
    int32_t Run(); // 1 when the walk completed, 0 when cancelled or failed
    int32_t Walk(const TextString& path, int32_t depth, TallyNode* rootFolder);
    void CountFolders(const TextString& path, int32_t depth);
    void PumpProgressMessage();

    uint64_t GetTotalBytes() const { return totalBytes; }
    uint64_t GetCapacityOrTotal() const { return diskCapacity != 0 ? diskCapacity : totalBytes; }

    // Shows the totals in the status bar and fills the list with view `mode`.
    void FillResults(int mode);
    void AddRow(TallyNode* node, int index) override;

    // Charts rows of the results list in a new graph window (Windows only).
    void ShowGraph(WindowHandle owner);

    uint32_t preCount = 0;
    TallyList* rootFolders = nullptr;
    uint32_t elapsedSeconds = 0;
    TallyTree* types = nullptr;
    TallyList* folders = nullptr;
    uint32_t fileCount = 0;
    uint32_t foldersSearched = 0;
    uint64_t totalBytes = 0;
    uint64_t diskCapacity = 0;
    ResultsSink* results = nullptr;
    StatusSink* statusBar = nullptr;
    WindowHandle progressDialog = nullptr;
    std::atomic<uint32_t> cancelRequested{0};
    TextString* rootPath = nullptr;

    Platform& platform;
    ProgressSink* progress = nullptr;

    // Bytes that Prepare may spend keeping the listings it read for Run, so
    // that the folders of depths 0 to 7 are listed once per survey rather than
    // twice. Past it, the remaining folders are simply listed again.
    size_t preListBudget = size_t{32} << 20;

private:
    struct PreListedEntry {
        uint64_t size;
        uint32_t nameOffset; // into the folder's `names`
        bool isFolder;
        bool isLink;
    };
    struct PreListedFolder {
        std::string names; // each name followed by its terminator
        std::vector<PreListedEntry> entries;
    };
    class PreListedListing;

    std::unique_ptr<FolderListing> OpenListing(const std::string& folder);
    void ForgetPreListed();

    TallyNode* TypeTallyFor(const char* fullPath, const char* fileName, const char* extension);
    void ReportProgress(bool final);

    // Per survey: type tallies by lower-cased extension (when the platform's
    // type names depend on it alone; only answers the shell gave) and by
    // lower-cased type name, so a known type is reached without the tree.
    std::unordered_map<std::string, TallyNode*> typeByExtension;
    std::unordered_map<std::string, TallyNode*> typeByName;
    uint32_t barPosition = 0;      // folders of depths 0 to 7 left so far
    uint32_t shownPosition = 0;    // what the bar shows
    uint32_t shownCounter = 0;     // the multiple of ten the counter shows
    uint32_t lastProgressTick = 0;
    // What Prepare listed, by folder path, until Run walks the folder.
    std::unordered_map<std::string, PreListedFolder> preListed;
    size_t preListedBytes = 0;
};

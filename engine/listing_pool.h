#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/listed_folder.h"
#include "engine/platform.h"

// Threads that list the folders of one survey ahead of its walk. Each
// folder given (and, once it is listed, each of its sub-folders) is listed
// by one of them into its ListedFolder, which is then marked ready. They go
// down the tree as the walk does, a folder's sub-folders before the folders
// found earlier, so that what the walk takes next is listed first. The
// walk may take a folder no thread has begun, and list it itself
// (Claim, Listed). The sub-folders of a folder whose
// identity was listed already (a bind mount), or that the rules left
// unread, are not listed: the walk, which decides which of two such folders
// it walks, lists them itself if it needs them.
//
// Made, fed and waited on by the survey's thread; the threads read only the
// `cancel` flag of the survey and stop at the next entry once it is set.
// Every folder given is owned by the caller and must outlive the pool (or
// its Stop).
class ListingPool final : public ListingHelp {
public:
    // `keyTables` receives one table per thread; the folders a thread lists
    // name theirs by its index there.
    // The folder of depth 0 is the root: its volume goes into the rules for
    // the folders below it.
    ListingPool(Platform& platform, uint32_t threads, const ListingRules& rules, const std::atomic<uint32_t>& cancel,
                std::vector<std::unique_ptr<TypeKeyTable>>* keyTables);
    ~ListingPool() override; // stops the threads
    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    void Add(ListedFolder* folder, const std::string& path, const char* shortName, int32_t depth);
    // Folders given or found so far, listed or not.
    uint32_t Found() const { return found.load(); }
    // True when no thread has begun `folder`, which is then the caller's to
    // list; it hands its sub-folders on with Listed.
    bool Claim(ListedFolder& folder);
    // The caller has listed `folder` (of `depth`, opened as `openedPath`),
    // which it claimed: its sub-folders are listed ahead as the threads' own.
    void Listed(ListedFolder& folder, const std::string& openedPath, int32_t depth);
    // Waits up to `milliseconds` for `folder` to be ready; true once it is.
    bool WaitFor(const ListedFolder& folder, uint32_t milliseconds);
    // Ends the threads once each is done with its folder; what was not
    // listed yet stays so, but marked ready.
    void Stop();
    // The threads take pieces of the work before their next folder: the
    // listing that shares it may be the one the walk waits for, while the
    // folders they would list are further ahead. Any thread.
    void Share(size_t count, const std::function<void(size_t begin, size_t end)>& part) override;

private:
    struct Work {
        std::shared_ptr<ListedFolder> folder; // the root's owns nothing: the caller owns it
        std::string path;
        const char* shortName = nullptr;
        int32_t depth = 0;
    };
    void Serve(uint16_t table);
    // One work shared, in pieces taken in turn.
    struct SharedWork {
        const std::function<void(size_t, size_t)>* part;
        size_t count;
        size_t next = 0;     // the first piece not taken; under `lock`
        size_t finished = 0; // entries done; under `lock`
    };
    static constexpr size_t kSharedPiece = 32;
    // Takes the next piece of `work` under `hold` and does it outside; false when none is left.
    bool DoPiece(SharedWork& work, std::unique_lock<std::mutex>& hold);
    // Wakes that many of the idle threads (all of them, at most).
    void Wake(size_t threadCount);
    // After a listing: its sub-folders to be listed next, by the rules
    // learnt from the root (depth 0). Under `lock`.
    void Done(Work& work, std::vector<Work>& children);
    void ChildrenOf(ListedFolder& folder, const std::string& openedPath, int32_t depth, std::vector<Work>& children);

    Platform& platform;
    ListingRules rules;        // written under `lock` once the root is listed, before any folder below it
    IdentitySet listedFolders; // under `lock`
    const std::atomic<uint32_t>& cancel;
    std::vector<TypeKeyTable*> tables;
    uint16_t tableBase = 0; // the index of the first thread's table
    std::mutex lock;
    std::condition_variable workCame;
    std::condition_variable folderDone;
    std::deque<Work> queue;         // the next folder to list at the front
    std::deque<SharedWork*> shared; // works with pieces left to take
    std::condition_variable pieceDone;
    std::atomic<uint32_t> found{0};
    bool stopping = false;
    uint32_t idle = 0; // threads waiting for work; under `lock`
    // The folder the survey's thread waits for, if any; under `lock`. Only
    // its listing wakes the walk: a wake at every folder listed meanwhile
    // would cost more than the waiting.
    const ListedFolder* waitedFor = nullptr;
    std::vector<std::thread> threads;
};

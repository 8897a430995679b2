#include "engine/listing_pool.h"

#include <algorithm>

ListingPool::ListingPool(Platform& platform, uint32_t threadCount, const ListingRules& rules,
                         const std::atomic<uint32_t>& cancel, std::vector<std::unique_ptr<TypeKeyTable>>* keyTables)
    : platform(platform), rules(rules), cancel(cancel) {
    for (uint32_t i = 0; i < threadCount; ++i) {
        keyTables->push_back(std::make_unique<TypeKeyTable>());
        tables.push_back(keyTables->back().get());
    }
    tableBase = static_cast<uint16_t>(keyTables->size() - threadCount);
    for (uint32_t i = 0; i < threadCount; ++i) {
        threads.emplace_back([this, i] { Serve(static_cast<uint16_t>(tableBase + i)); });
    }
}

ListingPool::~ListingPool() { Stop(); }

void ListingPool::Add(ListedFolder* folder, const std::string& path, const char* shortName, int32_t depth) {
    {
        std::lock_guard<std::mutex> hold(lock);
        folder->queued = true;
        // The caller keeps the folder: the queue shares none of it.
        queue.push_back(
            Work{std::shared_ptr<ListedFolder>(std::shared_ptr<ListedFolder>(), folder), path, shortName, depth});
        found += 1;
    }
    workCame.notify_one();
}

bool ListingPool::WaitFor(const ListedFolder& folder, uint32_t milliseconds) {
    if (folder.ready.load()) return true;
    std::unique_lock<std::mutex> hold(lock);
    waitedFor = &folder;
    const bool ready = folderDone.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                           [&folder] { return folder.ready.load(); });
    waitedFor = nullptr;
    return ready;
}

bool ListingPool::Claim(ListedFolder& folder) { return folder.queued && !folder.taken.exchange(true); }

void ListingPool::Listed(ListedFolder& folder, const std::string& openedPath, int32_t depth) {
    std::vector<Work> children;
    if (folder.opened && cancel.load() == 0) ChildrenOf(folder, openedPath, depth, children);
    Work work{std::shared_ptr<ListedFolder>(std::shared_ptr<ListedFolder>(), &folder), openedPath, nullptr, depth};
    size_t wake = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        Done(work, children);
        wake = std::min<size_t>(children.size(), idle);
    }
    Wake(wake);
}

void ListingPool::Wake(size_t threadCount) {
    if (threadCount >= tables.size()) {
        workCame.notify_all();
        return;
    }
    for (size_t i = 0; i < threadCount; ++i) workCame.notify_one();
}

void ListingPool::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    workCame.notify_all();
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    threads.clear();
    // Nobody is to wait for what was never listed; what the survey took
    // itself may be gone.
    for (Work& work : queue) {
        if (!work.folder->taken.load()) work.folder->ready = true;
    }
    queue.clear();
}

void ListingPool::ChildrenOf(ListedFolder& folder, const std::string& openedPath, int32_t depth,
                             std::vector<Work>& children) {
    std::string child;
    for (ListedFolder::Subfolder& subfolder : folder.subfolders) {
        // Every name that reached the list fits.
        if (!BuildChildPath(platform, openedPath, subfolder.name.c_str(), &child)) continue;
        // The folder and what the queue shares of it in one block.
        subfolder.listed = std::make_shared<ListedFolder>();
        subfolder.listed->queued = true;
        subfolder.listed->rootFolder = depth == 0 ? static_cast<uint32_t>(&subfolder - folder.subfolders.data()) + 1
                                                  : folder.rootFolder;
        children.push_back(Work{subfolder.listed, child, subfolder.OtherName(), depth + 1});
    }
}

void ListingPool::Done(Work& work, std::vector<Work>& children) {
    ListedFolder* folder = work.folder.get();
    if (work.depth == 0) {
        rules.rootKnown = folder->identityKnown;
        rules.rootVolume = folder->identity.volumeId;
    }
    if (folder->opened &&
        (folder->otherFileSystem || (folder->identityKnown && !listedFolders.Insert(folder->identity)))) {
        for (ListedFolder::Subfolder& subfolder : folder->subfolders) subfolder.listed.reset();
        children.clear();
    }
    // Sub-folders go to the front, first one first, so that a thread goes
    // down the tree as the walk will.
    for (size_t i = children.size(); i-- > 0;) queue.push_front(std::move(children[i]));
    found += static_cast<uint32_t>(children.size());
    folder->ready = true;
}

void ListingPool::Share(size_t count, const std::function<void(size_t, size_t)>& part) {
    if (count == 0) return;
    SharedWork work{&part, count};
    std::unique_lock<std::mutex> hold(lock);
    // Threads busy with a folder come to the pieces once it is listed.
    const size_t others = (count + kSharedPiece - 1) / kSharedPiece - 1;
    if (others > 0 && !stopping) {
        shared.push_back(&work);
        const size_t wake = std::min<size_t>(idle, others);
        hold.unlock();
        Wake(wake);
        hold.lock();
    }
    while (DoPiece(work, hold)) {}
    // Done with the pieces the helpers took too.
    pieceDone.wait(hold, [&work] { return work.finished == work.count; });
}

bool ListingPool::DoPiece(SharedWork& work, std::unique_lock<std::mutex>& hold) {
    if (work.next >= work.count) {
        shared.erase(std::remove(shared.begin(), shared.end(), &work), shared.end());
        return false;
    }
    const size_t begin = work.next;
    const size_t end = std::min(work.count, begin + kSharedPiece);
    work.next = end;
    hold.unlock();
    (*work.part)(begin, end);
    hold.lock();
    work.finished += end - begin;
    if (work.finished == work.count) pieceDone.notify_all();
    return true;
}

void ListingPool::Serve(uint16_t table) {
    TypeKeyTable& keys = *tables[table - tableBase];
    const std::function<bool()> stop = [this] { return cancel.load(std::memory_order_relaxed) != 0; };
    std::vector<Work> children;
    std::string opened;
    Work work;
    bool next = false; // `work` was taken with the last folder's sub-folders, under the same hold
    for (;;) {
        if (!next) {
            std::unique_lock<std::mutex> hold(lock);
            idle += 1;
            workCame.wait(hold, [this] { return stopping || !shared.empty() || !queue.empty(); });
            idle -= 1;
            if (stopping) return;
            if (!shared.empty()) {
                DoPiece(*shared.front(), hold);
                continue;
            }
            work = std::move(queue.front());
            queue.pop_front();
        }
        next = false;
        // The walk came to it first and lists it itself (and may be done with it).
        if (work.folder->taken.exchange(true)) {
            work.folder.reset(); // perhaps the last of it: let go outside the hold
            continue;
        }
        ListedFolder* folder = work.folder.get();
        children.clear();
        if (!stop() &&
            ListFolder(platform, work.path, work.shortName, keys, table, rules, stop, folder, &opened, this) &&
            !stop()) {
            ChildrenOf(*folder, opened, work.depth, children);
        }
        // This thread takes the first of the sub-folders itself; only as many
        // others are woken as there are more, and the walk only when it waits.
        size_t wake = 0;
        bool walkWaited = false;
        Work following;
        {
            std::lock_guard<std::mutex> hold(lock);
            Done(work, children);
            wake = children.empty() ? 0 : std::min<size_t>(children.size() - 1, idle);
            walkWaited = waitedFor == folder;
            if (!stopping && shared.empty() && !queue.empty()) {
                following = std::move(queue.front());
                queue.pop_front();
                next = true;
            }
        }
        work = std::move(following); // what is let go of, outside the hold
        Wake(wake);
        if (walkWaited) folderDone.notify_all();
    }
}

#include "engine/listing_pool.h"

ListingPool::ListingPool(Platform& platform, uint32_t threadCount, int32_t countDepth, const ListingRules& rules,
                         const std::atomic<uint32_t>& cancel, std::vector<std::unique_ptr<TypeKeyTable>>* keyTables)
    : platform(platform), countDepth(countDepth), rules(rules), cancel(cancel) {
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
        Work work{folder, path, shortName, depth};
        if (depth < countDepth) {
            counted.push_back(std::move(work));
            countedLeft += 1;
            found += 1;
        } else {
            deeper.push_back(std::move(work));
        }
    }
    workCame.notify_one();
}

bool ListingPool::WaitForCounted(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(lock);
    return folderDone.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return countedLeft == 0; });
}

bool ListingPool::WaitFor(const ListedFolder& folder, uint32_t milliseconds) {
    if (folder.ready.load()) return true;
    std::unique_lock<std::mutex> hold(lock);
    return folderDone.wait_for(hold, std::chrono::milliseconds(milliseconds),
                               [&folder] { return folder.ready.load(); });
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
    // Nobody is to wait for what was never listed.
    for (std::deque<Work>* queue : {&counted, &deeper}) {
        for (Work& work : *queue) work.folder->ready = true;
        queue->clear();
    }
    countedLeft = 0;
}

void ListingPool::Serve(uint16_t table) {
    TypeKeyTable& keys = *tables[table - tableBase];
    const std::function<bool()> stop = [this] { return cancel.load(std::memory_order_relaxed) != 0; };
    std::vector<Work> children;
    std::string opened;
    std::string child;
    for (;;) {
        Work work;
        {
            std::unique_lock<std::mutex> hold(lock);
            workCame.wait(hold, [this] { return stopping || !counted.empty() || !deeper.empty(); });
            if (stopping) return;
            std::deque<Work>& queue = !counted.empty() ? counted : deeper;
            work = std::move(queue.front());
            queue.pop_front();
        }
        ListedFolder* folder = work.folder;
        children.clear();
        if (!stop() && ListFolder(platform, work.path, work.shortName, keys, table, rules, stop, folder, &opened) &&
            !stop()) {
            for (ListedFolder::Subfolder& subfolder : folder->subfolders) {
                // Every name that reached the list fits.
                if (!BuildChildPath(platform, opened, subfolder.name.c_str(), &child)) continue;
                subfolder.listed = std::make_unique<ListedFolder>();
                children.push_back(Work{subfolder.listed.get(), child, subfolder.OtherName(), work.depth + 1});
            }
        }
        std::unique_lock<std::mutex> hold(lock);
        if (work.depth == 0) {
            rules.rootKnown = folder->identityKnown;
            rules.rootVolume = folder->identity.volumeId;
        }
        if (folder->opened &&
            (folder->otherFileSystem || (folder->identityKnown && !listedFolders.Insert(folder->identity)))) {
            for (ListedFolder::Subfolder& subfolder : folder->subfolders) subfolder.listed.reset();
            children.clear();
        }
        // Sub-folders go to the front, first one first, so that a thread
        // goes down the tree as the walk will; the first folders below the
        // counted depths queue up behind one another in the order found.
        const bool countedChildren = work.depth + 1 < countDepth;
        std::deque<Work>& queue = countedChildren ? counted : deeper;
        if (countedChildren || work.depth >= countDepth) {
            for (size_t i = children.size(); i-- > 0;) queue.push_front(std::move(children[i]));
        } else {
            for (Work& next : children) queue.push_back(std::move(next));
        }
        if (countedChildren) {
            countedLeft += static_cast<uint32_t>(children.size());
            found += static_cast<uint32_t>(children.size());
        }
        folder->ready = true;
        if (work.depth < countDepth) countedLeft -= 1;
        hold.unlock();
        if (!children.empty()) workCame.notify_all();
        folderDone.notify_all();
    }
}

#include "engine/largest_files.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/tally.h"
#include "engine/text_string.h"

namespace {

int CompareNames(const char* a, const char* b) {
    const int noCase = CompareNoCase(a, b);
    return noCase != 0 ? noCase : std::strcmp(a, b);
}

const char* PathOf(const TallyNode* folder) {
    return folder != nullptr && folder->name != nullptr ? folder->name->Text() : "";
}

} // namespace

bool ComesBefore(uint64_t size, const char* name, const char* folderPath, const KeptFile& b) {
    if (size != b.size) return size > b.size;
    const int names = CompareNames(name, b.name);
    if (names != 0) return names < 0;
    return std::strcmp(folderPath, PathOf(b.folder)) < 0;
}

bool LargerFile(const KeptFile& a, const KeptFile& b) { return ComesBefore(a.size, a.name, PathOf(a.folder), b); }

void LargestFiles::Take(const KeptFile& file) {
    // Until the list is full nothing goes, so the files wait in the order
    // they came: most lists of a type never fill. Once full they become a
    // heap, whose top, with LargerFile as "less", is the file that goes first.
    if (files.size() < bound) {
        files.push_back(file);
        if (files.size() == bound) std::make_heap(files.begin(), files.end(), LargerFile);
        return;
    }
    std::pop_heap(files.begin(), files.end(), LargerFile);
    files.back() = file;
    std::push_heap(files.begin(), files.end(), LargerFile);
}

const char* NameArena::Keep(const char* name) {
    const size_t length = std::strlen(name) + 1;
    if (length > kBlock) {
        // A name longer than a block has one of its own; the next starts a new one.
        blocks.push_back(std::make_unique<char[]>(length));
        std::memcpy(blocks.back().get(), name, length);
        used = kBlock;
        return blocks.back().get();
    }
    if (used + length > kBlock) {
        blocks.push_back(std::make_unique<char[]>(kBlock));
        used = 0;
    }
    char* kept = blocks.back().get() + used;
    std::memcpy(kept, name, length);
    used += length;
    return kept;
}

void NameArena::Clear() {
    blocks.clear();
    used = kBlock;
}

std::vector<KeptFile> LargestFiles::Sorted() const {
    std::vector<KeptFile> sorted = files;
    std::sort(sorted.begin(), sorted.end(), LargerFile);
    return sorted;
}

bool SizesSeen::KeepLarger(std::vector<Seen>& heap, size_t bound, Seen file) {
    // Equal to the smallest kept, it may still win by its name.
    if (heap.size() >= bound && file.size == heap.front().size) return true;
    // Another name of a file counted already is no further file.
    if (file.identity != 0) {
        for (const Seen& seen : heap)
            if (seen.identity == file.identity) return true;
    }
    if (heap.size() >= bound) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<Seen>());
        heap.pop_back();
    }
    heap.push_back(file);
    std::push_heap(heap.begin(), heap.end(), std::greater<Seen>());
    return true;
}

bool SizesSeen::MayBeLargest(uint64_t size, uint32_t key, uint32_t rootFolder, uint64_t identity) {
    if (key >= byKey.size()) byKey.resize(key + 1u);
    if (rootFolder >= byRootFolder.size()) byRootFolder.resize(rootFolder + 1u);
    // Each is counted, whatever the others say.
    const Seen file{size, identity};
    const bool inWhole = Keep(whole, wholeBound, file);
    const bool inType = Keep(byKey[key], groupBound, file);
    const bool inRootFolder = Keep(byRootFolder[rootFolder], groupBound, file);
    return inWhole || inType || inRootFolder;
}

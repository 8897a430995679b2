#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TallyNode;

// One file as a list of the largest keeps it. `folder` and `type` are
// tallies of the survey that kept it (its folder's, its type's), and `name`
// is held by the survey's NameArena; all live until the survey's next Run.
struct KeptFile {
    const char* name = "";
    const TallyNode* folder = nullptr;
    const TallyNode* type = nullptr;
    uint64_t size = 0;
    uint64_t bytesOnDisk = 0;
    int64_t modified = 0; // seconds since 1970 UTC; 0 when unknown
};

// Whether `a` comes before `b` among the largest: the larger first, files
// of one size by name (ignoring case, then byte by byte), then by folder.
bool LargerFile(const KeptFile& a, const KeptFile& b);
// The same for a file not yet made, of `size` and `name` in `folderPath`.
bool ComesBefore(uint64_t size, const char* name, const char* folderPath, const KeptFile& b);

// The `bound` largest files offered, in bounded memory: a heap whose top is
// the one that would go first.
class LargestFiles {
public:
    explicit LargestFiles(size_t bound = 0) : bound(bound) {}

    // Whether a file of `size` would be kept: cheap, for every file.
    bool MayTake(uint64_t size) const { return files.size() < bound || size >= files.front().size; }
    // Whether a file of `size` and `name` in `folderPath` is among the largest so far.
    bool Takes(uint64_t size, const char* name, const char* folderPath) const {
        return bound != 0 && (files.size() < bound || ComesBefore(size, name, folderPath, files.front()));
    }
    // Keeps the file, which Takes; the one that goes first goes when full.
    void Take(const KeptFile& file);
    size_t Count() const { return files.size(); }
    size_t Bound() const { return bound; }
    // The files kept, largest first.
    std::vector<KeptFile> Sorted() const;
    void Clear() { files.clear(); }

private:
    size_t bound;
    std::vector<KeptFile> files; // in the order taken until full, then a heap, the last to keep on top
};

// The names of the files kept, each written once and kept until Clear, in
// blocks rather than a string each: most lists of the largest hold small
// files' short names, for which a string apiece costs more than the name.
class NameArena {
public:
    const char* Keep(const char* name);
    void Clear();

private:
    static constexpr size_t kBlock = 16384;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used = kBlock; // in the last block
};

// What one listing thread has seen of file sizes, so that it can leave out
// the names of files that cannot be among the largest the survey keeps: a
// file smaller than `bound` other files of its type key (so of its type),
// of its root folder and of the whole tree is none of them. Each heap keeps
// the largest sizes seen, the smallest of them on top; a file that may be
// met again under another name counts once, by its identity, as the survey
// counts it.
class SizesSeen {
public:
    SizesSeen(size_t wholeBound, size_t groupBound) : wholeBound(wholeBound), groupBound(groupBound) {}
    // Whether a file of `size`, of type key `key`, in root folder
    // `rootFolder` may be among the largest; it is counted either way.
    // `identity` is non-zero for a file that may be met again, the same for
    // each of its names.
    bool MayBeLargest(uint64_t size, uint32_t key, uint32_t rootFolder, uint64_t identity);

private:
    struct Seen {
        uint64_t size;
        uint64_t identity;
        bool operator>(const Seen& other) const { return size > other.size; }
    };
    // Most files are smaller than every heap's smallest: that is told first.
    static bool Keep(std::vector<Seen>& heap, size_t bound, Seen file) {
        if (heap.size() >= bound && file.size < heap.front().size) return false;
        return KeepLarger(heap, bound, file);
    }
    static bool KeepLarger(std::vector<Seen>& heap, size_t bound, Seen file);
    size_t wholeBound;
    size_t groupBound;
    std::vector<Seen> whole;
    std::vector<std::vector<Seen>> byKey;
    std::vector<std::vector<Seen>> byRootFolder;
};

#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/text_string.h"

class Survey;
class TallyNode;

// The step a traversal calls for each node with its running index from 0.
class RowSink {
public:
    virtual void AddRow(TallyNode* node, int index) = 0;

protected:
    ~RowSink() = default;
};

// Everything after the name's last '.', or the empty text without one.
const char* ExtensionOf(const char* name);

// The name of a type for a file that the platform cannot name: the extension
// of `fileName` (after its last '.') in upper case and " File" ("BMP File"),
// or "File" when the name has no extension. `typeName` holds 80 bytes.
void FallbackTypeName(const char* fileName, char* typeName);

// a + b, or the largest size where the sum would pass it: a sum of sizes
// never wraps. A sum that stopped there stays there.
inline uint64_t AddSizes(uint64_t a, uint64_t b) {
    const uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}
// The same into `sum`; true when it had to stop there, so that the sum is
// no longer exact.
inline bool AddSizeTo(uint64_t& sum, uint64_t more) {
    const uint64_t total = sum + more;
    const bool stopped = total < sum;
    sum = stopped ? UINT64_MAX : total;
    return stopped;
}

// One type's part of a folder's files: how many there are, their size and
// what they take on disk. `type` is the type tally's number in its survey
// (Survey::TypeNumbered).
struct TypeShare {
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
    uint32_t files = 0;
    uint32_t type = 0;
};

// A folder's type shares as it keeps them for the whole survey: each number
// in as few bytes as it needs (most take one to three), about a third of
// what the shares themselves take. Read back in order, each share whole.
class PackedTypeShares {
public:
    PackedTypeShares() = default;
    explicit PackedTypeShares(const std::vector<TypeShare>& shares);

    class Iterator {
    public:
        Iterator(const uint8_t* at, const uint8_t* end) : at(at), end(end) { Read(); }
        TypeShare operator*() const { return share; }
        Iterator& operator++() {
            Read();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at || done != other.done; }

    private:
        void Read();
        const uint8_t* at;
        const uint8_t* end;
        bool done = false;
        TypeShare share;
    };
    Iterator begin() const { return Iterator(bytes.data(), bytes.data() + bytes.size()); }
    Iterator end() const { return Iterator(bytes.data() + bytes.size(), bytes.data() + bytes.size()); }
    bool empty() const { return bytes.empty(); }
    size_t size() const { return count; }
    std::vector<TypeShare> Unpacked() const;

private:
    std::vector<uint8_t> bytes;
    uint32_t count = 0;
};

// What a tally has for icons when it has none of its own (folders, types
// the platform showed none for): no number of the survey's TypeIcons.
constexpr int32_t kNoIcons = -1;

// One sum of files: a file type (name = the shell's type name, patterns =
// the "*."-patterns seen) or a folder (name = its full path). A node is in at
// most one collection, which owns it; `owner` is the survey whose totals its
// shares are taken of. How a node is shown is the results layer's
// (results/tally_display.h).
class TallyNode {
public:
    TallyNode(const TextString& folderPath, const Survey* owner); // folder tally
    TallyNode(const char* name, const Survey* owner);             // type tally, or folder tally by its path
    ~TallyNode();
    TallyNode(const TallyNode&) = delete;
    TallyNode& operator=(const TallyNode&) = delete;

    // `files` more files of `bytes` bytes in all, taking `bytesOnDisk`. The
    // sums stop at the largest size (AddSizes).
    void Add(uint32_t files, uint64_t bytes, uint64_t bytesOnDisk = 0);
    void Update(uint64_t size) { Add(1, size); } // one more file
    int16_t CompareName(const TextString& other) const;
    // Records a pattern "*." + extension once, however its case is written,
    // as Windows compares names; "*.htm" and "*.html" are two patterns.
    void AddExtension(const char* extension);
    size_t PatternCount() const { return patterns.size(); }

    // Every pattern recorded, in the order first seen, as first written.
    std::vector<std::string> patterns;
    uint64_t average = 0;
    const Survey* owner = nullptr;
    // Type tallies: the number of their icons in the survey's TypeIcons, or
    // kNoIcons.
    int32_t iconNumber = kNoIcons;
    TextString* name = nullptr;
    uint64_t totalBytes = 0;
    uint64_t bytesOnDisk = 0; // what the files take on their drives
    uint32_t fileCount = 0;
    TallyNode* left = nullptr;
    TallyNode* right = nullptr;
    // A tally of a part of what another counts (one type's files in a folder,
    // a folder's files of one type): the tally whose total its share of the
    // total is taken of; null for the survey's total.
    const TallyNode* partOf = nullptr;
    // Type tallies: the type's number in its survey, in the order first met.
    uint32_t typeNumber = 0;
    // Folder tallies: their own files by type, only the types that occur,
    // each once, in the order first met; made as the walk leaves the folder
    // (a folder the walk is still in has none yet). Empty for the others.
    PackedTypeShares typeShares;

private:
    // Every extension recorded, upper-cased; made with the first one, so
    // folder tallies carry none.
    std::unique_ptr<std::unordered_set<std::string>> patternKeys;
    // What `name` points to: in the node itself, so that a survey of many
    // folders asks the heap (and gives back to it) once less for each.
    TextString ownName;
};

// Folders in the order the walk entered them.
class TallyList {
public:
    TallyList() = default;
    ~TallyList();
    TallyList(const TallyList&) = delete;
    TallyList& operator=(const TallyList&) = delete;

    int32_t Add(TallyNode* node); // takes ownership; always 1
    void Clear();
    void ForEach(RowSink& sink) const;

    TallyNode* first = nullptr;
    TallyNode* last = nullptr;
};

// File types by name, ignoring case. Unbalanced, but no operation recurses,
// so a tree of any shape is safe.
class TallyTree {
public:
    TallyTree() = default;
    ~TallyTree();
    TallyTree(const TallyTree&) = delete;
    TallyTree& operator=(const TallyTree&) = delete;

    // Insert-or-find: the node now in the tree under that name. When it is
    // not `node`, the tree did not take it and the caller deletes it. Nodes
    // enter the tree by Insert only, so that its index knows each of them.
    TallyNode* Insert(TallyNode* node);
    void Clear();
    void ForEachInOrder(RowSink& sink) const;

    TallyNode* root = nullptr;

private:
    struct NoCaseLess {
        bool operator()(const char* a, const char* b) const { return CompareNoCase(a, b) < 0; }
    };
    // Every node by its name, in the tree's own order: a name is found, and
    // the place for a new one, without descending a tree that names arriving
    // in sorted order make as tall as it is large.
    std::map<const char*, TallyNode*, NoCaseLess> byName;
};

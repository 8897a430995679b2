#pragma once
#include <cstdint>

#include "engine/text_string.h"

class Survey;
class TallyNode;

// Which collection the results list shows.
enum ViewMode : int16_t {
    VIEW_BYTYPE = 1,
    VIEW_BYFOLDER = 2,
    VIEW_BYROOTFOLDER = 3,
};

// The step a traversal calls for each node with its running index from 0.
class RowSink {
public:
    virtual void AddRow(TallyNode* node, int index) = 0;

protected:
    ~RowSink() = default;
};

// One sum of files: a file type (name = the shell's type name, extensions =
// the "*."-patterns seen) or a folder (name = its full path). A node is in at
// most one collection, which owns it.
class TallyNode {
public:
    TallyNode(const TextString& folderPath, Survey* owner); // folder tally
    TallyNode(const char* typeName, Survey* owner);         // type tally
    ~TallyNode();
    TallyNode(const TallyNode&) = delete;
    TallyNode& operator=(const TallyNode&) = delete;

    void Update(uint64_t size);
    int16_t CompareName(const TextString& other) const;
    void AddExtension(const char* extension);
    void SetIconIndex(int32_t index) { iconIndex = index; }
    void GetExtensionsText(char* destination) const; // buffer of 260 bytes

    // Display texts (the six columns of the results list), each written into
    // the caller's buffer; `capacity` bounds the name, terminator included.
    void GetNameText(char* buffer, int32_t capacity = 260) const;
    void GetCountText(char* buffer) const;
    void GetTotalText(char* buffer) const;
    void GetAverageText(char* buffer) const;
    void GetShareOfTotalText(char* buffer) const;
    void GetShareOfDiskText(char* buffer) const;
    int32_t GetIconIndex() const { return iconIndex; }
    double ShareOfTotal() const;
    double ShareOfDisk() const;

    // Row order for the list's sort by `column` (0 to 5).
    int CompareTo(const TallyNode& other, int column, int ascending) const;

    TextString* extensions = nullptr;
    uint64_t average = 0;
    Survey* owner = nullptr;
    int32_t iconIndex = 0;
    TextString* name = nullptr;
    uint64_t totalBytes = 0;
    uint32_t fileCount = 0;
    TallyNode* left = nullptr;
    TallyNode* right = nullptr;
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
    // not `node`, the tree did not take it and the caller deletes it.
    TallyNode* Insert(TallyNode* node);
    void Clear();
    void ForEachInOrder(RowSink& sink) const;

    TallyNode* root = nullptr;
};

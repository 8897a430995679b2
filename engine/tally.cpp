#include "engine/tally.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "engine/packed_number.h"

const char* ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot + 1 : "";
}

void FallbackTypeName(const char* fileName, char* typeName) {
    const char* extension = ExtensionOf(fileName);
    if (extension[0] == '\0') {
        std::strcpy(typeName, "File");
        return;
    }
    static const char suffix[] = " File";
    const size_t room = 79 - (sizeof suffix - 1);
    // Cut between characters, so that the upper case is of whole ones.
    CopyBoundedText(typeName, extension, static_cast<int32_t>(room + 1));
    const size_t length = std::strlen(typeName);
    UpperCaseInPlace(typeName, length);
    std::memcpy(typeName + length, suffix, sizeof suffix);
}

TallyNode::TallyNode(const TextString& folderPath, const Survey* owner) : owner(owner), ownName(0) {
    ownName.Assign(folderPath);
    name = &ownName;
}

TallyNode::TallyNode(const char* name, const Survey* owner) : owner(owner), ownName(name) { this->name = &ownName; }

TallyNode::~TallyNode() = default;

void TallyNode::Add(uint32_t files, uint64_t bytes, uint64_t onDisk) {
    if (files == 0) return;
    fileCount += files;
    totalBytes = AddSizes(totalBytes, bytes);
    bytesOnDisk = AddSizes(bytesOnDisk, onDisk);
    average = totalBytes / fileCount;
}

PackedTypeShares::PackedTypeShares(const std::vector<TypeShare>& shares) : count(static_cast<uint32_t>(shares.size())) {
    // Measured first, so that the bytes are asked for once and no room is
    // kept beyond them.
    size_t length = 0;
    for (const TypeShare& share : shares) {
        length += PackedNumberLength(share.type) + PackedNumberLength(share.files) + PackedNumberLength(share.bytes) +
                  PackedNumberLength(share.bytesOnDisk);
    }
    bytes.reserve(length);
    for (const TypeShare& share : shares) {
        PutPackedNumber(bytes, share.type);
        PutPackedNumber(bytes, share.files);
        PutPackedNumber(bytes, share.bytes);
        PutPackedNumber(bytes, share.bytesOnDisk);
    }
}

std::vector<TypeShare> PackedTypeShares::Unpacked() const {
    std::vector<TypeShare> shares;
    shares.reserve(count);
    for (const TypeShare& share : *this) shares.push_back(share);
    return shares;
}

void PackedTypeShares::Iterator::Read() {
    if (at >= end) {
        done = true;
        return;
    }
    share.type = static_cast<uint32_t>(TakePackedNumber(at, end));
    share.files = static_cast<uint32_t>(TakePackedNumber(at, end));
    share.bytes = TakePackedNumber(at, end);
    share.bytesOnDisk = TakePackedNumber(at, end);
}

int16_t TallyNode::CompareName(const TextString& other) const { return name->Compare(other); }

void TallyNode::AddExtension(const char* extension) {
    std::string key(extension);
    UpperCaseInPlace(key.data(), key.size());
    if (!patternKeys) patternKeys = std::make_unique<std::unordered_set<std::string>>();
    if (patternKeys->insert(std::move(key)).second) patterns.push_back(std::string("*.") + extension);
}

TallyList::~TallyList() { Clear(); }

int32_t TallyList::Add(TallyNode* node) {
    node->left = last;
    node->right = nullptr;
    if (last != nullptr) last->right = node;
    else first = node;
    last = node;
    return 1;
}

void TallyList::Clear() {
    TallyNode* node = last;
    while (node != nullptr) {
        TallyNode* previous = node->left;
        delete node;
        node = previous;
    }
    first = last = nullptr;
}

void TallyList::ForEach(RowSink& sink) const {
    int index = 0;
    for (TallyNode* node = first; node != nullptr; node = node->right) sink.AddRow(node, index++);
}

TallyTree::~TallyTree() { Clear(); }

TallyNode* TallyTree::Insert(TallyNode* node) {
    if (node == nullptr) return nullptr;
    node->left = node->right = nullptr;
    const char* name = node->name->Text();
    auto after = byName.lower_bound(name);
    if (after != byName.end() && CompareNoCase(after->first, name) == 0) return after->second;
    // The node goes where a descent from the root would put it. Of the two
    // names beside it in order, one lies below the other: under the name
    // before it when that one has no right subtree, else under the name
    // after it, whose left is then free.
    if (root == nullptr) {
        root = node;
    } else {
        TallyNode* before = after == byName.begin() ? nullptr : std::prev(after)->second;
        if (before != nullptr && before->right == nullptr) before->right = node;
        else after->second->left = node;
    }
    byName.emplace_hint(after, name, node);
    return node;
}

void TallyTree::Clear() {
    // Rotating each left child up turns the tree into a right-leaning chain
    // as it goes, so every node is freed without a stack of any height.
    TallyNode* node = root;
    while (node != nullptr) {
        if (node->left != nullptr) {
            TallyNode* child = node->left;
            node->left = child->right;
            child->right = node;
            node = child;
        } else {
            TallyNode* next = node->right;
            delete node;
            node = next;
        }
    }
    root = nullptr;
    byName.clear();
}

void TallyTree::ForEachInOrder(RowSink& sink) const {
    // An explicit stack on the heap: a tree built from sorted names is as
    // tall as it is large.
    std::vector<TallyNode*> pending;
    int index = 0;
    TallyNode* node = root;
    while (node != nullptr || !pending.empty()) {
        while (node != nullptr) {
            pending.push_back(node);
            node = node->left;
        }
        node = pending.back();
        pending.pop_back();
        TallyNode* next = node->right;
        sink.AddRow(node, index++);
        node = next;
    }
}

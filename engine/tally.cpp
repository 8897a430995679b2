#include "engine/tally.h"

#include <cstring>
#include <vector>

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

TallyNode::TallyNode(const TextString& folderPath, Survey* owner) : owner(owner) {
    name = new TextString(0);
    extensions = new TextString(0);
    name->Assign(folderPath);
}

TallyNode::TallyNode(const char* typeName, Survey* owner) : owner(owner) {
    name = new TextString(typeName);
    extensions = new TextString(0);
}

TallyNode::~TallyNode() {
    delete name;
    delete extensions;
}

void TallyNode::Update(uint64_t size) {
    fileCount += 1;
    totalBytes += size;
    average = totalBytes / fileCount;
}

int16_t TallyNode::CompareName(const TextString& other) const { return name->Compare(other); }

void TallyNode::AddExtension(const char* extension) {
    std::string key(extension);
    UpperCaseInPlace(key.data(), key.size());
    if (!patternKeys) patternKeys = std::make_unique<std::unordered_set<std::string>>();
    if (!patternKeys->insert(std::move(key)).second || patternsCut) return;

    // The text grows by whole patterns only, and stops for good at the
    // first that does not fit, so it costs nothing more however many come.
    std::string text = extensions->Text();
    const std::string pattern = std::string("*.") + extension;
    const size_t limit = static_cast<size_t>(kPatternsTextLimit);
    if (text.empty() && pattern.size() <= limit) {
        text = pattern;
    } else if (!text.empty() && text.size() + 1 + pattern.size() <= limit) {
        text += ' ';
        text += pattern;
    } else {
        static const char more[] = "...";
        while (!text.empty() && text.size() + 1 + (sizeof more - 1) > limit) {
            const size_t blank = text.rfind(' ');
            text.erase(blank == std::string::npos ? 0 : blank);
        }
        text += text.empty() ? more : std::string(" ") + more;
        patternsCut = true;
    }
    extensions->Assign(TextString(text.c_str()));
}

void TallyNode::GetExtensionsText(char* destination) const {
    if (extensions != nullptr) extensions->CopyTo(destination, 260);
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
    if (root == nullptr) {
        root = node;
        return node;
    }
    TallyNode* current = root;
    for (;;) {
        int16_t order = node->CompareName(*current->name);
        if (order == 0) return current;
        TallyNode*& next = order < 0 ? current->left : current->right;
        if (next == nullptr) {
            next = node;
            return node;
        }
        current = next;
    }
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

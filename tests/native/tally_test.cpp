/*
 * Tests the running totals of a tally node, the list that keeps nodes in insertion order and the
 * tree that orders them by name and merges names differing only in case. A row sink records the
 * visited names with their indexes, and the tests compare those records with expected orders. The
 * shape of the tree is compared with a second one built by a plain descent, and chains of 100,000
 * nodes run on a thread with a small stack. Insert returns the node that holds the name: when that
 * is not the node passed in, the caller still owns its node and deletes it, while an accepted node
 * stays with the tree.
 */
#include "engine/tally.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Visit {
    std::string name;
    int index;
};

// The name is copied out of the node, so a recorded visit does not depend on the node still being
// there.
class CollectRows : public RowSink {
public:
    void AddRow(TallyNode* node, int index) override { visits.push_back({node->name->Text(), index}); }
    std::vector<Visit> visits;
};

std::vector<std::string> Names(const std::vector<Visit>& visits) {
    std::vector<std::string> names;
    for (const Visit& v : visits) names.push_back(v.name);
    return names;
}

// Runs `body` on a thread with a small stack, so anything that recursed
// along a tall tree would overflow it instead of passing by luck.
void OnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared by 100,000 nested calls would leave under three bytes a call, so recursion
    // along the height cannot fit.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes; the body travels through the void pointer instead.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const_cast only satisfies the void pointer parameter: run casts the pointer back to a
    // const function before calling it.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    // Joining before the return keeps the referenced body, and the locals it captured, alive for
    // as long as the thread uses them.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Zero padding to six digits makes text order equal to number order up to 999999: "Type 000009"
// sorts before "Type 000010", where "Type 9" would sort after "Type 10".
std::string NumberedName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Type %06d", i);
    return name;
}

} // namespace

TEST(TallyNode, ConstructorsStartEmpty) {
    // One node is built from a TextString and the other from a C string, so both constructors must
    // leave the same empty state.
    TallyNode folder(TextString("C:\\Data"), nullptr);
    TallyNode type("Text Document", nullptr);
    for (TallyNode* node : {&folder, &type}) {
        EXPECT_EQ(node->fileCount, 0u);
        EXPECT_EQ(node->totalBytes, 0u);
        EXPECT_EQ(node->average, 0u);
        EXPECT_EQ(node->iconNumber, kNoIcons);
        EXPECT_EQ(node->left, nullptr);
        EXPECT_EQ(node->right, nullptr);
        EXPECT_TRUE(node->patterns.empty());
    }
    EXPECT_STREQ(folder.name->Text(), "C:\\Data");
    EXPECT_STREQ(type.name->Text(), "Text Document");
}

TEST(TallyNode, UpdateCountsSumsAndAverages) {
    const uint64_t fiveGb = 5ull << 30;
    // The average is cut to a whole number: 10 and 5 total 15 and average 7. The last case totals
    // 0x100000000, which a 32-bit sum would wrap to 0, and the 5 GiB sizes do not fit in 32 bits
    // even singly.
    struct Case {
        std::vector<uint64_t> sizes;
        uint32_t count;
        uint64_t total;
        uint64_t average;
    } cases[] = {
        {{10, 5}, 2, 15, 7},
        {{0}, 1, 0, 0},
        {{1023, 1024, 1025}, 3, 3072, 1024},
        {{fiveGb}, 1, fiveGb, fiveGb},
        {{fiveGb, fiveGb, 1}, 3, 2 * fiveGb + 1, (2 * fiveGb + 1) / 3},
        {{0xFFFFFFFFull, 1}, 2, 0x100000000ull, 0x80000000ull},
    };
    for (const Case& c : cases) {
        TallyNode node("t", nullptr);
        for (uint64_t size : c.sizes) node.Update(size);
        EXPECT_EQ(node.fileCount, c.count) << c.sizes.size() << " sizes, first " << c.sizes[0];
        EXPECT_EQ(node.totalBytes, c.total) << c.sizes[0];
        EXPECT_EQ(node.average, c.average) << c.sizes[0];
    }
}

TEST(TallyNode, AddExtensionKeepsEachPatternOnceIgnoringCase) {
    // An empty extension is a pattern of its own, "*.", and is also kept once: "", "txt", "" gives
    // "*. *.txt".
    struct Case {
        std::vector<const char*> extensions;
        const char* list;
    } cases[] = {
        {{"txt", "TXT", "Txt"}, "*.txt"},
        {{"TXT", "txt"}, "*.TXT"}, // the spelling first seen
        {{"htm", "html"}, "*.htm *.html"},
        {{"html", "htm"}, "*.html *.htm"}, // one pattern inside another is still its own
        {{""}, "*."},
        {{"txt", ""}, "*.txt *."},
        {{"", "txt", ""}, "*. *.txt"},
        {{"jpg", "jpeg", "JPG", "jpe"}, "*.jpg *.jpeg *.jpe"},
        {{"tar.gz", "gz", "TAR.GZ"}, "*.tar.gz *.gz"},
        {{"profile"}, "*.profile"},
    };
    for (const Case& c : cases) {
        TallyNode node("t", nullptr);
        std::string sequence;
        // The lower-cased extensions in a set give the expected pattern count without using the
        // node's own comparison.
        std::set<std::string> distinct;
        for (const char* extension : c.extensions) {
            node.AddExtension(extension);
            sequence += std::string("'") + extension + "' ";
            std::string key = extension;
            // The cast to unsigned char is required because tolower is undefined for negative
            // values, which a plain char may hold.
            for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            distinct.insert(key);
        }
        std::string joined;
        for (const std::string& pattern : node.patterns) joined += (joined.empty() ? "" : " ") + pattern;
        EXPECT_EQ(joined, c.list) << sequence;
        EXPECT_EQ(node.PatternCount(), distinct.size()) << sequence;
    }
}

// ForEach and Clear must both work on a list that has had no node added, and Clear must leave the
// list ready for new nodes.
TEST(TallyList, KeepsInsertionOrderAndClears) {
    TallyList list;
    CollectRows none;
    list.ForEach(none);
    EXPECT_TRUE(none.visits.empty());
    list.Clear();
    EXPECT_EQ(list.first, nullptr);

    // The names are deliberately out of alphabetical order, with "b" before "A", so a list that
    // sorted its nodes would fail.
    for (const char* name : {"C:\\R", "C:\\R\\b", "C:\\R\\A"})
        EXPECT_EQ(list.Add(new TallyNode(TextString(name), nullptr)), 1);
    CollectRows rows;
    list.ForEach(rows);
    ASSERT_EQ(rows.visits.size(), 3u);
    EXPECT_EQ(Names(rows.visits), (std::vector<std::string>{"C:\\R", "C:\\R\\b", "C:\\R\\A"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows.visits[i].index, i);
    // In a list, left and right serve as the links to the previous and next node, so the outer
    // ones are null and the neighbours must point at each other.
    EXPECT_EQ(list.first->left, nullptr);
    EXPECT_EQ(list.last->right, nullptr);
    EXPECT_EQ(list.last->left->right, list.last);

    list.Clear();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    // A list that forgot to reset its last pointer would hang this node behind a cleared one, and
    // the walk from first would miss it.
    list.Add(new TallyNode(TextString("again"), nullptr));
    CollectRows afresh;
    list.ForEach(afresh);
    EXPECT_EQ(Names(afresh.visits), std::vector<std::string>{"again"});
}

TEST(TallyTree, InsertFindsNamesIgnoringCase) {
    TallyTree tree;
    // A null node is refused with null and leaves the tree empty.
    EXPECT_EQ(tree.Insert(nullptr), nullptr);
    EXPECT_EQ(tree.root, nullptr);

    TallyNode* text = new TallyNode("Text Document", nullptr);
    EXPECT_EQ(tree.Insert(text), text);
    EXPECT_EQ(tree.root, text);

    TallyNode* app = new TallyNode("application", nullptr);
    EXPECT_EQ(tree.Insert(app), app);
    // Ignoring case, "application" comes before "Text Document" and goes left. By bytes it would
    // go right, since 'a' is 97 and 'T' is 84.
    EXPECT_EQ(text->left, app);

    TallyNode* same = new TallyNode("TEXT DOCUMENT", nullptr);
    EXPECT_EQ(tree.Insert(same), text) << "a name differing only in case is the same type";
    // A refused duplicate must leave the links as they were, which is why the test can delete its
    // node afterwards.
    EXPECT_EQ(text->right, nullptr);
    EXPECT_EQ(text->left, app);
    EXPECT_EQ(app->left, nullptr);
    EXPECT_EQ(app->right, nullptr);
    delete same;

    tree.Clear();
    EXPECT_EQ(tree.root, nullptr);
    TallyNode* fresh = new TallyNode("Text Document", nullptr);
    EXPECT_EQ(tree.Insert(fresh), fresh) << "after Clear the tree starts afresh";
}

// The second case shows the rule: b, A, C, a, c, B keeps the first spelling of each name and is
// walked as A, b, C.
TEST(TallyTree, InOrderFollowsNamesIgnoringCase) {
    struct Case {
        std::vector<std::string> inserted;
    } cases[] = {
        {{"Text Document", "application", "Bitmap Image"}},
        {{"b", "A", "C", "a", "c", "B"}},
        {{"m", "d", "x", "a", "f", "p", "z", "e", "g", "F"}},
        {{}},
    };
    for (const Case& c : cases) {
        TallyTree tree;
        std::vector<std::string> expected;
        for (const std::string& name : c.inserted) {
            TallyNode* node = new TallyNode(name.c_str(), nullptr);
            TallyNode* kept = tree.Insert(node);
            // A node that Insert did not keep still belongs to the caller, and its spelling is
            // left out of the expected names.
            if (kept != node) delete node;
            else expected.push_back(name);
        }
        // Independent reference: the first spelling of each name, sorted by
        // its lower-cased form.
        auto lower = [](std::string s) {
            for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return s;
        };
        // No two expected names are equal once lower-cased, since duplicates were refused, so the
        // sort has a single possible result.
        std::sort(expected.begin(), expected.end(),
                  [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
        CollectRows rows;
        tree.ForEachInOrder(rows);
        EXPECT_EQ(Names(rows.visits), expected);
        // The index counts visits in name order from 0, whatever the order of insertion was.
        for (size_t i = 0; i < rows.visits.size(); ++i) EXPECT_EQ(rows.visits[i].index, static_cast<int>(i));
    }
}

// The place a descent from the root gives each name, in trees of many
// shapes: the index must put every node exactly there.
TEST(TallyTree, InsertLinksEachNodeWhereADescentWouldPutIt) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        TallyTree tree;
        TallyNode* reference = nullptr; // the same names by a plain descent
        std::vector<std::unique_ptr<TallyNode>> references;
        for (int i = 0; i < 3000; ++i) {
            // Seed 4 draws from just 60 names, so nearly all of its 3000 inserts are duplicates;
            // the other seeds draw from 5000 and mix new names with repeated ones.
            const std::string name = NumberedName(static_cast<int>(random() % (seed == 4 ? 60 : 5000)));
            TallyNode* node = new TallyNode(name.c_str(), nullptr);
            TallyNode* kept = tree.Insert(node);
            // The descent of the tree's own rules, on a copy.
            TallyNode** slot = &reference;
            // The slot is the link to fill, not the node itself. The loop stops at a node with an
            // equal name or at the null link where a new node belongs, the root link included.
            while (*slot != nullptr && CompareNoCase(name.c_str(), (*slot)->name->Text()) != 0) {
                slot = CompareNoCase(name.c_str(), (*slot)->name->Text()) < 0 ? &(*slot)->left : &(*slot)->right;
            }
            if (*slot == nullptr) {
                references.push_back(std::make_unique<TallyNode>(name.c_str(), nullptr));
                *slot = references.back().get();
                ASSERT_EQ(kept, node) << name;
            } else {
                ASSERT_STREQ(kept->name->Text(), name.c_str());
                ASSERT_NE(kept, node);
                delete node;
            }
        }
        // Both trees have one shape: compare them side by side.
        std::vector<std::pair<const TallyNode*, const TallyNode*>> pending{{tree.root, reference}};
        // An explicit stack of node pairs replaces recursion, so a tall tree costs heap and not
        // stack.
        while (!pending.empty()) {
            auto [a, b] = pending.back();
            pending.pop_back();
            // One null beside a node that exists means that the shapes differ; two nulls end that
            // branch.
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a == nullptr) continue;
            ASSERT_STREQ(a->name->Text(), b->name->Text());
            pending.push_back({a->left, b->left});
            pending.push_back({a->right, b->right});
        }
        // Cutting the links leaves each reference node to be destroyed once, by its own
        // unique_ptr, whatever a node's destructor does with its links.
        for (auto& node : references) node->left = node->right = nullptr;
    }
}

TEST(TallyTree, SortedInsertsMakeAChain) {
    TallyTree tree;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        TallyNode* node = new TallyNode(NumberedName(i).c_str(), nullptr);
        ASSERT_EQ(tree.Insert(node), node);
    }
    int height = 0;
    // Following right links alone and finding all 2000 nodes proves the chain, as long as no node
    // has a left child.
    for (TallyNode* n = tree.root; n != nullptr; n = n->right) {
        EXPECT_EQ(n->left, nullptr);
        ++height;
    }
    EXPECT_EQ(height, count) << "the tree is not balanced: sorted names give a chain";
}

TEST(TallyTree, TallTreesNeedNoStack) {
    // 100,000 names in sorted order and in reverse order give chains of that
    // height; the index finds each one's place without descending them.
    const int count = 100000;
    for (bool ascending : {true, false}) {
        // The tree is built, walked and cleared inside the body, so all three run on the small
        // stack.
        OnSmallStack([&] {
            TallyTree tree;
            TallyNode* tip = nullptr;
            for (int i = 0; i < count; ++i) {
                // Descending runs count from 99999 down to 0, which makes every new name the
                // smallest so far.
                int number = ascending ? i : count - 1 - i;
                // Doubling keeps the largest number at 199998, still six digits, so the padded
                // names sort as numbers.
                TallyNode* node = new TallyNode(NumberedName(number * 2).c_str(), nullptr);
                ASSERT_EQ(tree.Insert(node), node);
                // Each new node must hang directly from the one before, on the right when
                // ascending and on the left when descending; the first must be the root.
                ASSERT_EQ(tip == nullptr ? tree.root : ascending ? tip->right : tip->left, node) << "a chain";
                tip = node;
            }
            // One more name descends the whole height; one already there is found at the bottom.
            TallyNode* beyond = new TallyNode(ascending ? "Type 999999" : "Type", nullptr);
            // "Type 999999" sorts after "Type 199998", and plain "Type" sorts before "Type 000000"
            // because it is a prefix of it, so the new name lies beyond the tip in either
            // direction.
            EXPECT_EQ(tree.Insert(beyond), beyond);
            // This repeats the name inserted last, number 199998 or 0, so Insert must give back
            // the tip and leave this node to be deleted here.
            TallyNode* deepest = new TallyNode(NumberedName(ascending ? 2 * (count - 1) : 0).c_str(), nullptr);
            EXPECT_EQ(tree.Insert(deepest), tip);
            delete deepest;

            CollectRows rows;
            tree.ForEachInOrder(rows);
            ASSERT_EQ(rows.visits.size(), static_cast<size_t>(count + 1));
            EXPECT_TRUE(std::is_sorted(rows.visits.begin(), rows.visits.end(), [](const Visit& a, const Visit& b) {
                return CompareNoCase(a.name.c_str(), b.name.c_str()) < 0;
            }));
            EXPECT_EQ(rows.visits.back().index, count);
            tree.Clear();
            EXPECT_EQ(tree.root, nullptr);
        });
    }
}

TEST(TallyList, LongListsNeedNoStack) {
    OnSmallStack([] {
        TallyList list;
        // All names are the same, and the list must still hold 100,000 rows: unlike the tree, it
        // does not merge equal names.
        for (int i = 0; i < 100000; ++i) list.Add(new TallyNode(TextString("f"), nullptr));
        CollectRows rows;
        list.ForEach(rows);
        EXPECT_EQ(rows.visits.size(), 100000u);
        list.Clear();
        EXPECT_EQ(list.first, nullptr);
    });
}

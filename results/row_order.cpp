#include "results/row_order.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "engine/tally.h"
#include "engine/text_string.h"
#include "results/column_titles.h"
#include "results/list_comparison.h"
#include "results/tally_display.h"

namespace {

const char* NameOf(const TallyNode* node) { return node->name != nullptr ? node->name->Text() : ""; }

// How many first bytes every name shares and can be left out of its key:
// the folder rows of a view all begin with the root's path. The names are
// cut only before a '\\' (or at their end), which no character joins with
// the one before it, and only in UTF-8, where that byte is never part of a
// longer character. Names alike up to there compare as what follows does.
size_t SharedStem(const std::vector<const TallyNode*>& nodes) {
    if (!TextsAreUtf8()) return 0;
    const char* first = NameOf(nodes[0]);
    size_t shared = std::strlen(first);
    for (const TallyNode* node : nodes) {
        const char* name = NameOf(node);
        size_t same = 0;
        while (same < shared && name[same] == first[same]) ++same;
        shared = same;
    }
    auto cutsAt = [&](size_t at) {
        return std::all_of(nodes.begin(), nodes.end(), [at](const TallyNode* node) {
            const char next = NameOf(node)[at];
            return next == '\0' || next == '\\';
        });
    };
    if (cutsAt(shared)) return shared;
    while (shared > 0 && first[shared - 1] != '\\') --shared;
    return shared > 0 ? shared - 1 : 0; // before that backslash, which every name has there
}

} // namespace

void NameOrder::Learn(const std::vector<std::vector<const TallyNode*>>& groups) {
    places.clear();
    for (size_t group = 0; group < groups.size(); ++group) LearnGroup(groups[group], static_cast<uint32_t>(group));
}

bool NameOrder::KnowsAll(const std::vector<TallyNode*>& rows) const {
    if (rows.empty()) return true;
    const auto first = places.find(rows[0]);
    if (first == places.end()) return false;
    return std::all_of(rows.begin(), rows.end(), [&](const TallyNode* node) {
        const auto found = places.find(node);
        return found != places.end() && found->second.group == first->second.group;
    });
}

void NameOrder::LearnGroup(const std::vector<const TallyNode*>& tallies, uint32_t group) {
    std::vector<const TallyNode*> nodes;
    nodes.reserve(tallies.size());
    for (const TallyNode* node : tallies)
        if (node != nullptr) nodes.push_back(node);
    if (nodes.empty()) return;
    // Each name's sort key, once: a comparison of keys is a comparison of bytes.
    const size_t stem = SharedStem(nodes);
    std::string keys;
    std::vector<std::pair<uint32_t, uint32_t>> spans(nodes.size()); // offset, length of each node's key
    for (size_t i = 0; i < nodes.size(); ++i) {
        const size_t start = keys.size();
        AppendSortKey(NameOf(nodes[i]) + stem, keys);
        spans[i] = {static_cast<uint32_t>(start), static_cast<uint32_t>(keys.size() - start)};
    }
    const char* base = keys.data();
    auto compare = [&](uint32_t a, uint32_t b) {
        const auto& x = spans[a];
        const auto& y = spans[b];
        const int order = std::memcmp(base + x.first, base + y.first, std::min(x.second, y.second));
        if (order != 0) return order;
        return x.second == y.second ? 0 : (x.second < y.second ? -1 : 1);
    };
    std::vector<uint32_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
    places.reserve(places.size() + nodes.size());
    uint32_t place = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compare(order[i - 1], order[i]) != 0) place = static_cast<uint32_t>(i);
        places[nodes[order[i]]] = Place{group, place};
    }
}

namespace {

// A stable sort of the rows by one number each, taken out of the tallies
// first: the comparisons then read one array in order instead of chasing a
// pointer into the heap each.
template <typename Key, typename KeyOf>
void SortByKey(std::vector<TallyNode*>& rows, int ascending, KeyOf keyOf) {
    std::vector<std::pair<Key, TallyNode*>> keyed;
    keyed.reserve(rows.size());
    for (TallyNode* node : rows) keyed.emplace_back(keyOf(*node), node);
    if (ascending) {
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    }
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].second;
}

} // namespace

void SortRows(std::vector<TallyNode*>& rows, int column, int ascending, NameOrder& names,
              const ListComparison* comparison) {
    // The keys order the rows exactly as CompareTo does, column by column.
    switch (column) {
    case 0:
        if (!names.KnowsAll(rows)) names.Learn({std::vector<const TallyNode*>(rows.begin(), rows.end())});
        SortByKey<uint32_t>(rows, ascending, [&](const TallyNode& node) { return names.PlaceOf(&node); });
        break;
    case 1: SortByKey<uint32_t>(rows, ascending, [](const TallyNode& node) { return node.fileCount; }); break;
    case 2: SortByKey<uint64_t>(rows, ascending, [](const TallyNode& node) { return node.totalBytes; }); break;
    case 3: SortByKey<uint64_t>(rows, ascending, [](const TallyNode& node) { return node.average; }); break;
    case 4:
        SortByKey<float>(rows, ascending, [](const TallyNode& node) { return static_cast<float>(ShareOfTotal(node)); });
        break;
    case 5:
        SortByKey<float>(rows, ascending, [](const TallyNode& node) { return static_cast<float>(ShareOfDisk(node)); });
        break;
    case ON_DISK_COLUMN:
        SortByKey<uint64_t>(rows, ascending, [](const TallyNode& node) { return node.bytesOnDisk; });
        break;
    case CHANGE_COLUMN:
        if (comparison != nullptr)
            SortByKey<int64_t>(rows, ascending,
                               [comparison](const TallyNode& node) { return comparison->ChangeOf(node); });
        break;
    default: break; // every row ties: the order stays
    }
}

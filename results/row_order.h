#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class ListComparison;
class TallyNode;

// The order of the name column, learnt once for sets of tallies: each tally
// gets its place within its group (a collection, say), names that compare
// equal one place, so that a sort by name compares numbers instead of texts
// (a text comparison by the system's rules is dear under Wine, about 3 us
// for a path).
class NameOrder {
public:
    // Learns the places of the tallies of each group among their group,
    // forgetting those learnt before. Null entries are left out.
    void Learn(const std::vector<std::vector<const TallyNode*>>& groups);
    // Before the tallies go: a new tally may come at a known one's address.
    void Forget() { places.clear(); }
    bool Knows(const TallyNode* node) const { return places.count(node) != 0; }
    // Whether every one of `rows` has a place, all in one group.
    bool KnowsAll(const std::vector<TallyNode*>& rows) const;
    // The place of a known tally.
    uint32_t PlaceOf(const TallyNode* node) const { return places.at(node).place; }
    size_t Size() const { return places.size(); }

private:
    void LearnGroup(const std::vector<const TallyNode*>& tallies, uint32_t group);

    struct Place {
        uint32_t group;
        uint32_t place;
    };
    std::unordered_map<const TallyNode*, Place> places;
};

// Sorts the rows by `column` (CompareTo's columns, 0 to 6, or the Change
// column of `comparison` when there is one), ascending unless `ascending` is
// 0; rows that tie keep their order, in either direction. A sort by name
// that meets rows `names` does not know as one group learns the rows first.
void SortRows(std::vector<TallyNode*>& rows, int column, int ascending, NameOrder& names,
              const ListComparison* comparison = nullptr);

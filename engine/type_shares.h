#pragma once
#include <cstdint>
#include <vector>

#include "engine/tally.h"

// Where each type's entry stands in the builder that last took a file of
// it: shared by the builders of one kind, so that a type is found in
// constant time however many types a folder holds.
class TypeShareSlots {
public:
    void Clear() {
        slots.clear();
        entries.clear();
        lastBuilder = 0;
    }

private:
    friend class TypeShareBuilder;
    struct Slot {
        uint32_t builder = 0; // 0: none
        uint32_t index = 0;   // in `entries`
    };
    struct Entry {
        TypeShare share;
        Slot before; // what the type's slot held until its builder took it
    };
    std::vector<Slot> slots; // by type number
    uint32_t lastBuilder = 0;
    // The open builders' entries, each builder's after those of the one it
    // nests in: as they finish in reverse order, one vector serves them all
    // and keeps its room from folder to folder, where a vector of each
    // builder's own would ask the heap twice a folder.
    std::vector<Entry> entries;
};

// The tally by type of one folder's files while the walk is in it. The
// builders on one set of slots nest as the folders do: a subfolder's
// builder begins and finishes while its parent's is open, and the parent
// still finds its own entries afterwards. They must finish in the reverse
// order of their beginning (a builder finishes when it goes, if not before).
class TypeShareBuilder {
public:
    explicit TypeShareBuilder(TypeShareSlots& slots)
        : slots(slots), id(++slots.lastBuilder), first(slots.entries.size()) {}
    ~TypeShareBuilder() { Finish(); }
    TypeShareBuilder(const TypeShareBuilder&) = delete;
    TypeShareBuilder& operator=(const TypeShareBuilder&) = delete;

    // One file of type number `type` with `size` bytes, taking `bytesOnDisk`.
    void Add(uint32_t type, uint64_t size, uint64_t bytesOnDisk = 0) {
        // Most files are of a type the folder already holds.
        if (type < slots.slots.size()) {
            const TypeShareSlots::Slot& slot = slots.slots[type];
            if (slot.builder == id) {
                TypeShare& share = slots.entries[slot.index].share;
                share.files += 1;
                share.bytes = AddSizes(share.bytes, size);
                share.bytesOnDisk = AddSizes(share.bytesOnDisk, bytesOnDisk);
                return;
            }
        }
        AddType(type, size, bytesOnDisk);
    }
    // Each type once, in the order first added, in a vector of that size;
    // the slots are left as they were before this builder began. Empty
    // after the first call.
    std::vector<TypeShare> Finish();
    // The same into `shares`, whose room the caller keeps.
    void FinishInto(std::vector<TypeShare>* shares);

private:
    void AddType(uint32_t type, uint64_t size, uint64_t bytesOnDisk);

    TypeShareSlots& slots;
    const uint32_t id;
    const size_t first; // where this builder's entries begin in slots.entries
};

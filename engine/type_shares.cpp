/*
 * Opens an entry for each type new to a folder's builder and, at the finish, hands the entries out
 * and undoes the builder's slot changes.
 */
#include "engine/type_shares.h"

void TypeShareBuilder::AddType(uint32_t type, uint64_t size, uint64_t bytesOnDisk) {
    if (type >= slots.slots.size()) slots.slots.resize(type + 1u);
    TypeShareSlots::Slot& slot = slots.slots[type];
    TypeShare share;
    share.bytes = size;
    share.bytesOnDisk = bytesOnDisk;
    share.files = 1;
    share.type = type;
    // Saves the slot as it was. If builder 1 holds type 5 at index 0 and nested builder 2 takes
    // it, {1, 0} is kept here and put back when 2 finishes.
    slots.entries.push_back(TypeShareSlots::Entry{share, slot});
    slot.builder = id;
    slot.index = static_cast<uint32_t>(slots.entries.size() - 1);
}

std::vector<TypeShare> TypeShareBuilder::Finish() {
    std::vector<TypeShare> shares;
    FinishInto(&shares);
    return shares;
}

void TypeShareBuilder::FinishInto(std::vector<TypeShare>* shares) {
    // A second call finds no entries: it gives nothing and restores nothing.
    shares->clear();
    std::vector<TypeShareSlots::Entry>& entries = slots.entries;
    if (entries.size() <= first) return;
    shares->reserve(entries.size() - first);
    for (size_t at = first; at < entries.size(); ++at) shares->push_back(entries[at].share);
    for (size_t at = first; at < entries.size(); ++at) slots.slots[entries[at].share.type] = entries[at].before;
    entries.resize(first);
}

#include "engine/type_shares.h"

void TypeShareBuilder::AddType(uint32_t type, uint64_t size, uint64_t bytesOnDisk) {
    if (type >= slots.slots.size()) slots.slots.resize(type + 1u);
    TypeShareSlots::Slot& slot = slots.slots[type];
    // A few types at once rather than one by one: most folders hold several.
    if (entries.empty()) entries.reserve(8);
    TypeShare share;
    share.bytes = size;
    share.bytesOnDisk = bytesOnDisk;
    share.files = 1;
    share.type = type;
    entries.push_back(Entry{share, slot});
    slot.builder = id;
    slot.index = static_cast<uint32_t>(entries.size() - 1);
}

std::vector<TypeShare> TypeShareBuilder::Finish() {
    // A second call finds no entries: it returns nothing and restores nothing.
    std::vector<TypeShare> shares;
    shares.reserve(entries.size());
    for (const Entry& entry : entries) shares.push_back(entry.share);
    for (const Entry& entry : entries) slots.slots[entry.share.type] = entry.before;
    entries.clear();
    entries.shrink_to_fit();
    return shares;
}

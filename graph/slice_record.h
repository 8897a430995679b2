#pragma once
#include <cstddef>
#include <cstdint>

// The payload of GM_ADDSLICE: a name of at most 259 characters and its
// terminator in 260 bytes, then the value as an unsigned 64-bit little-endian
// number at offset 260; 268 bytes in all, with no padding. The sender owns it;
// it only has to live for the (synchronous) send.
struct SliceRecord {
    char name[260];
    unsigned char value[8];
};
static_assert(sizeof(SliceRecord) == 268, "slice record is 268 bytes");
static_assert(offsetof(SliceRecord, name) == 0, "name at offset 0");
static_assert(offsetof(SliceRecord, value) == 260, "value at offset 260");

inline void SetSliceValue(SliceRecord& record, uint64_t value) {
    for (int i = 0; i < 8; ++i) record.value[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint64_t GetSliceValue(const SliceRecord& record) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | record.value[i];
    return value;
}

#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/text_string.h"

// The payload of GM_ADDSLICE: a name and its terminator in PATH_TEXT_SIZE
// bytes (any path of 259 characters in UTF-8), then the value as an unsigned
// 64-bit little-endian number right after; no padding. The sender owns it;
// it only has to live for the (synchronous) send.
struct SliceRecord {
    char name[PATH_TEXT_SIZE];
    unsigned char value[8];
};
static_assert(sizeof(SliceRecord) == PATH_TEXT_SIZE + 8, "a name, then eight bytes of value");
static_assert(offsetof(SliceRecord, name) == 0, "name at offset 0");
static_assert(offsetof(SliceRecord, value) == PATH_TEXT_SIZE, "value right after the name");

inline void SetSliceValue(SliceRecord& record, uint64_t value) {
    for (int i = 0; i < 8; ++i) record.value[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint64_t GetSliceValue(const SliceRecord& record) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | record.value[i];
    return value;
}

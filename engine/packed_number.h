#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Numbers packed seven bits a byte, the lowest first, with the top bit set
// on every byte but the last: most sizes and counts take one to three bytes.

inline void PutPackedNumber(std::vector<uint8_t>& bytes, uint64_t value) {
    while (value >= 0x80) {
        bytes.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(value));
}

// The bytes PutPackedNumber writes for `value`.
inline size_t PackedNumberLength(uint64_t value) {
    size_t length = 1;
    for (; value >= 0x80; value >>= 7) ++length;
    return length;
}

// The number at `at`, which moves past it; never reads at or past `end`.
inline uint64_t TakePackedNumber(const uint8_t*& at, const uint8_t* end) {
    uint64_t value = 0;
    for (int shift = 0; at < end; shift += 7) {
        const uint8_t byte = *at++;
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

#include "engine/collation.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A name as the comparison sees it: one primary weight per character (its
// base letter in lower case) and, apart, the accents that follow each.
struct CollationKey {
    std::vector<uint32_t> primary;
    std::vector<uint32_t> secondary; // a 0 for each letter, each accent after its letter
};

// Bytes that are not UTF-8 weigh more than any character, each by itself.
constexpr uint32_t kInvalidByteWeight = 0x110000;

void AddCharacter(CollationKey& key, gunichar c) {
    gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
    const gsize count = g_unichar_fully_decompose(c, FALSE, parts, G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
    for (gsize i = 0; i < count; ++i) {
        if (g_unichar_combining_class(parts[i]) != 0 && !key.primary.empty()) {
            // An accent: decides only between names equal in their letters.
            key.secondary.push_back(parts[i]);
        } else {
            key.primary.push_back(g_unichar_tolower(parts[i]));
            key.secondary.push_back(0);
        }
    }
}

CollationKey KeyOf(const char* text) {
    CollationKey key;
    const char* at = text;
    const char* end = text + std::strlen(text);
    while (at < end) {
        const unsigned char lead = static_cast<unsigned char>(*at);
        if (lead < 0x80) {
            key.primary.push_back(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead);
            key.secondary.push_back(0);
            ++at;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(at, end - at);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            key.primary.push_back(kInvalidByteWeight + lead);
            key.secondary.push_back(0);
            ++at;
            continue;
        }
        AddCharacter(key, c);
        at = g_utf8_next_char(at);
    }
    return key;
}

int Lexicographic(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsAscii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

// Every weight is below 2^24 (the invalid bytes' too): three bytes, most
// significant first, so that bytes compare as weights do.
void AppendWeight(std::string& keys, uint32_t weight) {
    keys.push_back(static_cast<char>((weight >> 16) & 0xFF));
    keys.push_back(static_cast<char>((weight >> 8) & 0xFF));
    keys.push_back(static_cast<char>(weight & 0xFF));
}

} // namespace

int CompareNoCase(const char* a, const char* b) {
    if (IsAscii(a) && IsAscii(b)) {
        // The common case, without building keys: plain ASCII folding.
        for (;; ++a, ++b) {
            const unsigned char x = static_cast<unsigned char>(*a);
            const unsigned char y = static_cast<unsigned char>(*b);
            const unsigned cx = (x >= 'A' && x <= 'Z') ? x + ('a' - 'A') : x;
            const unsigned cy = (y >= 'A' && y <= 'Z') ? y + ('a' - 'A') : y;
            if (cx != cy) return cx < cy ? -1 : 1;
            if (cx == 0) return 0;
        }
    }
    const CollationKey x = KeyOf(a);
    const CollationKey y = KeyOf(b);
    const int primary = Lexicographic(x.primary, y.primary);
    return primary != 0 ? primary : Lexicographic(x.secondary, y.secondary);
}

void UpperCaseInPlace(char* text, size_t length) {
    for (size_t i = 0; i < length;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead >= 'a' && lead <= 'z') text[i] = static_cast<char>(lead - ('a' - 'A'));
            ++i;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(text + i, static_cast<gssize>(length - i));
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            ++i; // a byte of no character stays as it is
            continue;
        }
        const size_t size = static_cast<size_t>(g_utf8_next_char(text + i) - (text + i));
        char upper[6];
        if (static_cast<size_t>(g_unichar_to_utf8(g_unichar_toupper(c), upper)) == size)
            std::memcpy(text + i, upper, size);
        i += size;
    }
}

void AppendSortKey(const char* name, std::string& keys) {
    // The primary weights (none is 0), a 0 after them, then the secondary
    // ones: the letters decide first, a shorter run of them first, and
    // the accents only between names equal in their letters.
    const CollationKey key = KeyOf(name);
    keys.reserve(keys.size() + 3 * (key.primary.size() + 1 + key.secondary.size()));
    for (uint32_t weight : key.primary) AppendWeight(keys, weight);
    AppendWeight(keys, 0);
    for (uint32_t weight : key.secondary) AppendWeight(keys, weight);
}

bool TextsAreUtf8() { return true; }

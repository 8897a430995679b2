#include "engine/text_string.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <glib.h>
#endif

namespace {

char* AllocateZeroed(size_t bytes) {
    char* buffer = new (std::nothrow) char[bytes];
    if (buffer == nullptr) throw TextStringError("Out of memory");
    std::memset(buffer, 0, bytes);
    return buffer;
}

char* Duplicate(const char* source, size_t length) {
    char* copy = AllocateZeroed(length + 1);
    std::memcpy(copy, source, length);
    return copy;
}

int16_t Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

#ifndef _WIN32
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

} // namespace
#endif

int CompareNoCase(const char* a, const char* b) {
#ifdef _WIN32
    return lstrcmpiA(a, b);
#else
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
#endif
}

void UpperCaseInPlace(char* text, size_t length) {
#ifdef _WIN32
    CharUpperBuffA(text, static_cast<DWORD>(length));
#else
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
#endif
}

void CopyBoundedText(char* destination, const char* source, int32_t capacity) {
    if (destination == nullptr || capacity <= 0) return;
    if (source == nullptr) source = "";
    const size_t length = std::strlen(source);
    size_t count = length < static_cast<size_t>(capacity) ? length : static_cast<size_t>(capacity) - 1;
    if (count < length) {
        // Back to the start of a UTF-8 character cut in two; bytes that do
        // not form one are cut where they are.
        size_t lead = count;
        while (lead > 0 && count - lead < 3 && (static_cast<unsigned char>(source[lead]) & 0xC0) == 0x80) --lead;
        const unsigned char first = static_cast<unsigned char>(source[lead]);
        const size_t sequence = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead < count && first >= 0xC0 && first < 0xF8 && lead + sequence > count) count = lead;
    }
    std::memcpy(destination, source, count);
    destination[count] = '\0';
}

TextString::TextString(int32_t capacity)
    : nominalLength(capacity), text(AllocateZeroed(static_cast<size_t>(capacity > 0 ? capacity : 0) + 1)) {}

TextString::TextString(const char* source) : nominalLength(0), text(nullptr) {
    if (source == nullptr) source = "";
    size_t length = std::strlen(source);
    text = Duplicate(source, length);
    nominalLength = static_cast<int32_t>(length);
}

TextString::~TextString() { delete[] text; }

int32_t TextString::Length() const { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

TextString& TextString::Assign(const TextString& other) {
    // Duplicate before freeing, so assigning a string to itself keeps its text.
    const char* source = other.Text();
    char* copy = Duplicate(source, std::strlen(source));
    int32_t otherNominal = other.nominalLength;
    delete[] text;
    text = copy;
    nominalLength = otherNominal;
    return *this;
}

char* TextString::At(int32_t index) {
    if (index < 0 || index > nominalLength || text == nullptr) throw TextStringError("Invalid address");
    return text + index;
}

int16_t TextString::operator==(const TextString& other) const { return Compare(other) == 0; }
int16_t TextString::operator!=(const TextString& other) const { return Compare(other) != 0; }
int16_t TextString::operator<(const TextString& other) const { return Compare(other) < 0; }
int16_t TextString::operator>(const TextString& other) const { return Compare(other) > 0; }
int16_t TextString::operator<=(const TextString& other) const { return Compare(other) <= 0; }
int16_t TextString::operator>=(const TextString& other) const { return Compare(other) >= 0; }

TextString* TextString::Concat(const TextString& other) const {
    const char* own = Text();
    const char* more = other.Text();
    size_t ownLength = std::strlen(own);
    size_t moreLength = std::strlen(more);
    std::string joined;
    try {
        joined.reserve(ownLength + moreLength);
    } catch (const std::bad_alloc&) {
        throw TextStringError("Out of memory");
    }
    joined.append(own, ownLength).append(more, moreLength);
    return new TextString(joined.c_str());
}

TextString& TextString::Append(const TextString& other) {
    TextString* joined = Concat(other);
    try {
        Assign(*joined);
    } catch (...) {
        delete joined;
        throw;
    }
    delete joined;
    return *this;
}

int16_t TextString::Compare(const TextString& other) const { return Sign(CompareNoCase(Text(), other.Text())); }

void TextString::CopyTo(char* destination, int32_t maximum) const {
    if (text == nullptr) return;
    CopyBoundedText(destination, text, maximum);
}

int32_t TextString::Contains(const TextString& needle) const {
    const char* haystack = Text();
    int32_t m = needle.Length();
    int32_t last = Length() - m;
    if (last < 0) return 0;
    // One scratch window reused for every position, compared with the same
    // function that orders names, so "contains" and "equal" agree.
    std::string window;
    for (int32_t p = 0; p <= last; ++p) {
        window.assign(haystack + p, static_cast<size_t>(m));
        if (CompareNoCase(needle.Text(), window.c_str()) == 0) return 1;
    }
    return 0;
}

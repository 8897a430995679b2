#include "engine/text_string.h"

#include <cstring>
#include <new>
#include <string>

#ifdef _WIN32
#include <windows.h>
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

int CompareNoCase(const char* a, const char* b) {
#ifdef _WIN32
    return lstrcmpiA(a, b);
#else
    // Unsigned bytes, so names with bytes above 127 sort after plain ASCII.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        unsigned cx = (*x >= 'A' && *x <= 'Z') ? *x + ('a' - 'A') : *x;
        unsigned cy = (*y >= 'A' && *y <= 'Z') ? *y + ('a' - 'A') : *y;
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
#endif
}

void UpperCaseInPlace(char* text, size_t length) {
#ifdef _WIN32
    CharUpperBuffA(text, static_cast<DWORD>(length));
#else
    for (size_t i = 0; i < length; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - ('a' - 'A'));
    }
#endif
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
    if (text == nullptr || destination == nullptr || maximum <= 0) return;
    size_t length = std::strlen(text);
    size_t count = length < static_cast<size_t>(maximum) ? length : static_cast<size_t>(maximum) - 1;
    std::memcpy(destination, text, count);
    destination[count] = '\0';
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

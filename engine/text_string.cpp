/*
 * Holds heap text in a buffer of its own and measures, compares, joins and cuts it by bytes. New
 * text comes from AllocateZeroed, mostly by way of Duplicate, which leaves the terminator in
 * place. The six operators rest on Compare, and Append is Concat followed by Assign, so a string's
 * old buffer is freed only once its replacement exists. Pointers taken from Text or At therefore
 * go stale after Assign or Append.
 */
#include "engine/text_string.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Failure is turned into TextStringError here, so callers need no null check. The zeroes make the
// buffer an empty string and terminate whatever is copied into it short of the last byte.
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

// Reduces a comparison to -1, 0 or 1 before it is narrowed to 16 bits: a result of 65536 would
// otherwise become 0 and read as equal.
int16_t Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

void CopyBoundedText(char* destination, const char* source, int32_t capacity) {
    if (destination == nullptr || capacity <= 0) return;
    if (source == nullptr) source = "";
    const size_t length = std::strlen(source);
    // One byte is kept for the terminator: with capacity 4, three bytes fit whole, while a text of
    // four is cut to three.
    size_t count = length < static_cast<size_t>(capacity) ? length : static_cast<size_t>(capacity) - 1;
    if (count < length) {
        // Back to the start of a UTF-8 character cut in two; bytes that do
        // not form one are cut where they are.
        size_t lead = count;
        while (lead > 0 && count - lead < 3 && (static_cast<unsigned char>(source[lead]) & 0xC0) == 0x80) --lead;
        const unsigned char first = static_cast<unsigned char>(source[lead]);
        const size_t sequence = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        // Capacity 4 and the bytes 61 62 C3 A9 give a count of 3, which falls on A9. The lead is
        // C3 at 2, its sequence would end at 4, past the cut, so count drops to 2 and "ab"
        // remains.
        if (lead < count && first >= 0xC0 && first < 0xF8 && lead + sequence > count) count = lead;
    }
    std::memcpy(destination, source, count);
    destination[count] = '\0';
}

// A negative capacity still gets one byte for the terminator, but nominalLength keeps the negative
// value, so At then refuses every index.
TextString::TextString(int32_t capacity)
    : nominalLength(capacity), text(AllocateZeroed(static_cast<size_t>(capacity > 0 ? capacity : 0) + 1)) {}

TextString::TextString(const char* source) : nominalLength(0), text(nullptr) {
    if (source == nullptr) source = "";
    size_t length = std::strlen(source);
    text = Duplicate(source, length);
    nominalLength = static_cast<int32_t>(length);
}

TextString::~TextString() { delete[] text; }

// Counted afresh at each call, in bytes, so text written through At changes the result while
// nominalLength stays as it was.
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
    // The index equal to nominalLength is accepted: a string built from "abc" gives its terminator
    // at 3 and throws at 4.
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
        // Assign can throw for want of memory. It does so before touching the old text, so this
        // string is unchanged and only the joined one has to be freed.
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
    // The last place where the needle still fits: "port" in "Report" gives 6 - 4 = 2, so windows
    // begin at 0, 1 and 2. A longer needle makes this negative and is not contained.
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

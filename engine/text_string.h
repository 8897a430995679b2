#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/collation.h"

// Raised when a string cannot get memory ("Out of memory") or is indexed past
// its nominal length ("Invalid address"). Nothing catches it: the program ends.
class TextStringError : public std::runtime_error {
public:
    explicit TextStringError(const char* what) : std::runtime_error(what) {}
};

// Names and paths are handed on in buffers of this many bytes: 259
// characters of any script in UTF-8 (a character that Windows counts as one
// unit takes at most three bytes) and the terminator.
constexpr int32_t PATH_TEXT_SIZE = 259 * 3 + 1;

// Copies at most `capacity` bytes of `source`, terminator included, into
// `destination`; a text that has to be cut is cut before a UTF-8 character
// that would not fit whole. Nothing is written when `capacity` is 0 or less.
void CopyBoundedText(char* destination, const char* source, int32_t capacity);

// The heap string of every name, path and pattern list. Each string owns its
// text exclusively; texts are copied, never shared. Every comparison ignores case.
class TextString final {
public:
    explicit TextString(int32_t capacity);   // empty text, nominalLength = capacity
    explicit TextString(const char* source); // copy, nominalLength = its length
    ~TextString();
    TextString(const TextString&) = delete;
    TextString& operator=(const TextString&) = delete;

    virtual int32_t Length() const; // characters before the terminator
    virtual TextString& Assign(const TextString& other);
    virtual char* At(int32_t index); // throws "Invalid address" past nominalLength
    virtual int16_t operator==(const TextString& other) const;
    virtual int16_t operator!=(const TextString& other) const;
    virtual int16_t operator<(const TextString& other) const;
    virtual int16_t operator>(const TextString& other) const;
    virtual int16_t operator<=(const TextString& other) const;
    virtual int16_t operator>=(const TextString& other) const;
    virtual TextString* Concat(const TextString& other) const; // caller owns the result
    virtual TextString& Append(const TextString& other);

    int16_t Compare(const TextString& other) const;
    // Writes at most maximum bytes, always terminated when anything is
    // written, and never half a UTF-8 character (CopyBoundedText).
    void CopyTo(char* destination, int32_t maximum) const;
    int32_t Contains(const TextString& needle) const;

    const char* Text() const { return text ? text : ""; }
    int32_t NominalLength() const { return nominalLength; }

private:
    int32_t nominalLength;
    char* text;
};

#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

// Raised when a string cannot get memory ("Out of memory") or is indexed past
// its nominal length ("Invalid address"). Nothing catches it: the program ends.
class TextStringError : public std::runtime_error {
public:
    explicit TextStringError(const char* what) : std::runtime_error(what) {}
};

// Case-insensitive comparison of two zero-terminated texts, used for every
// ordering of names: lstrcmpiA on Windows; natively ASCII case folding over
// unsigned bytes. Negative, 0 or positive.
int CompareNoCase(const char* a, const char* b);

// Upper-cases `length` bytes of `text` in place by the same rule of case that
// CompareNoCase ignores: CharUpperBuffA on Windows; natively ASCII letters.
void UpperCaseInPlace(char* text, size_t length);

// The heap string of every name, path and pattern list. Each string owns its
// text exclusively; texts are copied, never shared. Every comparison ignores case.
class TextString final {
public:
    explicit TextString(int32_t capacity);   // empty text, nominalLength = capacity
    explicit TextString(const char* source); // copy, nominalLength = its length
    ~TextString();
    TextString(const TextString&) = delete;
    TextString& operator=(const TextString&) = delete;

    virtual int32_t Length() const;           // characters before the terminator
    virtual TextString& Assign(const TextString& other);
    virtual char* At(int32_t index);          // throws "Invalid address" past nominalLength
    virtual int16_t operator==(const TextString& other) const;
    virtual int16_t operator!=(const TextString& other) const;
    virtual int16_t operator<(const TextString& other) const;
    virtual int16_t operator>(const TextString& other) const;
    virtual int16_t operator<=(const TextString& other) const;
    virtual int16_t operator>=(const TextString& other) const;
    virtual TextString* Concat(const TextString& other) const; // caller owns the result
    virtual TextString& Append(const TextString& other);

    int16_t Compare(const TextString& other) const;
    // Writes at most maximum bytes, always terminated when anything is written.
    void CopyTo(char* destination, int32_t maximum) const;
    int32_t Contains(const TextString& needle) const;

    const char* Text() const { return text ? text : ""; }
    int32_t NominalLength() const { return nominalLength; }

private:
    int32_t nominalLength;
    char* text;
};

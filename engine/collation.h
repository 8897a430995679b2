#pragma once
#include <cstddef>
#include <string>

// How names are ordered and cased, the same for the type tree, the name
// column and every sort of rows; the one place that asks the platform about
// letters. Two implementations: the system's rules on Windows
// (collation_win32.cpp), natively UTF-8 by Unicode's case and decomposition
// (collation_posix.cpp).

// Case-insensitive comparison of two zero-terminated texts. On Windows
// lstrcmpiA in the program's code page. Natively the texts are UTF-8: a
// character of several bytes is one character, letters compare by their
// lower case, and accents count only between names that are otherwise equal,
// so "école" sorts right after "Ecole"; a byte that is not UTF-8 sorts after
// every character. Negative, 0 or positive.
int CompareNoCase(const char* a, const char* b);

// Upper-cases `length` bytes of `text` in place by the same rule of case that
// CompareNoCase ignores: CharUpperBuffA on Windows; natively each UTF-8
// character whose upper case takes as many bytes (all that matter do).
void UpperCaseInPlace(char* text, size_t length);

// Appends the sort key of `name` to `keys`: two keys compare byte by byte
// (a key that is the start of the other first) as CompareNoCase compares
// their names, so a sort of many names asks the rules once per name rather
// than once per comparison. A name the rules give no key sorts first.
void AppendSortKey(const char* name, std::string& keys);

// Whether the program's texts are UTF-8, where no byte of a longer character
// is an ASCII one (a Windows that ignores the program's manifest keeps a
// code page whose second bytes may be).
bool TextsAreUtf8();

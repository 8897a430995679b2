#pragma once
// Windows only: the program's texts (char, in a code page) and the UTF-16 of
// the wide calls, converted at the edge of the few places that need the
// wide calls: the listing, the shell's type names, list cells longer than
// the A messages carry, and text drawn by GDI, whose A calls follow the
// font's character set rather than the process's code page.
#include <string>

// The code page that the process's A calls use (CP_ACP): UTF-8 (65001)
// where the manifest is honoured, the system's ANSI code page elsewhere.
unsigned ProgramCodePage();

// `text` in UTF-16; bytes that do not form a character of the code page
// become U+FFFD.
std::wstring WideText(const char* text, unsigned codePage = ProgramCodePage());

// `wide` in the code page into `text`. False when some character has no
// form there: `text` then holds the code page's stand-in ('?') for it, which
// no file of that name answers to.
bool NarrowText(const wchar_t* wide, unsigned codePage, std::string* text);

// `text` in UTF-16 into `buffer` of `capacity` units, terminator included,
// cut before a character that would not fit whole. Nothing is written when
// `capacity` is 0 or less.
void CopyAsWide(const char* text, wchar_t* buffer, int capacity);

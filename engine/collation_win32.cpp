/*
 * Orders and cases names by Windows's own rules; the sort keys use the thread's locale so that
 * they agree with lstrcmpiA.
 */
#include "engine/collation.h"

#include <windows.h>

int CompareNoCase(const char* a, const char* b) { return lstrcmpiA(a, b); }

void UpperCaseInPlace(char* text, size_t length) { CharUpperBuffA(text, static_cast<DWORD>(length)); }

void AppendSortKey(const char* name, std::string& keys) {
    // The key of lstrcmpiA's comparison: the thread's locale, case ignored,
    // word sort.
    const LCID locale = GetThreadLocale();
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    char key[2048];
    int length = LCMapStringA(locale, flags, name, -1, key, sizeof key);
    if (length > 0) {
        keys.append(key, static_cast<size_t>(length));
        return;
    }
    // The first call also fails when the key exceeds the 2048 bytes, so ask for its size and map
    // again; a name that still fails appends nothing.
    length = LCMapStringA(locale, flags, name, -1, nullptr, 0);
    if (length <= 0) return;
    std::string longer(static_cast<size_t>(length), '\0');
    length = LCMapStringA(locale, flags, name, -1, &longer[0], length);
    if (length > 0) keys.append(longer, 0, static_cast<size_t>(length));
}

bool TextsAreUtf8() { return GetACP() == CP_UTF8; }

#include "engine/wide_text.h"

#include <windows.h>

unsigned ProgramCodePage() { return GetACP(); }

std::wstring WideText(const char* text, unsigned codePage) {
    if (text == nullptr || text[0] == '\0') return std::wstring();
    const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

bool NarrowText(const wchar_t* wide, unsigned codePage, std::string* text) {
    text->clear();
    if (wide == nullptr || wide[0] == L'\0') return true;
    auto convert = [&](DWORD flags, BOOL* usedDefault) {
        const int length = WideCharToMultiByte(codePage, flags, wide, -1, nullptr, 0, nullptr, usedDefault);
        if (length <= 0) return false;
        text->resize(static_cast<size_t>(length));
        WideCharToMultiByte(codePage, flags, wide, -1, text->data(), length, nullptr, usedDefault);
        text->resize(static_cast<size_t>(length - 1));
        return true;
    };
    // UTF-8 takes no stand-in character: it reports what it cannot convert
    // (a lone surrogate) by failing, and is then converted with U+FFFD.
    if (codePage == CP_UTF8) {
        if (convert(WC_ERR_INVALID_CHARS, nullptr)) return true;
        convert(0, nullptr);
        return false;
    }
    // No "best fit" elsewhere, so that an 'é' never becomes an 'e' that names
    // another file; some code pages take no flags at all.
    BOOL usedDefault = FALSE;
    if (!convert(WC_NO_BEST_FIT_CHARS, &usedDefault) && !convert(0, &usedDefault)) return false;
    return !usedDefault;
}

void CopyAsWide(const char* text, wchar_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    const std::wstring wide = WideText(text);
    size_t count = wide.size() < static_cast<size_t>(capacity) ? wide.size() : static_cast<size_t>(capacity) - 1;
    // Never the first half of a surrogate pair alone.
    if (count < wide.size() && count > 0 && IS_HIGH_SURROGATE(wide[count - 1])) --count;
    wide.copy(buffer, count);
    buffer[count] = L'\0';
}

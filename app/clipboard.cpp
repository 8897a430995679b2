#include "app/clipboard.h"

#include <cstring>
#include <vector>

namespace {

// A movable block holding `bytes` for the clipboard, which then owns it.
HGLOBAL ClipboardBlock(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return nullptr;
    void* at = GlobalLock(block);
    if (at == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(at, bytes, size);
    GlobalUnlock(block);
    return block;
}

} // namespace

bool PutOnClipboard(HWND owner, const std::string& text) {
    // The program's texts are in the process's code page, UTF-8 where the
    // manifest is honoured: the Unicode form is made from that.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size() + 1), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size() + 1), wide.data(), units);
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool put = false;
    if (HGLOBAL unicode = ClipboardBlock(wide.data(), wide.size() * sizeof(wchar_t))) {
        if (SetClipboardData(CF_UNICODETEXT, unicode) != nullptr) put = true;
        else GlobalFree(unicode);
    }
    if (HGLOBAL ansi = ClipboardBlock(text.c_str(), text.size() + 1)) {
        if (SetClipboardData(CF_TEXT, ansi) != nullptr) put = true;
        else GlobalFree(ansi);
    }
    CloseClipboard();
    return put;
}

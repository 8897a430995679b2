#include "engine/root_path.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/platform.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `characterLength` gives the bytes of the character at a position; only a
// character of one byte can be a blank or a separator.
bool Normalise(const std::string& path, char separator, const std::function<size_t(const char*)>& characterLength,
               std::string* root) {
    const bool slashToo = separator == '\\';
    struct Character {
        size_t at, length;
    };
    std::vector<Character> characters;
    for (size_t at = 0; at < path.size();) {
        const size_t length = std::min(std::max<size_t>(characterLength(path.c_str() + at), 1), path.size() - at);
        characters.push_back({at, length});
        at += length;
    }
    auto single = [&](size_t i) { return characters[i].length == 1 ? path[characters[i].at] : '\0'; };
    auto isSeparator = [&](size_t i) {
        const char c = single(i);
        return c != '\0' && (c == separator || (slashToo && c == '/'));
    };
    auto isBlank = [&](size_t i) { return IsBlank(single(i)); };

    root->clear();
    size_t end = characters.size();
    while (end > 0 && isBlank(end - 1)) --end;
    if (end == 0) return false;

    // The length of each character put into `root`, so that the end can go
    // character by character.
    std::vector<size_t> lengths;
    auto put = [&](const char* text, size_t length) {
        root->append(text, length);
        lengths.push_back(length);
    };
    auto endsWith = [&](char c) { return !lengths.empty() && lengths.back() == 1 && root->back() == c; };

    size_t i = 0;
    // Two separators open a network path on Windows; they are kept as two.
    if (slashToo && end >= 2 && isSeparator(0) && isSeparator(1)) {
        put(&separator, 1);
        put(&separator, 1);
        i = 2;
        while (i < end && isSeparator(i)) ++i;
    }
    for (; i < end; ++i) {
        if (!isSeparator(i)) {
            put(path.c_str() + characters[i].at, characters[i].length);
        } else if (lengths.empty() || !endsWith(separator)) {
            put(&separator, 1);
        }
    }
    // Whether the last name is dots alone ("." or ".."): another folder.
    auto lastNameIsDots = [&] {
        size_t at = root->size(), i = lengths.size();
        for (; i > 0 && lengths[i - 1] == 1 && (*root)[at - 1] == '.'; --i) --at;
        return i == 0 || (lengths[i - 1] == 1 && (*root)[at - 1] == separator);
    };
    // What is left at the end, in any mix, goes: "X\ \" is "X". Where Windows
    // names files, so do the dots that end the last name, as Windows drops
    // them: "X." and "X..." open "X".
    while (!lengths.empty() && (endsWith(separator) || endsWith(' ') || endsWith('\t') ||
                                (slashToo && endsWith('.') && !lastNameIsDots()))) {
        root->pop_back();
        lengths.pop_back();
    }
    return true;
}

} // namespace

bool NormaliseRootPath(const std::string& path, char separator, std::string* root) {
    return Normalise(
        path, separator, [](const char*) { return size_t{1}; }, root);
}

bool NormaliseRootPath(const std::string& path, const Platform& platform, std::string* root) {
    return Normalise(
        path, platform.Separator(), [&](const char* at) { return platform.CharacterLength(at); }, root);
}

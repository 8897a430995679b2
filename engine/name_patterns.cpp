#include "engine/name_patterns.h"

#include <cstring>

#include "engine/platform.h"

namespace {

bool IsSeparator(char c) { return c == ';' || c == ',' || c == ' ' || c == '\t'; }

// The bytes of the character at `at`: a whole UTF-8 sequence, else one.
size_t CharacterLength(const char* at) {
    const unsigned char lead = static_cast<unsigned char>(*at);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(at[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

bool SameCharacter(const char* a, const char* b, size_t& length) {
    length = CharacterLength(a);
    return CharacterLength(b) == length && std::memcmp(a, b, length) == 0;
}

// `name` and `pattern` are both folded.
bool Match(const char* name, const std::string& pattern) {
    size_t end = pattern.size();
    // A final '.' stands for "no extension": the name has no dot at all.
    if (end > 0 && pattern[end - 1] == '.') {
        if (std::strchr(name, '.') != nullptr) return false;
        --end;
    }
    const char* p = pattern.c_str();
    size_t at = 0;
    size_t afterStar = std::string::npos; // where the pattern goes on after the last '*'
    const char* starName = nullptr;       // the name's first character that '*' has not taken
    while (*name != '\0') {
        size_t length = 0;
        if (at < end && p[at] == '*') {
            afterStar = ++at;
            starName = name;
        } else if (at < end && p[at] == '?') {
            ++at;
            name += CharacterLength(name);
        } else if (at < end && SameCharacter(p + at, name, length)) {
            at += length;
            name += length;
        } else if (afterStar != std::string::npos) {
            // Let the last '*' take one more character and try again from there.
            at = afterStar;
            starName += CharacterLength(starName);
            name = starName;
        } else {
            return false;
        }
    }
    while (at < end && p[at] == '*') ++at;
    return at == end;
}

} // namespace

NamePatterns::NamePatterns(const char* text) {
    const std::string folded = FoldNameCase(text != nullptr ? text : "");
    size_t at = 0;
    while (at < folded.size()) {
        while (at < folded.size() && IsSeparator(folded[at])) ++at;
        size_t end = at;
        while (end < folded.size() && !IsSeparator(folded[end])) ++end;
        if (end > at) patterns.push_back(folded.substr(at, end - at));
        at = end;
    }
}

bool NamePatterns::Matches(const char* name) const {
    if (patterns.empty()) return false;
    const std::string folded = FoldNameCase(name);
    for (const std::string& pattern : patterns) {
        if (Match(folded.c_str(), pattern)) return true;
    }
    return false;
}

bool NameMatchesPatterns(const char* name, const char* patterns) { return NamePatterns(patterns).Matches(name); }

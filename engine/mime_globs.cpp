#include "engine/mime_globs.h"

#include <cstring>

namespace {

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c; }

std::string Lowered(const std::string& text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    return lowered;
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?[\\") != std::string::npos; }

// One pattern character (or bracket set) against the name's character `c`:
// 1 it matches, 0 it does not, -1 it is beyond this reading. `length` gets
// how many pattern bytes it took.
int MatchOne(const char* p, unsigned char c, size_t* length) {
    if (*p == '\0') return 0;
    if (*p == '\\') return -1;
    if (*p == '?') {
        *length = 1;
        return 1;
    }
    if (*p != '[') {
        *length = 1;
        return Lower(static_cast<unsigned char>(*p)) == Lower(c) ? 1 : 0;
    }
    const char* q = p + 1;
    const bool negated = *q == '!' || *q == '^';
    if (negated) ++q;
    bool matched = false;
    for (bool first = true; *q != '\0' && (*q != ']' || first); first = false) {
        if (*q == '\\' || (*q == '[' && (q[1] == ':' || q[1] == '=' || q[1] == '.'))) return -1;
        const unsigned char low = static_cast<unsigned char>(*q);
        unsigned char high = low;
        if (q[1] == '-' && q[2] != '\0' && q[2] != ']') {
            high = static_cast<unsigned char>(q[2]);
            q += 3;
        } else {
            q += 1;
        }
        for (unsigned char either : {Lower(c), Upper(c)}) matched = matched || (either >= low && either <= high);
    }
    if (*q == '\0') return -1; // an unclosed '[' is read otherwise by others
    *length = static_cast<size_t>(q + 1 - p);
    return matched != negated ? 1 : 0;
}

} // namespace

bool GlobCouldMatch(const char* pattern, const char* name) {
    const char* p = pattern;
    const char* n = name;
    const char* afterStar = nullptr; // where the pattern goes on after its last '*'
    const char* starTook = nullptr;  // the name's first character that '*' has not taken
    while (*n != '\0') {
        if (*p == '*') {
            afterStar = ++p;
            starTook = n;
            continue;
        }
        size_t length = 0;
        const int one = MatchOne(p, static_cast<unsigned char>(*n), &length);
        if (one < 0) return true;
        if (one > 0) {
            p += length;
            ++n;
        } else if (afterStar != nullptr) {
            p = afterStar;
            n = ++starTook;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

void MimeGlobs::Add(const std::string& globs2) {
    size_t at = 0;
    while (at < globs2.size()) {
        size_t end = globs2.find('\n', at);
        if (end == std::string::npos) end = globs2.size();
        std::string line = globs2.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t weightEnd = line.find(':');
        const size_t typeEnd = weightEnd == std::string::npos ? std::string::npos : line.find(':', weightEnd + 1);
        if (typeEnd == std::string::npos) continue;
        const std::string rest = line.substr(typeEnd + 1);
        AddPattern(rest);
        // Flags follow a last ':'; a pattern may hold one too. Both readings
        // are taken: a pattern too many only makes keys longer.
        const size_t flags = rest.rfind(':');
        if (flags != std::string::npos) AddPattern(rest.substr(0, flags));
    }
}

void MimeGlobs::AddPattern(const std::string& pattern) {
    if (pattern.empty()) return;
    if (!HasWildcard(pattern)) {
        const std::string lowered = Lowered(pattern);
        literals.insert(lowered);
        if (literalLengths.size() <= lowered.size()) literalLengths.resize(lowered.size() + 1, false);
        literalLengths[lowered.size()] = true;
    } else if (pattern[0] == '*' && !HasWildcard(pattern.substr(1))) {
        AddSuffix(Lowered(pattern.substr(1)));
    } else {
        wildcards.push_back(pattern);
    }
}

void MimeGlobs::AddSuffix(const std::string& lowered) {
    uint32_t node = 0;
    for (size_t i = lowered.size(); i-- > 0;) {
        const unsigned char c = static_cast<unsigned char>(lowered[i]);
        uint32_t child = Child(node, c);
        if (child == 0) {
            child = static_cast<uint32_t>(suffixes.size());
            Node fresh;
            fresh.character = c;
            if (node == 0) {
                rootChildren[c] = child;
            } else {
                fresh.nextSibling = suffixes[node].firstChild;
                suffixes[node].firstChild = child;
            }
            suffixes.push_back(fresh);
        }
        node = child;
    }
    suffixes[node].patternEnds = true;
}

uint32_t MimeGlobs::Child(uint32_t node, unsigned char character) const {
    if (node == 0) return rootChildren[character];
    for (uint32_t child = suffixes[node].firstChild; child != 0; child = suffixes[child].nextSibling) {
        if (suffixes[child].character == character) return child;
    }
    return 0;
}

bool MimeGlobs::AnyLiteralOrWildcardCouldMatch(const char* name, size_t length, std::string* scratch) const {
    if (length < literalLengths.size() && literalLengths[length]) {
        scratch->assign(name, length);
        for (char& c : *scratch) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
        if (literals.count(*scratch) != 0) return true;
    }
    for (const std::string& wildcard : wildcards) {
        if (GlobCouldMatch(wildcard.c_str(), name)) return true;
    }
    return false;
}

void MimeGlobs::KeyOf(const char* name, std::string* key) const {
    const size_t length = std::strlen(name);
    bool ascii = true;
    for (size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(name[i]) < 0x80;
    if (everyNameAlone || !ascii || AnyLiteralOrWildcardCouldMatch(name, length, key)) {
        key->assign(1, '=').append(name, length);
        return;
    }
    // The longest suffix that some pattern is, read from the last character.
    size_t matched = 0;
    uint32_t node = 0;
    for (size_t depth = 1; depth <= length; ++depth) {
        node = Child(node, Lower(static_cast<unsigned char>(name[length - depth])));
        if (node == 0) break;
        if (suffixes[node].patternEnds) matched = depth;
    }
    const char* dot = std::strrchr(name, '.');
    size_t start = length - matched;
    if (dot != nullptr && static_cast<size_t>(dot - name) < start) start = static_cast<size_t>(dot - name);
    key->assign(1, dot != nullptr ? '.' : '-').append(name + start, length - start);
}

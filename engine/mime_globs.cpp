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

} // namespace

WildcardPattern::WildcardPattern(const std::string& pattern) {
    runs.emplace_back();
    for (size_t i = 0; i < pattern.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        if (c == '*') {
            runs.emplace_back();
            continue;
        }
        Place place;
        // Both cases of a letter: a pattern may be read either way.
        auto take = [&place](unsigned char low, unsigned char high) {
            for (unsigned b = low; b <= high; ++b) {
                for (unsigned char either : {Lower(static_cast<unsigned char>(b)), Upper(static_cast<unsigned char>(b))}) {
                    place.bytes[either >> 6] |= uint64_t{1} << (either & 63);
                }
            }
        };
        // A set's own bytes, as written.
        Place written;
        auto takeAsWritten = [&written](unsigned char low, unsigned char high) {
            for (unsigned b = low; b <= high; ++b) written.bytes[b >> 6] |= uint64_t{1} << (b & 63);
        };
        if (c == '\\') {
            anything = true;
            return;
        } else if (c == '?') {
            take(1, 255);
        } else if (c != '[') {
            take(c, c);
        } else {
            size_t q = i + 1;
            const bool negated = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
            if (negated) ++q;
            for (bool first = true; q < pattern.size() && (pattern[q] != ']' || first); first = false) {
                const char at = pattern[q];
                if (at == '\\' || (at == '[' && q + 1 < pattern.size() &&
                                    (pattern[q + 1] == ':' || pattern[q + 1] == '=' || pattern[q + 1] == '.'))) {
                    anything = true;
                    return;
                }
                const unsigned char low = static_cast<unsigned char>(at);
                const bool range = q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']';
                const unsigned char high = range ? static_cast<unsigned char>(pattern[q + 2]) : low;
                take(low, high);
                takeAsWritten(low, high);
                q += range ? 3 : 1;
            }
            if (q >= pattern.size()) {
                anything = true; // an unclosed '[' is read otherwise by others
                return;
            }
            if (negated) {
                // A name's byte is compared as it is and lower-cased: the set
                // leaves out only a byte it holds as written both ways.
                Place other;
                for (unsigned b = 1; b < 256; ++b) {
                    const unsigned char byte = static_cast<unsigned char>(b);
                    if (!written.Takes(byte) || !written.Takes(Lower(byte))) {
                        other.bytes[byte >> 6] |= uint64_t{1} << (byte & 63);
                    }
                }
                place = other;
            }
            i = q;
        }
        runs.back().push_back(place);
    }
}

bool WildcardPattern::RunAt(const Run& run, const char* at) const {
    for (size_t i = 0; i < run.size(); ++i) {
        if (!run[i].Takes(static_cast<unsigned char>(at[i]))) return false;
    }
    return true;
}

bool WildcardPattern::CouldMatch(const char* name, size_t length) const {
    if (anything) return true;
    const Run& first = runs.front();
    if (runs.size() == 1) return first.size() == length && RunAt(first, name);
    // With stars: the first run at the start, the last at the end, and each
    // one between at the earliest place it fits, left to right.
    const Run& last = runs.back();
    if (first.size() + last.size() > length) return false;
    if (!RunAt(first, name) || !RunAt(last, name + length - last.size())) return false;
    size_t at = first.size();
    const size_t end = length - last.size();
    for (size_t r = 1; r + 1 < runs.size(); ++r) {
        const Run& run = runs[r];
        while (at + run.size() <= end && !RunAt(run, name + at)) ++at;
        if (at + run.size() > end) return false;
        at += run.size();
    }
    return true;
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
        wildcards.emplace_back(pattern);
        const WildcardPattern& added = wildcards.back();
        auto mark = [](uint64_t* bytes, unsigned b) { bytes[b >> 6] |= uint64_t{1} << (b & 63); };
        for (unsigned b = 0; b < 256; ++b) {
            if (added.AnchoredAtStart() && added.CanBegin(static_cast<unsigned char>(b))) mark(firstBytes, b);
            if (added.AnchoredAtEnd() && added.CanEnd(static_cast<unsigned char>(b))) mark(lastBytes, b);
        }
        if (!added.AnchoredAtStart() && !added.AnchoredAtEnd()) floating.push_back(wildcards.size() - 1);
    }
}

void MimeGlobs::AddSuffix(const std::string& lowered) {
    uint32_t node = 0;
    for (size_t i = lowered.size(); i-- > 0;) {
        const unsigned char c = static_cast<unsigned char>(lowered[i]);
        uint32_t child = Child(node, c);
        if (child == 0) {
            child = static_cast<uint32_t>(patternEnds.size());
            patternEnds.push_back(false);
            AddChild(node, c, child);
        }
        node = child;
    }
    patternEnds[node] = true;
}

namespace {

size_t EdgeSlot(uint32_t node, unsigned char character, size_t slots) {
    return ((node * 0x9E3779B1u) ^ (character * 0x85EBCA77u)) & (slots - 1);
}

} // namespace

uint32_t MimeGlobs::Child(uint32_t node, unsigned char character) const {
    for (size_t slot = EdgeSlot(node, character, edges.size());; slot = (slot + 1) & (edges.size() - 1)) {
        const Edge& edge = edges[slot];
        if (edge.child == 0) return 0;
        if (edge.node == node && edge.character == character) return edge.child;
    }
}

void MimeGlobs::AddChild(uint32_t node, unsigned char character, uint32_t child) {
    // At most half full, so that a search ends soon.
    if (2 * (edgeCount + 1) > edges.size()) {
        std::vector<Edge> old(edges.size() * 2);
        old.swap(edges);
        edgeCount = 0;
        for (const Edge& edge : old) {
            if (edge.child != 0) AddChild(edge.node, edge.character, edge.child);
        }
    }
    size_t slot = EdgeSlot(node, character, edges.size());
    while (edges[slot].child != 0) slot = (slot + 1) & (edges.size() - 1);
    edges[slot] = Edge{node, child, character};
    edgeCount += 1;
}

bool MimeGlobs::AnyLiteralOrWildcardCouldMatch(const char* name, size_t length, std::string* scratch) const {
    if (length < literalLengths.size() && literalLengths[length]) {
        scratch->assign(name, length);
        for (char& c : *scratch) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
        if (literals.count(*scratch) != 0) return true;
    }
    if (length == 0) return false;
    auto has = [](const uint64_t* bytes, unsigned char c) { return (bytes[c >> 6] >> (c & 63)) & 1u; };
    if (has(firstBytes, static_cast<unsigned char>(name[0])) ||
        has(lastBytes, static_cast<unsigned char>(name[length - 1]))) {
        for (const WildcardPattern& wildcard : wildcards) {
            if (wildcard.CouldMatch(name, length)) return true;
        }
        return false;
    }
    for (size_t index : floating) {
        if (wildcards[index].CouldMatch(name, length)) return true;
    }
    return false;
}

void MimeGlobs::KeyOf(const char* name, std::string* key) const {
    // One pass for the length, the last dot and whether it is all ASCII.
    size_t length = 0;
    const char* dot = nullptr;
    unsigned char high = 0;
    for (; name[length] != '\0'; ++length) {
        high |= static_cast<unsigned char>(name[length]);
        if (name[length] == '.') dot = name + length;
    }
    const bool ascii = high < 0x80;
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
        if (patternEnds[node]) matched = depth;
    }
    size_t start = length - matched;
    if (dot != nullptr && static_cast<size_t>(dot - name) < start) start = static_cast<size_t>(dot - name);
    key->assign(1, dot != nullptr ? '.' : '-').append(name + start, length - start);
}

#include "engine/mime_globs.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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

// `marker` and the `length` bytes at `text` into `key`, in one copy: this
// runs for every file listed.
void MarkedKey(char marker, const char* text, size_t length, std::string* key) {
    key->resize(length + 1);
    char* at = &(*key)[0];
    at[0] = marker;
    std::memcpy(at + 1, text, length);
}

// An extension of at most eight bytes as one number: its first and last
// four bytes (which may overlap), or for a short one its first, middle and
// last. Two extensions of one length give one number only if they are equal.
uint64_t ExtensionNumber(const char* text, size_t length) {
    if (length >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, text, 4);
        std::memcpy(&tail, text + length - 4, 4);
        return static_cast<uint64_t>(head) << 32 | tail;
    }
    if (length == 0) return 0;
    const auto byte = [text](size_t at) { return static_cast<uint64_t>(static_cast<unsigned char>(text[at])); };
    return byte(0) << 16 | byte(length / 2) << 8 | byte(length - 1);
}

// What the suffixes make of a name's last '.' and what follows, remembered
// per thread for the extensions met last: the names of a tree share few.
struct ExtensionWalk {
    uint64_t tree = 0;      // the MimeGlobs::tree it was walked in; 0: none yet
    uint64_t extension = 0; // its ExtensionNumber
    size_t length = 0;      // and length
    uint32_t node = 0;      // where the walk goes on before the '.'; 0: it ends there
    uint32_t matched = 0;   // the longest suffix found within the '.' and extension
};
constexpr int kExtensionWalkBits = 6;
thread_local ExtensionWalk extensionWalks[size_t{1} << kExtensionWalkBits];
std::atomic<uint64_t> treesMade{0};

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
                for (unsigned char either :
                     {Lower(static_cast<unsigned char>(b)), Upper(static_cast<unsigned char>(b))}) {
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
    for (const Run& run : runs) {
        int sole = -1;
        for (unsigned b = 0; !run.empty() && b < 256; ++b) {
            if (!run.front().Takes(static_cast<unsigned char>(b))) continue;
            sole = sole == -1 ? static_cast<int>(b) : -2;
        }
        soleFirstBytes.push_back(sole >= 0 ? sole : -1);
        for (const Place& place : run) {
            Place dot;
            dot.bytes['.' >> 6] = uint64_t{1} << ('.' & 63);
            if (std::memcmp(place.bytes, dot.bytes, sizeof dot.bytes) == 0) dots += 1;
        }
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
        const size_t size = run.size();
        if (size == 0) continue;
        // The rest of the run is tried only where its first character can
        // stand: most names are passed over byte by byte.
        const Place& head = run.front();
        const int sole = soleFirstBytes[r];
        for (;; ++at) {
            if (at + size > end) return false;
            if (sole >= 0) {
                // One byte to look for: the library finds it fastest.
                const void* found = std::memchr(name + at, sole, end - size + 1 - at);
                if (found == nullptr) return false;
                at = static_cast<size_t>(static_cast<const char*>(found) - name);
            } else if (!head.Takes(static_cast<unsigned char>(name[at]))) {
                continue;
            }
            if (RunAt(run, name + at)) break;
        }
        at += size;
    }
    return true;
}

MimeGlobs::MimeGlobs() : tree(++treesMade) {}

void MimeGlobs::Add(const std::string& globs2) {
    tree = ++treesMade; // the suffixes change: what was walked before is not theirs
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
        const size_t bit = LiteralFilterBit(lowered.size(), static_cast<unsigned char>(lowered.front()),
                                            static_cast<unsigned char>(lowered.back()));
        literalFilter[bit / 64] |= uint64_t{1} << (bit % 64);
    } else if (pattern[0] == '*' && !HasWildcard(pattern.substr(1))) {
        AddSuffix(Lowered(pattern.substr(1)));
    } else {
        wildcards.emplace_back(pattern);
        const WildcardPattern& added = wildcards.back();
        const uint32_t index = static_cast<uint32_t>(wildcards.size() - 1);
        // Anchored at its start, a pattern needs only be tried on names that
        // begin with a byte it can begin with; else likewise by its end.
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned char c = static_cast<unsigned char>(b);
            if (added.AnchoredAtStart()) {
                if (added.CanBegin(c)) byFirstByte[b].push_back(index);
            } else if (added.AnchoredAtEnd()) {
                if (added.CanEnd(c)) byLastByte[b].push_back(index);
            }
        }
        if (!added.AnchoredAtStart() && !added.AnchoredAtEnd()) floating.push_back(index);
    }
}

void MimeGlobs::AddSuffix(const std::string& lowered) {
    uint32_t node = 0;
    for (size_t i = lowered.size(); i-- > 0;) {
        const unsigned char c = static_cast<unsigned char>(lowered[i]);
        uint32_t child = Child(node, c);
        if (child == 0) {
            child = static_cast<uint32_t>(patternEnds.size());
            patternEnds.push_back(0);
            AddChild(LabelOf(node, c), child);
        }
        node = child;
    }
    patternEnds[node] = 1;
}

inline size_t MimeGlobs::WalkSuffixes(const char* name, size_t length, size_t upTo, size_t* depth,
                                      uint32_t* node) const {
    size_t matched = 0;
    size_t at = *depth;
    uint32_t from = *node;
    for (; at <= upTo; ++at) {
        from = Child(from, Lower(static_cast<unsigned char>(name[length - at])));
        if (from == 0) break;
        if (patternEnds[from]) matched = at;
    }
    *depth = at;
    *node = from;
    return matched;
}

inline uint32_t MimeGlobs::Child(uint32_t node, unsigned char character) const {
    const uint32_t label = LabelOf(node, character);
    for (size_t slot = EdgeSlot(label);; slot = (slot + 1) & (edges.size() - 1)) {
        const Edge& edge = edges[slot];
        if (edge.label == label && edge.child != 0) return edge.child;
        if (edge.child == 0) return 0;
    }
}

void MimeGlobs::AddChild(uint32_t label, uint32_t child) {
    // At most half full, so that a search ends soon.
    if (2 * (edgeCount + 1) > edges.size()) {
        std::vector<Edge> old(edges.size() * 2);
        old.swap(edges);
        edgeShift -= 1;
        edgeCount = 0;
        for (const Edge& edge : old) {
            if (edge.child != 0) AddChild(edge.label, edge.child);
        }
    }
    size_t slot = EdgeSlot(label);
    while (edges[slot].child != 0) slot = (slot + 1) & (edges.size() - 1);
    edges[slot] = Edge{label, child};
    edgeCount += 1;
}

inline bool MimeGlobs::AnyCouldMatch(const std::vector<uint32_t>& indexes, const char* name, size_t length,
                                     size_t dots) const {
    for (uint32_t index : indexes) {
        const WildcardPattern& wildcard = wildcards[index];
        if (wildcard.Dots() <= dots && wildcard.CouldMatch(name, length)) return true;
    }
    return false;
}

inline bool MimeGlobs::AnyLiteralOrWildcardCouldMatch(const char* name, size_t length, const char* lastDot,
                                                      std::string* scratch) const {
    if (length == 0) return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const unsigned char last = static_cast<unsigned char>(name[length - 1]);
    const size_t bit = LiteralFilterBit(length, Lower(first), Lower(last));
    if ((literalFilter[bit / 64] >> (bit % 64)) & 1u) {
        scratch->assign(name, length);
        for (char& c : *scratch) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
        if (literals.count(*scratch) != 0) return true;
    }
    // The dots of the name, as far as the patterns need them counted: most
    // names have one, and most patterns need one or two.
    size_t dots = 0;
    if (lastDot != nullptr) {
        dots = std::memchr(name, '.', static_cast<size_t>(lastDot - name)) == nullptr ? 1 : SIZE_MAX;
    }
    return AnyCouldMatch(byFirstByte[first], name, length, dots) ||
           AnyCouldMatch(byLastByte[last], name, length, dots) || AnyCouldMatch(floating, name, length, dots);
}

void MimeGlobs::KeyOf(const char* name, std::string* key) const {
    // The length, the last dot and whether it is all ASCII, eight bytes at
    // a time where the library does not do it faster.
    const size_t length = std::strlen(name);
    const char* dot = static_cast<const char*>(memrchr(name, '.', length));
    uint64_t high = 0;
    size_t at = 0;
    for (uint64_t word; at + 8 <= length; at += 8) {
        std::memcpy(&word, name + at, 8);
        high |= word;
    }
    for (; at < length; ++at) high |= static_cast<unsigned char>(name[at]);
    const bool ascii = (high & 0x8080808080808080ull) == 0;
    if (everyNameAlone || !ascii || AnyLiteralOrWildcardCouldMatch(name, length, dot, key)) {
        MarkedKey('=', name, length, key);
        return;
    }
    // The longest suffix that some pattern is, read from the last character;
    // the part up to the last '.' as known for its extension.
    size_t matched = 0;
    uint32_t node = 0;
    size_t depth = 1;
    if (dot != nullptr && static_cast<size_t>(name + length - dot) <= 9) {
        const size_t extensionLength = static_cast<size_t>(name + length - dot) - 1;
        const uint64_t extension = ExtensionNumber(dot + 1, extensionLength);
        ExtensionWalk& known =
            extensionWalks[((extension + extensionLength) * 0x9E3779B97F4A7C15ull) >> (64 - kExtensionWalkBits)];
        if (known.tree != tree || known.extension != extension || known.length != extensionLength) {
            known.tree = tree;
            known.extension = extension;
            known.length = extensionLength;
            known.matched = static_cast<uint32_t>(WalkSuffixes(name, length, extensionLength + 1, &depth, &node));
            known.node = node;
        }
        matched = known.matched;
        node = known.node;
        depth = extensionLength + 2;
        if (node == 0) depth = length + 1; // nothing goes on from there
    }
    matched = std::max(matched, WalkSuffixes(name, length, length, &depth, &node));
    size_t start = length - matched;
    if (dot != nullptr && static_cast<size_t>(dot - name) < start) start = static_cast<size_t>(dot - name);
    MarkedKey(dot != nullptr ? '.' : '-', name + start, length - start, key);
}

#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// A shell-style pattern ('*', '?', '[...]' with ranges and '!' or '^') read
// once, to tell quickly whether it could match a name, ASCII letters in either
// case. A pattern holding something this reading does not know ('\\', a
// class such as "[:digit:]", an unclosed '[') could match anything.
class WildcardPattern {
public:
    explicit WildcardPattern(const std::string& pattern);
    bool CouldMatch(const char* name, size_t length) const;
    // How many of its places take nothing but '.': a name with fewer dots
    // cannot match.
    size_t Dots() const { return dots; }
    // Whether the pattern begins (ends) with a character rather than '*',
    // and, if so, whether byte `c` can stand there.
    bool AnchoredAtStart() const { return anything || !runs.front().empty(); }
    bool AnchoredAtEnd() const { return anything || (runs.size() > 1 ? !runs.back().empty() : !runs.front().empty()); }
    bool CanBegin(unsigned char c) const { return anything || runs.front().front().Takes(c); }
    bool CanEnd(unsigned char c) const { return anything || runs.back().back().Takes(c); }

private:
    // One character's place: the bytes it takes (both cases of a letter).
    struct Place {
        uint64_t bytes[4] = {};
        bool Takes(unsigned char c) const { return (bytes[c >> 6] >> (c & 63)) & 1u; }
    };
    using Run = std::vector<Place>; // places between two '*'
    bool RunAt(const Run& run, const char* at) const;

    std::vector<Run> runs; // the pattern cut at its '*'s: runs.size() - 1 stars
    // By run: the one byte its first place takes, or -1 (none, or several).
    std::vector<int> soleFirstBytes;
    bool anything = false;
    size_t dots = 0;
};

// What the file-name patterns of the shared MIME database leave to decide a
// file's type, so that the database need not be asked about every name.
//
// The database types a name (without its contents) by three kinds of
// pattern: literal names ("Makefile"), suffixes ("*.txt", "*.tar.gz", "*~";
// some of them case-sensitive, "*.C" beside "*.c"), and other wildcard
// patterns ("README*", "*.[1-9]"). Among the suffixes the longest one that
// matches wins. So a name that no literal or wildcard pattern can match is
// typed by its longest matching suffix alone, and any two names that end in
// the same such suffix, byte for byte, get the same answer.
//
// Built once from the databases' globs2 files, then read by any thread.
class MimeGlobs {
public:
    MimeGlobs();
    // Takes the patterns of one globs2 file ("weight:type:pattern[:flags]"
    // lines, '#' comments).
    void Add(const std::string& globs2);
    // From now on every name is its own key: what the database holds is not
    // known well enough to tell names apart by their ends.
    void KnowNothing() { everyNameAlone = true; }

    // A key such that two names with the same key get the same type, also
    // the same extension (the text after the last '.'). Either the name
    // itself (when a literal or wildcard pattern could match it, or it holds
    // a byte outside ASCII), or its end: the longest suffix that a pattern
    // matches, stretched back to the last '.', byte for byte. Kinds are
    // marked by the key's first byte, so the two never meet.
    void KeyOf(const char* name, std::string* key) const;

private:
    void AddPattern(const std::string& pattern);
    void AddSuffix(const std::string& lowered);
    uint32_t Child(uint32_t node, unsigned char character) const;
    // From `*depth` (1: the last character) to `upTo` at most, along the
    // suffixes from `*node`: the deepest depth where one ends (0: none).
    // Leaves `*node` 0 where the name leaves the tree, else at `upTo`.
    size_t WalkSuffixes(const char* name, size_t length, size_t upTo, size_t* depth, uint32_t* node) const;
    void AddChild(uint32_t label, uint32_t child);
    bool AnyLiteralOrWildcardCouldMatch(const char* name, size_t length, const char* lastDot,
                                        std::string* scratch) const;
    bool AnyCouldMatch(const std::vector<uint32_t>& indexes, const char* name, size_t length, size_t dots) const;

    // Suffixes, lower-cased and reversed, as a tree from the last character:
    // node 0 is the root; a node's children are found by their label (node
    // and character in one number) in an open-addressed table of edges.
    struct Edge {
        uint32_t label = 0;
        uint32_t child = 0; // 0: an empty slot
    };
    static uint32_t LabelOf(uint32_t node, unsigned char character) { return node << 8 | character; }
    size_t EdgeSlot(uint32_t label) const { return (label * 0x9E3779B1u) >> edgeShift; }
    std::vector<uint8_t> patternEnds{0}; // by node: 1 where a pattern ends
    std::vector<Edge> edges = std::vector<Edge>(64);
    uint32_t edgeShift = 32 - 6; // the slot is the top bits of the label's hash
    size_t edgeCount = 0;
    // Indexes into `wildcards`: by each byte that can begin a name that a
    // pattern anchored at its start could match; the others by each byte
    // that can end one, when anchored at their end; patterns with a '*' at
    // both ends are always tried.
    std::vector<uint32_t> byFirstByte[256];
    std::vector<uint32_t> byLastByte[256];
    std::vector<uint32_t> floating;
    std::unordered_set<std::string> literals; // lower-cased
    // A bit for each (length, first byte, last byte) of a literal, lower-cased:
    // most names are told from every literal by it alone.
    static constexpr size_t kLiteralFilterBits = 1u << 14;
    static size_t LiteralFilterBit(size_t length, unsigned char first, unsigned char last) {
        return (length * 0x9E3779B1u ^ first * 0x85EBCA77u ^ last * 0xC2B2AE3Du) & (kLiteralFilterBits - 1);
    }
    std::vector<uint64_t> literalFilter = std::vector<uint64_t>(kLiteralFilterBits / 64, 0);
    std::vector<WildcardPattern> wildcards;
    bool everyNameAlone = false;
    // Tells this set of suffixes from every other met in the process.
    uint64_t tree;
};

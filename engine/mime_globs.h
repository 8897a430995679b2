#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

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
    struct Node {
        uint32_t firstChild = 0; // 0: none (the root is node 0)
        uint32_t nextSibling = 0;
        unsigned char character = 0;
        bool patternEnds = false;
    };
    void AddPattern(const std::string& pattern);
    void AddSuffix(const std::string& lowered);
    uint32_t Child(uint32_t node, unsigned char character) const;
    bool AnyLiteralOrWildcardCouldMatch(const char* name, size_t length, std::string* scratch) const;

    // Suffixes, lower-cased and reversed, as a tree from the last character.
    std::vector<Node> suffixes{Node{}};
    uint32_t rootChildren[256] = {};
    std::unordered_set<std::string> literals; // lower-cased
    std::vector<bool> literalLengths;
    std::vector<std::string> wildcards; // lower-cased
    bool everyNameAlone = false;
};

// Whether `name` matches the shell-style `pattern` ('*', '?', '[...]' with
// ranges and '!' or '^'), ASCII letters in either of any case. Both are
// ASCII. When the pattern holds something else ('\\', a class such as
// "[:digit:]"), the answer is true: it might match.
bool GlobCouldMatch(const char* pattern, const char* name);

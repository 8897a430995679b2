#pragma once
#include <string>
#include <vector>

// File-name patterns as the search window takes them: one or more patterns
// separated by ';', ',' or blanks; '*' stands for any run of characters
// (none included), '?' for exactly one character, and letter case is
// ignored as the platform ignores it (FoldNameCase). A pattern that ends in
// '.' matches only names without a dot, so "*." matches the names that have
// no extension. A character is a UTF-8 character; a byte that is not part
// of one is a character of its own.
class NamePatterns {
public:
    explicit NamePatterns(const char* text);

    bool Empty() const { return patterns.empty(); }
    bool Matches(const char* name) const; // false when there is no pattern

private:
    std::vector<std::string> patterns; // each folded
};

// NamePatterns(patterns).Matches(name), for one name.
bool NameMatchesPatterns(const char* name, const char* patterns);

#include "engine/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/names_tree.h"

namespace {

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

TEST(Collation, CompareNoCaseOrdersLikeLowerCasedBytes) {
    // Independent reference: compare the lower-cased texts as unsigned bytes.
    auto reference = [](std::string a, std::string b) {
        for (std::string* s : {&a, &b})
            for (char& c : *s)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        int r = std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()) + 1);
        return Sign(r);
    };
    const char* names[] = {"_x", "Zeta", "zeta", "[", "a", "A~", "\xe9t\xe9", "Eta", "e", "9", ""};
    for (const char* a : names)
        for (const char* b : names)
            EXPECT_EQ(Sign(CompareNoCase(a, b)), reference(a, b)) << '"' << a << "\" vs \"" << b << '"';
}

TEST(Collation, CompareNoCaseTakesEachCharacterWholeAndAccentsLast) {
    // The same order as the Windows build's (tests/names_tree.h).
    EXPECT_EQ(names::MisorderedPairs(CompareNoCase), std::vector<std::string>{});
    // Bytes that are not UTF-8 are characters of their own, after all others.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"caf\xe9", "caf\xc3\xa9", 1},   {"caf\xe9", "caf\xe8", 1},       {"caf\xe9", "CAF\xe9", 0},
        {"\xe6\x97", "\xe6\x97\xa5", 1}, {"\xff", "\xf0\x9f\x98\x80", 1}, {"\xc3\xa9", "\xc3\x89", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareNoCase(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareNoCase(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

// A sort by keys orders every pair as the comparison does: the names of
// several scripts, and the odd ones (letter case, accents, bytes that are
// not UTF-8, a name that begins another, the empty name).
TEST(Collation, SortKeysOrderNamesAsTheComparisonDoes) {
    EXPECT_EQ(names::MisorderedPairs(names::SortKeyOrder), std::vector<std::string>{});
    const char* odd[] = {"",
                         "a",
                         "A",
                         "ab",
                         "a b",
                         "a-b",
                         "\\x",
                         "caf\xe9",
                         "caf\xc3\xa9",
                         "CAF\xe9",
                         "caf\xe8",
                         "\xe6\x97",
                         "\xe6\x97\xa5",
                         "\xff",
                         "\xc3\xa9",
                         "\xc3\x89",
                         "e",
                         "e\xcc\x81",
                         "\xf0\x9f\x98\x80",
                         "zeta",
                         "Zeta"};
    for (const char* a : odd)
        for (const char* b : odd)
            EXPECT_EQ(Sign(names::SortKeyOrder(a, b)), Sign(CompareNoCase(a, b))) << '"' << a << "\" vs \"" << b << '"';
}

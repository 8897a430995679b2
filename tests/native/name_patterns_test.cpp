/*
 * Checks file-name matching through tables of name, pattern list and expected answer, each row
 * going through NameMatchesPatterns with both strings printed on failure. The first table covers
 * the wildcards, the second the separators between patterns, the third characters of several bytes
 * and their case. The second test also builds NamePatterns objects directly, because the free
 * function cannot show whether a list held a pattern at all.
 */
#include "engine/name_patterns.h"

#include <gtest/gtest.h>

// A '*' must be able to stretch after a first failure: in "abxbc" against "a*bc" the "b" right
// after the "a" is followed by "x", so the star has to take "bx" before "bc" fits. "*." stands for
// names without a dot, so README matches and .profile does not.
TEST(NamePatterns, MatchWildcardsIgnoringCase) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    } cases[] = {
        {"notes.txt", "*.txt", true},
        {"NOTES.TXT", "*.txt", true},
        {"notes.txt", "*.TXT", true},
        {"notes.txt.bak", "*.txt", false},
        {"notes.txt", "*.txt.bak", false},
        {"README", "*.", true},
        {"read.me", "*.", false},
        {".profile", "*.", false},
        {".profile", "*.profile", true},
        {"file1.log", "file?.log", true},
        {"file10.log", "file?.log", false},
        {"file.log", "file?.log", false},
        {"abxbc", "a*bc", true},
        {"ab", "a*bc", false},
        {"anything", "*", true},
        {"", "*", true},
        {"x.tar.gz", "*.gz", true},
        {"x.tar.gz", "*.tar", false},
        {"exact", "EXACT", true},
        {"exact", "exac", false},
        {"abc", "", false},
        {"abc", "   ", false},
        {"abc", ";, ;", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameMatchesPatterns(c.name, c.patterns), c.matches)
            << "'" << c.name << "' against '" << c.patterns << "'";
    }
}

TEST(NamePatterns, SeveralPatternsBySemicolonCommaOrBlanks) {
    struct Case {
        const char* patterns;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.c *.h", "a.h", true},         {"*.c  *.h", "a.h", true},          {"*.c;*.h", "a.h", true},
        {"*.c,*.h", "a.h", true},         {"*.c ; *.h", "a.h", true},         {"*.c,\t*.h", "a.h", true},
        {" *.h ", "a.h", true},           {"*.c;*.h", "a.cpp", false},        {";;*.h;;", "a.h", true},
        {"*.c,*.h;*.txt", "b.TXT", true}, {"*.c,*.h;*.txt", "b.txt.c", true}, {"*.c,*.h;*.txt", "b.cc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameMatchesPatterns(c.name, c.patterns), c.matches)
            << "'" << c.name << "' against '" << c.patterns << "'";
    }
    // With no pattern left, nothing matches, so Empty is what tells an unset filter from one that
    // the name failed.
    NamePatterns none("  ; , ");
    EXPECT_TRUE(none.Empty());
    EXPECT_FALSE(none.Matches("a.txt"));
    EXPECT_FALSE(NamePatterns("*.txt").Empty());
}

// Names are UTF-8 here: a character of several bytes is one character for
// '?', and letters of every script with case match in either case.
TEST(NamePatterns, Utf8NamesAreCharactersAndFoldTheirCase) {
    // A literal is split where a hex digit follows an escape: unsplit, the C of "COLE" would be
    // read as part of \x89.
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
        // clang-format off
    } cases[] = {
        {"\xC3\x89" "COLE.TXT", "*.txt", true},                 // ÉCOLE.TXT
        {"\xC3\xA9" "cole.txt", "\xC3\x89" "COLE.*", true},    // école.txt against ÉCOLE.*
        {"\xC3\xA9" "cole.txt", "?cole.txt", true},            // é is one character
        {"\xC3\xA9" "cole.txt", "??cole.txt", false},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt", true},      // 日本.txt: two characters
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "?.txt", false},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5*", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x9C\xAC*", false},
        {"\xF0\x9F\x98\x80.png", "?.PNG", true},               // 😀.png: one character of four bytes
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91.doc", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1.*", true}, // ΣΟΦΙΑ / σοφια
        {"\xD0\x9C\xD0\x98\xD0\xA0.txt", "\xD0\xBC\xD0\xB8\xD1\x80.txt", true}, // МИР / мир
        {"\xD0\x9C\xD0\x98\xD0\xA0.txt", "\xD0\xBC\xD0\xB8\xD0\xB9.txt", false},
        {"caf\xC3\xA9.txt", "cafe.txt", false},                // é is not e
        {"caf\xC3\xA9.txt", "caf?.txt", true},
        {"a\xFF" "b.txt", "a?b.txt", true},                     // a byte outside UTF-8 is one character
        {"a\xFF" "b.txt", "A\xFF" "B.TXT", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Folding has to work on whole characters: capital sigma is CE A3 and small sigma CF 83,
        // so the two differ in both bytes.
        EXPECT_EQ(NameMatchesPatterns(c.name, c.patterns), c.matches)
            << "'" << c.name << "' against '" << c.patterns << "'";
    }
}

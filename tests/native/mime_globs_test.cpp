/*
 * Checks that file names are reduced to keys in such a way that names with one key also have one
 * type. The wildcard matcher is tried first by itself, then the keys made from a small set of
 * patterns written out here, and last the platform's keys against the types it gives for names
 * built from the machine's own MIME database. The small set pins the exact spelling of keys, while
 * the database test only asks that sharing a key is harmless and common.
 */
#include "engine/mime_globs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/tally.h"

namespace {

std::string KeyOf(const MimeGlobs& globs, const char* name) {
    std::string key;
    globs.KeyOf(name, &key);
    return key;
}

std::string PlatformKey(const std::string& name) {
    std::string key;
    DefaultPlatform().TypeKey(name.c_str(), &key);
    return key;
}

std::string TypeNameOf(const std::string& name) {
    char typeName[80] = {};
    if (!DefaultPlatform().GetTypeName(("/nowhere/" + name).c_str(), name.c_str(), typeName, nullptr)) return "<none>";
    return typeName;
}

// Names that a pattern matches, whatever its '*', '?' and '[...]' take, in
// a few spellings of case.
std::vector<std::string> NamesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    // Every star in a pattern takes the same text in one round: "*.so.[0-9]*" with "a" becomes
    // "a.so.0a". The longer fillings bring in extra dots and a space.
    for (const char* star : {"", "a", "x.y", "Notes 2."}) {
        std::string name;
        for (size_t i = 0; i < pattern.size(); ++i) {
            const char c = pattern[i];
            if (c == '*') {
                name += star;
            } else if (c == '?') {
                name += 'q';
            } else if (c == '[') {
                // The search starts two places on, so a ']' directly after the '[' counts as a
                // member of the set and not as its end.
                const size_t close = pattern.find(']', i + 2);
                if (close == std::string::npos) return names;
                // A set gives its first member, so "[1-9]" becomes '1'. A negated set is marked
                // with \x7f and adds nothing, so "[!a]b" yields "b", which need not match the
                // pattern.
                const char first = pattern[i + 1] == '!' || pattern[i + 1] == '^' ? '\x7f' : pattern[i + 1];
                if (first != '\x7f') name += first;
                i = close;
            } else {
                name += c;
            }
        }
        // A lone "*" filled with nothing ends here, before capital[0] is changed below.
        if (name.empty()) continue;
        std::string upper = name, capital = name;
        // The cast matters for bytes above 0x7f: where char is signed they are negative, and
        // toupper is undefined for those.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
        // The last three spellings need not match the pattern any more. They are its near
        // neighbours, where a key that drops too much would join names of different types.
        for (const std::string& spelling : {name, upper, capital, "0" + name, name + "1", name + "~"}) {
            names.push_back(spelling);
        }
    }
    return names;
}

} // namespace

TEST(MimeGlobs, WildcardsMightMatchInEitherCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
        // clang-format off
    } cases[] = {
        {"readme*", "README.md", true},     {"readme*", "readme", true},       {"readme*", "xreadme", false},
        {"*.[1-9]", "ls.1", true},          {"*.[1-9]", "ls.0", false},        {"*.[1-9]", "ls.12", false},
        {"*.so.[0-9]*", "libz.so.1.2", true}, {"*.so.[0-9]*", "libz.so", false}, {"*.so.[0-9]*", "a.SO.9", true},
        {"[0-9][0-9][0-9].vdr", "001.vdr", true}, {"[0-9][0-9][0-9].vdr", "01.vdr", false},
        {"*.anim[1-9j]", "x.animJ", true},  {"*.anim[1-9j]", "x.anim0", false},
        {"[!a]*", "b", true},               {"[!a]*", "a", false},             {"[!a]*", "A", true},
        {"[!aA]*", "A", false},             {"[!a-c]x", "Bx", true},           {"[!a-cA-C]x", "Bx", false},             {"?", "", false},
        {"a?c", "abc", true},               {"a?c", "ac", false},              {"*", "", true},
        {"*x*y", "axbxcy", true},           {"*x*y", "axbxc", false},
        // What this reading does not know might match.
        {"[[:digit:]]", "a", true},         {"a\\*", "ab", true},               {"[abc", "q", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The rows fit a name tried both as written and in lower case: "[!a]*" takes "A" as
        // written although "a" is refused, while "[!aA]*" refuses both. Syntax the matcher does
        // not read has to answer true, since a false would claim that the pattern can be ignored
        // for that name.
        EXPECT_EQ(WildcardPattern(c.pattern).CouldMatch(c.name, std::strlen(c.name)), c.matches)
            << c.pattern << " on " << c.name;
    }
}

// Three forms of key are expected. '=' keeps the whole name, for names that a literal or a
// wildcard pattern matches and for those with bytes outside ASCII. '.' keeps the suffix that
// decides: "x.tar.gz" gives "..tar.gz", but "x.bar.gz" only "..gz", as no pattern knows ".bar.gz".
// '-' stands for names without a dot, followed by a closing '~' if there is one. Case is kept,
// because *.c and *.C are different types here.
TEST(MimeGlobs, KeysKeepWhatThePatternsLookAt) {
    MimeGlobs globs;
    globs.Add("# comment\n"
              "50:text/plain:*.txt\n"
              "50:application/gzip:*.gz\n"
              "50:application/x-compressed-tar:*.tar.gz\n"
              "50:text/x-csrc:*.c:cs\n"
              "50:text/x-c++src:*.C:cs\n"
              "50:application/x-trash:*~\n"
              "10:text/x-makefile:makefile\n"
              "10:text/x-readme:readme*\n"
              "10:text/troff:*.[1-9]\n"
              "10:application/x-sharedlib:*.so.[0-9]*\n");
    struct Case {
        const char* name;
        const char* key;
        // clang-format off
    } cases[] = {
        {"notes.txt", "..txt"},         {"other.TXT", "..TXT"},       {"x.tar.gz", "..tar.gz"},
        {"x.bar.gz", "..gz"},           {".tar.gz", "..tar.gz"},      {"tar.gz", "..gz"},
        {"main.c", "..c"},              {"main.C", "..C"},            {"backup~", "-~"},
        {"a.old~", "..old~"},           {"Makefile", "=Makefile"},    {"makefile", "=makefile"},
        {"x.makefile", "..makefile"},   {"README.md", "=README.md"},  {"ls.1", "=ls.1"},
        {"noext", "-"},                 {".profile", "..profile"},    {"a.b.c.d", "..d"},
        {"trailing.", ".."},            {"caf\xc3\xa9.txt", "=caf\xc3\xa9.txt"},
        // A pattern of two dots is tried on names of two dots or more.
        {"libz.so.1.2", "=libz.so.1.2"}, {"libz.SO.9", "=libz.SO.9"}, {"libz.so.x", "..x"},
        {"so.1x", "..1x"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(KeyOf(globs, c.name), c.key) << c.name;

    // What one set of patterns made of an extension is not another's, nor
    // the same set's once it has more patterns.
    MimeGlobs fewer;
    fewer.Add("50:application/gzip:*.gz\n");
    // The two sets are asked in turn about the same name, so an answer remembered across sets
    // would show up in the third check.
    EXPECT_EQ(KeyOf(fewer, "x.tar.gz"), "..gz");
    EXPECT_EQ(KeyOf(globs, "x.tar.gz"), "..tar.gz");
    EXPECT_EQ(KeyOf(fewer, "x.tar.gz"), "..gz");
    fewer.Add("50:application/x-compressed-tar:*.tar.gz\n");
    // The same name was answered "..gz" before this pattern was added, so anything remembered from
    // then must no longer count.
    EXPECT_EQ(KeyOf(fewer, "x.tar.gz"), "..tar.gz");
    EXPECT_EQ(KeyOf(fewer, "y.star.gz"), "..gz") << "an extension met before, and a name that leaves the suffix";

    MimeGlobs unknown;
    unknown.Add("50:text/plain:*.txt\n");
    // Called after a pattern was added, and it still wins: *.txt alone would have given "..txt".
    unknown.KnowNothing();
    EXPECT_EQ(KeyOf(unknown, "notes.txt"), "=notes.txt") << "what is not known well enough, each name alone";
}

// The key is worth its name only if every name that shares it gets the same
// answer from the database as asked directly: checked on the machine's own
// database, with names made from each of its patterns and the awkward ones.
TEST(MimeGlobs, NamesOfOneKeyGetOneTypeFromTheRealDatabase) {
    // clang-format off
    std::vector<std::string> names = {
        "Makefile", "makefile", "GNUmakefile", "README", "README.md", "readme.txt", "x.tar.gz", "y.tar.gz",
        "x.gz", "tar.gz", ".tar.gz", "x.C", "x.c", "y.c", "a~", "b~", "a.txt~", ".profile", ".bashrc", "noext",
        "other", "a.b.c.d", "many.dots.in.a.name.txt", "trailing.", "..", "x.TXT", "x.txt", "x.Txt", "core",
        "CORE", "libz.so.1", "ls.1", "x.1", "COPYING", "x.desktop", "x.DESKTOP", "CMakeLists.txt", "x.cmake",
        "file00.txt", "file99.png", "file01.tar.gz", "file02.Makefile", "x,v", "x%", "caf\xc3\xa9.txt"};
    std::ifstream globs2("/usr/share/mime/globs2");
    std::string line;
    while (std::getline(globs2, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Takes what follows the second colon, and the next line cuts at the one after it, if any:
        // "50:text/x-csrc:*.c:cs" becomes "*.c:cs" and then "*.c".
        std::string pattern = line.substr(line.find(':', line.find(':') + 1) + 1);
        pattern = pattern.substr(0, pattern.find(':'));
        for (const std::string& name : NamesMatching(pattern)) names.push_back(name);
    }
    // Without the database file the loop above reads nothing and only the handwritten names
    // remain, far fewer than 1000.
    if (names.size() < 1000) GTEST_SKIP() << "no shared MIME database at /usr/share/mime";

    struct First {
        std::string name, type;
    };
    // clang-format on
    std::map<std::string, First> byKey;
    size_t shared = 0;
    for (const std::string& name : names) {
        const std::string key = PlatformKey(name);
        const std::string type = TypeNameOf(name);
        // emplace leaves an existing entry alone, so each key holds on to the first name met with
        // it. Comparing later names with that one is enough, since all that equal it equal each
        // other.
        auto [known, fresh] = byKey.emplace(key, First{name, type});
        if (fresh) continue;
        ++shared;
        EXPECT_EQ(known->second.type, type)
            << "'" << name << "' and '" << known->second.name << "' share the key '" << key << "'";
        // Sharing a key must also mean having the same extension, letter case included. STREQ
        // compares the text, not the pointers.
        EXPECT_STREQ(ExtensionOf(known->second.name.c_str()), ExtensionOf(name.c_str())) << key;
    }
    // Keys that merely repeated the whole name would pass the loop with hardly anything compared.
    // This makes sure that the comparison was put to real use.
    EXPECT_GT(shared, names.size() / 3) << "most names share a key with another";

    // Kinds the database tells apart get keys of their own; names alike but
    // for what comes before their deciding part share one.
    EXPECT_NE(PlatformKey("x.c"), PlatformKey("x.C"));
    // Shows that the database really separates the two, so their different keys are needed and not
    // just wasteful.
    EXPECT_NE(TypeNameOf("x.c"), TypeNameOf("x.C"));
    EXPECT_NE(PlatformKey("x.tar.gz"), PlatformKey("x.gz"));
    EXPECT_NE(PlatformKey("Makefile"), PlatformKey("Other"));
    EXPECT_NE(PlatformKey("a~"), PlatformKey("a"));
    // In each pair only the part that no pattern looks at differs, digits and spaces included, so
    // the keys must be equal.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"file00.txt", "other file.txt"}, {"x.tar.gz", "y.tar.gz"}, {"noext", "other"}, {"a.png", "b.png"}}) {
        EXPECT_EQ(PlatformKey(a), PlatformKey(b)) << a << " and " << b;
    }
}

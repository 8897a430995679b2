/*
 * Tests the TextString class: its construction, lengths, comparison, search, joining, bounded
 * copies and errors. The nominal length is checked apart from the text length, because a string
 * built with a capacity has empty text but reports the capacity. Allocation failures are produced
 * by replacing the global nothrow array new, which a thread-local flag turns off for the length of
 * a scope. The error tests run an action through a helper that turns a TextStringError into its
 * message.
 */
#include "engine/text_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/names_tree.h"

namespace {

// While set, every nothrow array allocation fails, as if the heap were
// exhausted; everything else allocates normally.
thread_local bool failArrayAllocations = false;

// Ties the failure to a scope, so the flag is cleared even when an exception leaves it and later
// tests allocate normally.
struct HeapExhausted {
    HeapExhausted() { failArrayAllocations = true; }
    ~HeapExhausted() { failArrayAllocations = false; }
};

// Only TextStringError is caught; any other exception leaves the helper and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TextStringError& error) {
        return error.what();
    }
    return "(no error)";
}

// Compare is held to the sign of its result, not to a particular value, so results are reduced to
// -1, 0 or 1 before they are checked.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

// This replaces the library's operator for the whole test program. Successful requests go to the
// ordinary array new, so the usual array delete matches, and its exception becomes a null because
// this form must not throw.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failArrayAllocations) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

TEST(TextString, CapacityConstructorGivesEmptyTextWithNominalLength) {
    for (int32_t capacity : {0, 1, 260}) {
        TextString s(capacity);
        EXPECT_EQ(s.Length(), 0) << capacity;
        EXPECT_EQ(s.NominalLength(), capacity) << capacity;
        EXPECT_STREQ(s.Text(), "") << capacity;
    }
}

TEST(TextString, TextConstructorCopiesAndMeasures) {
    // At 300 characters this is longer than the largest capacity used in these tests, 260.
    const std::string long300(300, 'x');
    for (const char* source : {"", "a", "abc", "C:\\My.Docs\\README", long300.c_str()}) {
        TextString s(source);
        EXPECT_EQ(s.Length(), static_cast<int32_t>(std::strlen(source))) << source;
        EXPECT_EQ(s.NominalLength(), s.Length()) << source;
        EXPECT_STREQ(s.Text(), source);
        // EXPECT_NE compares the two addresses here, while the EXPECT_STREQ above it compares the
        // characters.
        EXPECT_NE(s.Text(), source) << "the text is a copy";
    }
}

TEST(TextString, AssignTakesTextAndNominalLength) {
    TextString wide(260);
    TextString scratch(1);
    // The nominal length comes from the source even when its text is empty: scratch goes from 1 to
    // 260 with a length of 0.
    scratch.Assign(wide);
    EXPECT_EQ(scratch.Length(), 0);
    EXPECT_EQ(scratch.NominalLength(), 260);

    TextString path("C:\\Data");
    scratch.Assign(path);
    EXPECT_STREQ(scratch.Text(), "C:\\Data");
    EXPECT_EQ(scratch.NominalLength(), 7);
    EXPECT_NE(scratch.Text(), path.Text());

    // Releasing the old buffer before copying would lose the text here, as source and target are
    // the same object.
    scratch.Assign(scratch);
    EXPECT_STREQ(scratch.Text(), "C:\\Data") << "assigning a string to itself keeps its text";
}

TEST(TextString, AtChecksAgainstNominalLength) {
    // Valid indexes run from 0 to the nominal length inclusive: "abc" accepts 3, its terminator,
    // and rejects 4 and -1.
    struct Case {
        const char* text;
        int32_t index;
        bool valid;
    } cases[] = {
        {"abc", 0, true},   {"abc", 2, true}, {"abc", 3, true}, {"abc", 4, false},
        {"abc", -1, false}, {"", 0, true},    {"", 1, false},
    };
    for (const Case& c : cases) {
        TextString s(c.text);
        if (c.valid) {
            char* at = s.At(c.index);
            EXPECT_EQ(at, s.Text() + c.index) << c.text << " at " << c.index;
        } else {
            EXPECT_EQ(ErrorOf([&] { s.At(c.index); }), "Invalid address") << c.text << " at " << c.index;
        }
    }
    TextString abc("abc");
    EXPECT_EQ(*abc.At(3), '\0') << "the nominal length itself addresses the terminator";
    *abc.At(1) = 'X';
    EXPECT_STREQ(abc.Text(), "aXc");
}

TEST(TextString, CompareIgnoresCaseAndOperatorsFollowIt) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
        // clang-format off
    } cases[] = {
        {"README.TXT", "readme.txt", 0}, {"abc", "ABD", -1}, {"b", "A", 1}, {"a", "ab", -1},
        {"", "", 0}, {"", "x", -1}, {"Text Document", "application", 1}, {"bitmap", "Bitmap Image", -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        TextString a(c.a), b(c.b);
        EXPECT_EQ(Sign(a.Compare(b)), c.sign) << c.a << " vs " << c.b;
        // Swapping the operands must negate the sign, so an order that holds in one direction only
        // is caught.
        EXPECT_EQ(Sign(b.Compare(a)), -c.sign) << c.b << " vs " << c.a;
        EXPECT_EQ(a == b, c.sign == 0 ? 1 : 0) << c.a << " == " << c.b;
        EXPECT_EQ(a != b, c.sign != 0 ? 1 : 0);
        EXPECT_EQ(a < b, c.sign < 0 ? 1 : 0);
        EXPECT_EQ(a > b, c.sign > 0 ? 1 : 0);
        EXPECT_EQ(a <= b, c.sign <= 0 ? 1 : 0);
        EXPECT_EQ(a >= b, c.sign >= 0 ? 1 : 0);
    }
}

TEST(TextString, ContainsTriesEveryPositionIgnoringCase) {
    // An empty needle is found in any text, even an empty one, and a needle longer than the text
    // is not found.
    struct Case {
        const char* haystack;
        const char* needle;
        int32_t expected;
        // clang-format off
    } cases[] = {
        {"*.html", "*.HTM", 1}, {"*.htm", "*.html", 0}, {"*.txt", "", 1}, {"", "", 1},
        {"ab", "abc", 0},       {"*.txt *.log", "*.LOG", 1}, {"*.txt *.log", "*.t", 1},
        {"abc", "ABC", 1},      {"abc", "c", 1}, {"abc", "a", 1}, {"abc", "d", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(TextString(c.haystack).Contains(TextString(c.needle)), c.expected)
            << '"' << c.haystack << "\" contains \"" << c.needle << '"';
    }
}

TEST(TextString, CopyToCutsToTheDestination) {
    // The maximum includes the terminator, so 260 copies at most 259 characters and 1 leaves just
    // an empty string.
    struct Case {
        size_t length;
        int32_t maximum;
        size_t copied;
    } cases[] = {
        {0, 260, 0},     {1, 260, 1}, {258, 260, 258}, {259, 260, 259}, {260, 260, 259},
        {300, 260, 259}, {10, 4, 3},  {10, 1, 0},      {3, 4, 3},
    };
    for (const Case& c : cases) {
        std::string source(c.length, 'n');
        // The repeating alphabet makes a copy that starts at the wrong offset differ from the
        // expected text.
        for (size_t i = 0; i < c.length; ++i) source[i] = static_cast<char>('a' + i % 26);
        char buffer[400];
        std::memset(buffer, '#', sizeof buffer);
        TextString(source.c_str()).CopyTo(buffer, c.maximum);
        EXPECT_EQ(std::string(buffer), source.substr(0, c.copied)) << c.length << " into " << c.maximum;
        // The terminator sits at index copied, so the next byte must still hold the fill. In the
        // longest case that is index 260 of 400.
        EXPECT_EQ(buffer[c.copied + 1], '#') << "nothing written past the terminator";
    }

    char untouched[4] = {'#', '#', '#', '#'};
    TextString("abc").CopyTo(untouched, 0);
    EXPECT_EQ(untouched[0], '#') << "a maximum of 0 writes nothing";
}

TEST(TextString, CopyToNeverCutsACharacterInTwo) {
    // The first text is two characters of three bytes each. A maximum of 6 leaves room for five
    // bytes, so the copy falls back to the first three; a maximum of 3 leaves two bytes and copies
    // nothing. The stray 0x80 bytes in the last case have no lead byte before them, so the cut
    // stays at four bytes.
    struct Case {
        const char* text;
        int32_t maximum;
        const char* copied;
    } cases[] = {
        {"\xe6\x97\xa5\xe6\x9c\xac", 7, "\xe6\x97\xa5\xe6\x9c\xac"}, // fits with its terminator
        {"\xe6\x97\xa5\xe6\x9c\xac", 6, "\xe6\x97\xa5"},
        {"\xe6\x97\xa5\xe6\x9c\xac", 5, "\xe6\x97\xa5"},
        {"\xe6\x97\xa5\xe6\x9c\xac", 4, "\xe6\x97\xa5"},
        {"\xe6\x97\xa5\xe6\x9c\xac", 3, ""},
        {"a\xf0\x9f\x98\x80", 5, "a"},
        {"caf\xc3\xa9", 5, "caf"},
        {"caf\xe9t\xe9", 5, "caf\xe9"}, // bytes that are no UTF-8 are cut where they are
        {"ab\x80\x80\x80\x80", 5, "ab\x80\x80"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        TextString(c.text).CopyTo(buffer, c.maximum);
        EXPECT_STREQ(buffer, c.copied) << c.text << " into " << c.maximum;
    }
    // The same rule for every bounded copy of a text.
    char buffer[16];
    // Five bytes are available for two-byte letters, so two whole letters are copied and the fifth
    // byte stays unused.
    CopyBoundedText(buffer, "\xce\xb1\xce\xbb\xcf\x86\xce\xb1", 6);
    EXPECT_STREQ(buffer, "\xce\xb1\xce\xbb");
}

TEST(TextString, ConcatMakesANewStringAndAppendJoinsInPlace) {
    TextString pattern("*.");
    TextString extension("txt");
    // Concat hands over a new object that the caller must delete.
    TextString* joined = pattern.Concat(extension);
    EXPECT_STREQ(joined->Text(), "*.txt");
    EXPECT_EQ(joined->NominalLength(), 5);
    EXPECT_STREQ(pattern.Text(), "*.") << "Concat leaves both operands alone";
    delete joined;

    pattern.Append(extension);
    EXPECT_STREQ(pattern.Text(), "*.txt");
    EXPECT_EQ(pattern.NominalLength(), 5);

    // A capacity string's nominal length does not survive the join.
    TextString wide(260);
    // The result is measured from the joined text, so its nominal length is 3 and not 263.
    TextString* fromWide = wide.Concat(TextString("abc"));
    EXPECT_EQ(fromWide->NominalLength(), 3);
    delete fromWide;

    TextString self("ab");
    // The operand is the string being changed, so its characters must be read before the old
    // buffer is given up.
    self.Append(self);
    EXPECT_STREQ(self.Text(), "abab");
}

TEST(TextString, EveryAllocationFailureRaisesOutOfMemory) {
    TextString kept("kept");
    TextString other("more");
    struct Case {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"capacity constructor", [] { TextString s(260); }},
        {"text constructor", [] { TextString s("abc"); }},
        {"Assign", [&] { kept.Assign(other); }},
        {"Concat", [&] { delete kept.Concat(other); }},
        {"Append", [&] { kept.Append(other); }},
    };
    for (const Case& c : cases) {
        // The message is declared outside the inner scope so that the checks run after the flag is
        // cleared.
        std::string error;
        {
            HeapExhausted exhausted;
            error = ErrorOf(c.action);
        }
        EXPECT_EQ(error, "Out of memory") << c.what;
        // The old text must survive a failure, which requires the new buffer to be obtained before
        // the old one is released.
        EXPECT_STREQ(kept.Text(), "kept") << c.what << " keeps the old text when it fails";
    }
}

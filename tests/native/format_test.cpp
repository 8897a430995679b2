#include "results/format.h"
#include "results/tally_display.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "fake_platform.h"

namespace {

// Independent reference: the plain digits with "," put in from the right.
std::string GroupedReference(uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string Share(uint64_t numerator, uint64_t denominator) { return FormatShare(numerator, denominator); }

} // namespace

TEST(Format, GroupedDigits) {
    struct Case {
        uint64_t value;
        const char* text;
        // clang-format off
    } cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {65536, "65,536"}, {999999, "999,999"},
        {1000000, "1,000,000"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"},
        {4294967296ull, "4,294,967,296"}, {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(FormatGrouped(c.value), c.text) << c.value;

    for (uint64_t value = 1; value != 0 && value < UINT64_MAX / 3; value = value * 3 + 1) {
        for (uint64_t v : {value - 1, value, value + 1}) EXPECT_EQ(FormatGrouped(v), GroupedReference(v)) << v;
    }
    EXPECT_EQ(FormatGrouped(UINT64_MAX).size(), 26u) << "the longest text";
}

TEST(Format, KilobytesRoundUp) {
    struct Case {
        uint64_t bytes;
        const char* text;
        // clang-format off
    } cases[] = {
        {0, "0 Kb"}, {1, "1 Kb"}, {1023, "1 Kb"}, {1024, "1 Kb"}, {1025, "2 Kb"}, {2048, "2 Kb"},
        {2049, "3 Kb"}, {1048576, "1,024 Kb"}, {1048577, "1,025 Kb"}, {4294967295u, "4,194,304 Kb"},
        {5ull << 30, "5,242,880 Kb"}, {(5ull << 30) + 1, "5,242,881 Kb"},
        {UINT64_MAX, "18,014,398,509,481,984 Kb"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(FormatKilobytes(c.bytes), c.text) << c.bytes;

    for (uint64_t bytes = 0; bytes < (1ull << 60); bytes = bytes * 5 + 3)
        EXPECT_EQ(FormatKilobytes(bytes), GroupedReference((bytes + 1023) / 1024) + " Kb") << bytes;
}

TEST(Format, SharesTruncateAfterDividingFirst) {
    struct Case {
        uint64_t numerator, denominator;
        const char* text;
        // clang-format off
    } cases[] = {
        {29, 100, " 28 %"}, {57, 100, " 56 %"}, {7, 100, "  7 %"}, {1, 3, " 33 %"}, {2, 3, " 66 %"},
        {1, 200, "  0 %"}, {100, 100, "100 %"}, {0, 100, "  0 %"}, {42, 100, " 42 %"}, {0, 0, "  0 %"},
        {5, 0, "  0 %"}, {20, 1, "2000 %"}, {5ull << 30, 10ull << 30, " 50 %"}, {5ull << 30, 1ull << 40, "  0 %"},
        {1ull << 40, (1ull << 40) + 1, " 99 %"}, {UINT64_MAX, 1, "18446744073709551615 %"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Share(c.numerator, c.denominator), c.text) << c.numerator << " of " << c.denominator;

    // Reference: the same double arithmetic, printed by the C library.
    for (uint64_t d = 1; d < 400; d += 7) {
        for (uint64_t n = 0; n <= d; n += 3) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%3" PRIu64 " %%",
                          static_cast<uint64_t>(static_cast<double>(n) / static_cast<double>(d) * 100.0));
            EXPECT_EQ(Share(n, d), expected) << n << " of " << d;
        }
    }
    EXPECT_EQ(ShareRatio(1, 4), 0.25);
    EXPECT_EQ(ShareRatio(3, 0), 0.0);
}

TEST(Format, ElapsedAndCounters) {
    struct Case {
        uint32_t seconds;
        const char* text;
        // clang-format off
    } elapsed[] = {
        {0, "0 m, 0 s"}, {59, "0 m, 59 s"}, {60, "1 m, 0 s"}, {125, "2 m, 5 s"}, {3600, "60 m, 0 s"},
        {7200, "120 m, 0 s"}, {4294967295u, "71582788 m, 15 s"},
    };
    // clang-format on
    for (const Case& c : elapsed) EXPECT_EQ(FormatElapsed(c.seconds), c.text) << c.seconds;

    struct Counter {
        uint32_t count;
        const char* folders;
        const char* files;
        const char* searched;
    } counters[] = {
        {0, "0 directories", "0 files", "0 directories searched"},
        {1, "1 directories", "1 files", "1 directories searched"},
        {1024, "1,024 directories", "1,024 files", "1024 directories searched"},
        {4294967295u, "4,294,967,295 directories", "4,294,967,295 files", "4294967295 directories searched"},
    };
    for (const Counter& c : counters) {
        EXPECT_EQ(FormatFolderCounter(c.count), c.folders);
        EXPECT_EQ(FormatFileCounter(c.count), c.files);
        EXPECT_EQ(FormatSearchedCounter(c.count), c.searched);
    }
}

TEST(TallyDisplay, SixColumnTexts) {
    fake::FakePlatform fs;
    Survey survey(nullptr, nullptr, fs);
    struct Case {
        std::vector<uint64_t> sizes;
        uint64_t surveyBytes, capacity;
        const char* count;
        const char* total;
        const char* average;
        const char* ofTotal;
        const char* ofDisk;
    } cases[] = {
        {{29}, 100, 1000, "1", "1 Kb", "1 Kb", " 28 %", "  2 %"},
        {{100}, 100, 0, "1", "1 Kb", "1 Kb", "100 %", "100 %"},
        {{0, 0}, 0, 0, "2", "0 Kb", "0 Kb", "  0 %", "  0 %"},
        {{1024, 1025}, 4096, 8192, "2", "3 Kb", "1 Kb", " 50 %", " 25 %"}, // the average 1024 is exactly 1 Kb
        {{5ull << 30, 5ull << 30}, 20ull << 30, 1ull << 40, "2", "10,485,760 Kb", "5,242,880 Kb", " 50 %", "  0 %"},
        {{}, 100, 100, "0", "0 Kb", "0 Kb", "  0 %", "  0 %"},
    };
    for (const Case& c : cases) {
        survey.totalBytes = c.surveyBytes;
        survey.diskCapacity = c.capacity;
        TallyNode node("Text Document", &survey);
        for (uint64_t size : c.sizes) node.Update(size);
        EXPECT_EQ(NameText(node), "Text Document");
        EXPECT_EQ(CountText(node), c.count);
        EXPECT_EQ(TotalText(node), c.total);
        EXPECT_EQ(AverageText(node), c.average);
        EXPECT_EQ(ShareOfTotalText(node), c.ofTotal) << c.sizes.size() << " files of " << c.surveyBytes;
        EXPECT_EQ(ShareOfDiskText(node), c.ofDisk) << c.capacity;
    }
    TallyNode folder(TextString("R"), &survey);
    EXPECT_EQ(folder.iconNumber, kNoIcons);
}

TEST(TallyDisplay, NameIsCutToTheBuffer) {
    struct Case {
        size_t length;
        int32_t capacity;
        size_t shown;
    } cases[] = {{259, 260, 259},
                 {260, 260, 259},
                 {300, 260, 259},
                 {10, 260, 10},
                 {300, 80, 79},
                 {5, 3, 2},
                 {5, 1, 0},
                 {777, PATH_TEXT_SIZE, 777},
                 {900, PATH_TEXT_SIZE, 777}};
    for (const Case& c : cases) {
        std::string name;
        for (size_t i = 0; i < c.length; ++i) name += static_cast<char>('a' + i % 26);
        TallyNode node(TextString(name.c_str()), nullptr);
        EXPECT_EQ(NameText(node, c.capacity), name.substr(0, c.shown)) << c.length << " into " << c.capacity;
        EXPECT_EQ(NameText(node), name) << "whole";
    }
}

TEST(TallyDisplay, PatternsTextStopsAtWholePatternsAndSaysItWasCut) {
    struct Case {
        int count;
        int width; // characters of each extension
    } cases[] = {{60, 5}, {40, 10}, {3, 120}, {1, 257}, {2, 200}, {32, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " extensions of " + std::to_string(c.width));
        TallyNode node("t", nullptr);
        std::vector<std::string> patterns;
        for (int i = 0; i < c.count; ++i) {
            const std::string number = std::to_string(i);
            const std::string extension = std::string(static_cast<size_t>(c.width) - number.size(), 'e') + number;
            node.AddExtension(extension.c_str());
            node.AddExtension(extension.c_str()); // a second time changes nothing
            patterns.push_back("*." + extension);
        }
        // Expected: the most whole patterns that fit, with " ..." after them when any is left out.
        std::string all;
        for (const std::string& p : patterns) all += (all.empty() ? "" : " ") + p;
        std::string expected = all;
        if (all.size() > 259) {
            expected.clear();
            for (const std::string& p : patterns) {
                std::string longer = expected + (expected.empty() ? "" : " ") + p;
                if (longer.size() + 4 > 259) break;
                expected = longer;
            }
            expected += expected.empty() ? "..." : " ...";
        }
        EXPECT_EQ(PatternsText(node), expected);
        EXPECT_LE(PatternsText(node).size(), 259u);
        EXPECT_EQ(node.PatternCount(), static_cast<size_t>(c.count)) << "every pattern is known, shown or not";
        EXPECT_EQ(node.patterns, patterns) << "and kept whole";
    }
    TallyNode few("t", nullptr);
    for (const char* extension : {"htm", "html", "HTM", ""}) few.AddExtension(extension);
    EXPECT_EQ(PatternsText(few), "*.htm *.html *.");
}

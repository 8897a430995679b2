/*
 * Checks the texts that show counts, sizes, shares and times, and the column texts built from a
 * TallyNode. Tables pin down exact texts at the edges where a unit or the number of decimals
 * changes, and loops run over a wide range and test the text against arithmetic done separately
 * here. The TallyDisplay tests feed sizes or extensions to a node and read its texts. Rounding
 * differs by kind: kilobytes go up, while automatic sizes, shares and times are cut.
 */
#include "results/format.h"
#include "results/tally_display.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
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
    // Working from right to left keeps the positions still to come valid, since an insertion only
    // moves what is behind it: 1234567 becomes 1234,567 and then 1,234,567. The position is signed
    // because a short number starts below 0, and stopping at 0 avoids a leading comma.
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

    // Visits 1, 4, 13, 40 and so on, each with both neighbours. The bound keeps value * 3 + 1
    // within 64 bits, and starting at 1 keeps value - 1 from wrapping.
    for (uint64_t value = 1; value != 0 && value < UINT64_MAX / 3; value = value * 3 + 1) {
        for (uint64_t v : {value - 1, value, value + 1}) EXPECT_EQ(FormatGrouped(v), GroupedReference(v)) << v;
    }
    // 20 digits and 6 commas.
    EXPECT_EQ(FormatGrouped(UINT64_MAX).size(), 26u) << "the longest text";
}

TEST(Format, KilobytesRoundUp) {
    // A single byte over a multiple of 1,024 starts a new kilobyte. The largest value gives 2^54,
    // which adding 1,023 before the division would miss, because that sum wraps in 64 bits.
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

    // The reference does add 1,023 first, so the loop stays below 2^60, where neither that sum nor
    // the step to the next value can wrap.
    for (uint64_t bytes = 0; bytes < (1ull << 60); bytes = bytes * 5 + 3)
        EXPECT_EQ(FormatKilobytes(bytes), GroupedReference((bytes + 1023) / 1024) + " Kb") << bytes;
}

TEST(Format, AutomaticSizesKeepThreeDigitsAndNeverRoundUp) {
    // The pairs sit on both sides of a change. 1.02 TB is 1,121,501,860,331.52 bytes, so ...331
    // still reads 1.01 and ...332 is the first to read 1.02. The largest value is just under 16 EB
    // and is cut to 15.9.
    struct Case {
        uint64_t bytes;
        const char* text;
        // clang-format off
    } cases[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {2, "2 bytes"}, {512, "512 bytes"}, {1023, "1,023 bytes"},
        {1024, "1.00 KB"}, {1535, "1.49 KB"}, {1536, "1.50 KB"}, {10239, "9.99 KB"}, {10240, "10.0 KB"},
        {12288, "12.0 KB"}, {102399, "99.9 KB"}, {102400, "100 KB"},
        {1023488, "999 KB"},      // 999.5 KB: cut, not rounded to 1,000
        {1023999, "999 KB"}, {1024000, "0.97 MB"}, // 1,000 KB reads as the next unit
        {1048575, "0.99 MB"}, {1048576, "1.00 MB"}, {481296384, "459 MB"},
        {17063677952ull, "15.8 GB"}, {17088406118ull, "15.9 GB"},
        {(1ull << 40) - 1, "0.99 TB"}, {1ull << 40, "1.00 TB"}, {1121501860331ull, "1.01 TB"}, {1121501860332ull, "1.02 TB"},
        {1ull << 50, "1.00 PB"}, {1ull << 60, "1.00 EB"}, {UINT64_MAX, "15.9 EB"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAutomaticSize(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(FormatSize(c.bytes, SizeUnits::Automatic), c.text);
        EXPECT_EQ(FormatSize(c.bytes, SizeUnits::Kilobytes), FormatKilobytes(c.bytes))
            << "the kilobytes as they always read";
    }

    // Every text over the range: at most three significant digits (four
    // below 1,024 bytes), never more than the size, less than one step of
    // its last digit below it.
    const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // Tripling moves through all six units in a few dozen steps, and the bound ends the loop
    // before the multiplication can wrap.
    for (uint64_t bytes = 1024; bytes != 0 && bytes < UINT64_MAX / 3; bytes = bytes * 3 + 7) {
        const std::string text = FormatAutomaticSize(bytes);
        const size_t blank = text.find(' ');
        ASSERT_NE(blank, std::string::npos) << text;
        const std::string number = text.substr(0, blank);
        const std::string unit = text.substr(blank + 1);
        int power = 0;
        while (power < 6 && unit != units[power]) ++power;
        // A unit missing from the table leaves power at 6, which would make the scale below
        // meaningless.
        ASSERT_LT(power, 6) << text;
        const size_t dot = number.find('.');
        // Taking out the point turns the text into a whole number of last-digit steps: "9.99"
        // becomes 999 with two decimals.
        const std::string digits = dot == std::string::npos ? number : number.substr(0, dot) + number.substr(dot + 1);
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
        EXPECT_EQ(digits.size() - (digits[0] == '0' ? 1 : 0), 3u) << text;
        // shown * 1024^(power+1) / 10^decimals <= bytes < (shown + 1) * ...
        const long double scale = std::pow(1024.0L, power + 1) / std::pow(10.0L, decimals);
        const long double shown = std::stold(digits);
        // For 10,239 bytes the text is "9.99 KB" and one step is 1024 / 100 = 10.24 bytes. 999
        // steps are 10,229.76, not above the size, and 1,000 steps are 10,240, already above it.
        EXPECT_LE(shown * scale, static_cast<long double>(bytes)) << text << " of " << bytes;
        EXPECT_GT((shown + 1) * scale, static_cast<long double>(bytes)) << text << " of " << bytes;
    }
}

TEST(Format, SharesTruncateAfterDividingFirst) {
    // As a double, 29 / 100 is slightly below 0.29, so times 100 it falls just short of 29 and is
    // cut to 28; multiplying first would give 29. A share above 0 but under a tenth of a percent
    // reads "<0.1 %", which keeps it apart from a true 0, and a denominator of 0 reads "0 %".
    struct Case {
        uint64_t numerator, denominator;
        const char* text;
        // clang-format off
    } cases[] = {
        {29, 100, "28 %"}, // the quotient first, then the product, as it always was
        {57, 100, "56 %"}, {7, 100, "7.0 %"}, {42, 1000, "4.2 %"}, {3, 1000, "0.3 %"}, {1, 3, "33 %"},
        {2, 3, "66 %"}, {1, 200, "0.5 %"}, {100, 100, "100 %"}, {0, 100, "0 %"}, {0, 0, "0 %"}, {5, 0, "0 %"},
        {995, 10000, "9.9 %"}, {9999, 100000, "9.9 %"}, {1000, 10000, "10 %"}, {10999, 100000, "10 %"},
        {5, 10000, "<0.1 %"}, {1, 1000, "0.1 %"}, {1, UINT64_MAX, "<0.1 %"},
        {20, 1, "2000 %"}, {5ull << 30, 10ull << 30, "50 %"}, {5ull << 30, 1ull << 40, "0.4 %"},
        {1ull << 40, (1ull << 40) + 1, "99 %"}, {UINT64_MAX, 1, "18446744073709551615 %"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Share(c.numerator, c.denominator), c.text) << c.numerator << " of " << c.denominator;

    // Every share of small numbers: never above the exact share, and within
    // one step of its last digit below it (the double may cut one more).
    for (uint64_t d = 1; d < 1200; d += 7) {
        for (uint64_t n = 1; n <= d; n += 3) {
            const std::string text = Share(n, d);
            // This text has no number to take apart, so it is checked on its own: n / d must be
            // under 1/1000.
            if (text == "<0.1 %") {
                EXPECT_LT(1000 * n, d) << n << " of " << d;
                continue;
            }
            const bool tenths = text.find('.') != std::string::npos;
            // Without its point "4.2 %" becomes "42 %", and stoull stops at the blank, giving 42
            // steps of a thousandth.
            uint64_t shown = std::stoull(tenths ? text.substr(0, text.find('.')) + text.substr(text.find('.') + 1)
                                                : text);
            const uint64_t per = tenths ? 1000 : 100; // shown is in steps of 1/per
            // Both sides are multiplied out to whole numbers, so the check itself adds no
            // rounding. For 1 of 8 the text is "12 %", and 12 * 8 = 96 is not above 100 * 1.
            EXPECT_LE(shown * d, per * n) << text << " for " << n << " of " << d;
            EXPECT_GE((shown + 2) * d, per * n) << text << " for " << n << " of " << d;
            // A decimal appears exactly when the share is under 10 percent.
            EXPECT_EQ(tenths, 10 * n < d) << text << " for " << n << " of " << d;
        }
    }
    EXPECT_EQ(ShareRatio(1, 4), 0.25);
    // A denominator of 0 gives 0, not the infinity that a floating-point division would return.
    EXPECT_EQ(ShareRatio(3, 0), 0.0);
}

TEST(Format, ElapsedAndCounters) {
    // Below 10 seconds there is one decimal, cut and not rounded, so 850 ms reads 0.8. Then come
    // whole seconds, and from a minute on minutes with two-digit seconds. There are no hours:
    // 4,294,967 seconds are 71,582 minutes and 47 seconds.
    struct Case {
        uint64_t milliseconds;
        const char* text;
        // clang-format off
    } elapsed[] = {
        {0, "0.0 s"}, {99, "0.0 s"}, {850, "0.8 s"}, {1000, "1.0 s"}, {9999, "9.9 s"}, {10000, "10 s"},
        {12345, "12 s"}, {59999, "59 s"}, {60000, "1 m 00 s"}, {185000, "3 m 05 s"}, {3599999, "59 m 59 s"},
        {3600000, "60 m 00 s"}, {4294967295u, "71582 m 47 s"},
    };
    // clang-format on
    for (const Case& c : elapsed) EXPECT_EQ(FormatElapsed(c.milliseconds), c.text) << c.milliseconds;

    // Only a count of exactly 1 takes the singular; 0 takes the plural.
    struct Counter {
        uint32_t count;
        const char* folders;
        const char* files;
        const char* searched;
    } counters[] = {
        {0, "0 directories", "0 files", "0 directories searched"},
        {1, "1 directory", "1 file", "1 directory searched"},
        {2, "2 directories", "2 files", "2 directories searched"},
        {5101, "5,101 directories", "5,101 files", "5,101 directories searched"},
        {4294967295u, "4,294,967,295 directories", "4,294,967,295 files", "4,294,967,295 directories searched"},
    };
    for (const Counter& c : counters) {
        EXPECT_EQ(FormatFolderCounter(c.count), c.folders);
        EXPECT_EQ(FormatFileCounter(c.count), c.files);
        EXPECT_EQ(FormatSearchedCounter(c.count), c.searched);
    }
    EXPECT_EQ(CountText(1, "row", "rows"), "1 row");
    EXPECT_EQ(CountText(2107, "file", "files"), "2,107 files");

    // The texts come in the order of the status bar's parts: folders, files, bytes, bytes on disk,
    // time. Without a unit argument the sizes are automatic.
    const TotalsTexts totals = FormatTotals(1, 1, 999, 4096, 800);
    EXPECT_EQ(totals.texts[0], "1 directory");
    EXPECT_EQ(totals.texts[1], "1 file");
    EXPECT_EQ(totals.texts[2], "999 bytes");
    EXPECT_EQ(totals.texts[3], "4.00 KB on disk");
    EXPECT_EQ(totals.texts[4], "0.8 s");
    const TotalsTexts kilobytes = FormatTotals(3, 4, 17088406118ull, 4096, 185000, SizeUnits::Kilobytes);
    // 17,088,406,118 / 1,024 is about 16,687,896.6, rounded up.
    EXPECT_EQ(kilobytes.texts[2], "16,687,897 Kb");
    EXPECT_EQ(kilobytes.texts[3], "4 Kb on disk");
}

TEST(TallyDisplay, SixColumnTexts) {
    fake::FakePlatform fs;
    Survey survey(nullptr, nullptr, fs);
    // The average is a whole number: 1,024 + 1,025 = 2,049 bytes over two files gives 1,024. A
    // node without files has an average of 0. In both rows with a capacity of 0 the share of the
    // disk reads the same as the share of the total.
    struct Case {
        std::vector<uint64_t> sizes;
        uint64_t surveyBytes, capacity;
        const char* count;
        const char* total;
        const char* average;
        const char* ofTotal;
        const char* ofDisk;
    } cases[] = {
        {{29}, 100, 1000, "1", "29 bytes", "29 bytes", "28 %", "2.9 %"},
        {{100}, 100, 0, "1", "100 bytes", "100 bytes", "100 %", "100 %"},
        {{0, 0}, 0, 0, "2", "0 bytes", "0 bytes", "0 %", "0 %"},
        {{1024, 1025}, 4096, 8192, "2", "2.00 KB", "1.00 KB", "50 %", "25 %"}, // the average 1024 is exactly 1 KB
        {{5ull << 30, 5ull << 30}, 20ull << 30, 1ull << 40, "2", "10.0 GB", "5.00 GB", "50 %", "0.9 %"},
        {{}, 100, 100, "0", "0 bytes", "0 bytes", "0 %", "0 %"},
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
        EXPECT_EQ(TotalText(node, SizeUnits::Kilobytes), FormatKilobytes(node.totalBytes));
        // The average is already cut to whole bytes in the node, and only then rounded up to
        // kilobytes.
        EXPECT_EQ(AverageText(node, SizeUnits::Kilobytes), FormatKilobytes(node.average));
    }
    TallyNode folder(TextString("R"), &survey);
    EXPECT_EQ(folder.iconNumber, kNoIcons);
}

TEST(TallyDisplay, NameIsCutToTheBuffer) {
    // The capacity includes one place for the end of the text, so at most capacity - 1 characters
    // show, and a capacity of 1 leaves none. The last two rows hold only while PATH_TEXT_SIZE is
    // 778.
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
        // The letters run through the alphabet, so a text cut from the wrong place would differ
        // from the expected one even at the right length.
        for (size_t i = 0; i < c.length; ++i) name += static_cast<char>('a' + i % 26);
        TallyNode node(TextString(name.c_str()), nullptr);
        EXPECT_EQ(NameText(node, c.capacity), name.substr(0, c.shown)) << c.length << " into " << c.capacity;
        EXPECT_EQ(NameText(node), name) << "whole";
    }
}

TEST(TallyDisplay, PatternsTextStopsAtWholePatternsAndSaysItWasCut) {
    // The text may have up to 259 characters. 32 extensions of 5 make patterns of 7 with 31 blanks
    // between them, 255 in all, and one of 257 makes exactly 259, so both stay whole. The other
    // cases are too long and get cut.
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
            // The number at the end makes each extension different, and the filling of "e" brings
            // it to the exact width. The width must not be less than the digits of the number, or
            // the unsigned subtraction wraps.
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
                // The 4 keeps room for " ...". With 60 extensions of 5, 32 patterns take 255
                // characters and the mark brings them to exactly 259.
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
    // "HTM" adds nothing after "htm", because extensions are matched without regard to case, and
    // an empty extension becomes "*.".
    for (const char* extension : {"htm", "html", "HTM", ""}) few.AddExtension(extension);
    EXPECT_EQ(PatternsText(few), "*.htm *.html *.");
}

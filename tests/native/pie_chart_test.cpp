/*
 * Checks the pie chart's arithmetic: values go in through AddSlice and AddOthers, and the angles,
 * percentages and total are read back. Angles are expected to be running sums scaled to 360
 * degrees, so neighbours share an edge and the last slice ends at 360 when the total is positive
 * and has not wrapped. Percentages are worked out apart, in floating point and truncated, and need
 * not add up to 100. ReferenceScale redoes the scaling in 128 bits to check both Scale and whole
 * charts. The last test checks the bytes of a SliceRecord instead.
 */
#include "graph/pie_chart.h"
#include "graph/slice_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();

// Red is the lowest byte, as in a Windows COLORREF: Rgb(0x3A, 0x6F, 0xC4) is 0xC46F3A.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Independent reference for the scaled division: the native compiler's
// 128-bit integers, rounding to nearest with halves upward.
int32_t ReferenceScale(uint64_t n, uint32_t m, uint64_t d) {
    // -1 means that no angle exists: for a zero total here, and below for a quotient that int32_t
    // cannot hold.
    if (d == 0) return -1;
    // The cast must come before the multiplication, which can need 96 bits; in 64 bits, 2^63 * 360
    // would wrap to 0.
    unsigned __int128 product = static_cast<unsigned __int128>(n) * m;
    unsigned __int128 q = product / d;
    unsigned __int128 r = product % d;
    // 1 * 360 / 720 leaves q = 0 and r = 360; twice 360 reaches 720, so the result is 1.
    if (2 * r >= d) ++q;
    // Tested after rounding, which can itself carry q past the limit.
    if (q > 0x7FFFFFFF) return -1;
    return static_cast<int32_t>(q);
}

struct Expected {
    int32_t start;
    int32_t end;
    int32_t percent;
};

// The count is asserted because the loop indexes the chart by the expected size. A failed ASSERT
// leaves only this helper; the calling test goes on.
void ExpectSlices(const PieChart& chart, const std::vector<Expected>& expected) {
    ASSERT_EQ(chart.sliceCount, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("slice " + std::to_string(i));
        EXPECT_EQ(chart.slices[i]->startAngle, expected[i].start);
        EXPECT_EQ(chart.slices[i]->endAngle, expected[i].end);
        EXPECT_EQ(chart.slices[i]->percent, expected[i].percent);
    }
}

} // namespace

TEST(PieChartTest, ColoursStandApartFromEachOtherTheGroundAndOthers) {
    const uint32_t table[10] = {
        Rgb(0x3A, 0x6F, 0xC4), Rgb(0xE8, 0x89, 0x2B), Rgb(0x3E, 0x9E, 0x4A), Rgb(0xD2, 0x3C, 0x3C),
        Rgb(0x8A, 0x5C, 0xB8), Rgb(0x8C, 0x5A, 0x3C), Rgb(0xD9, 0x4F, 0xB0), Rgb(0xB2, 0xB2, 0x2A),
        Rgb(0x2B, 0xB0, 0xC0), Rgb(0x2C, 0x3A, 0x7A),
    };
    auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
    // How far apart two colours are, channel by channel.
    auto distance = [&](uint32_t a, uint32_t b) {
        int sum = 0;
        // The sum runs from 0 to 765: the first table colour is 197 + 144 + 59 = 400 away from
        // white.
        for (int shift : {0, 8, 16}) sum += std::abs(channel(a, shift) - channel(b, shift));
        return sum;
    };
    const uint32_t grounds[] = {Rgb(255, 255, 255), Rgb(0xD4, 0xD0, 0xC8), Rgb(0xC0, 0xC0, 0xC0), Rgb(0, 0, 0)};
    PieChart chart;
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE("index " + std::to_string(i));
        EXPECT_EQ(SliceColour(i), table[i]);
        chart.AddSlice(("slice " + std::to_string(i)).c_str(), static_cast<uint64_t>(i) + 1);
        EXPECT_EQ(chart.slices[i]->colour, table[i]);
        for (uint32_t ground : grounds) EXPECT_GE(distance(table[i], ground), 120) << "too near a ground";
        EXPECT_GE(distance(table[i], OTHERS_COLOUR), 100) << "too near the grey of Others";
        // Distance is symmetric, so looking at earlier colours alone covers each pair once.
        for (int32_t j = 0; j < i; ++j) EXPECT_GE(distance(table[i], table[j]), 60) << "too near " << j;
    }
    // The rest is grey, whatever its place; so is an eleventh named slice.
    chart.AddOthers(5);
    EXPECT_STREQ(chart.slices[10]->name, "Others");
    EXPECT_EQ(chart.slices[10]->colour, OTHERS_COLOUR);
    EXPECT_EQ(SliceColour(10), OTHERS_COLOUR);
    PieChart few;
    few.AddSlice("one", 1);
    few.AddOthers(2);
    EXPECT_EQ(few.slices[1]->colour, OTHERS_COLOUR);
    // The rest counts in the total like a named slice, and so takes its share of the circle.
    EXPECT_EQ(few.total, 3u);
}

// Slices under 3 % have no label on the pie: their labels would collide.
TEST(PieChartTest, OnlyWideSlicesAreLabelled) {
    PieChart chart;
    // The total is 10000, so 290 is 2.9 per cent and truncates to 2, while 300 gives 3 and the
    // limit itself is wide enough for a label.
    for (uint64_t value : {9000, 290, 300, 410}) chart.AddSlice("s", value);
    ASSERT_EQ(chart.sliceCount, 4);
    EXPECT_EQ(chart.slices[0]->percent, 90);
    EXPECT_TRUE(chart.slices[0]->Labelled());
    EXPECT_EQ(chart.slices[1]->percent, 2);
    EXPECT_FALSE(chart.slices[1]->Labelled());
    EXPECT_EQ(chart.slices[2]->percent, 3);
    EXPECT_TRUE(chart.slices[2]->Labelled());
    EXPECT_TRUE(chart.slices[3]->Labelled());
}

TEST(PieChartTest, NewChartIsEmptyAndTitledPlinkard) {
    PieChart chart;
    EXPECT_STREQ(chart.title, "Plinkard");
    EXPECT_EQ(chart.sliceCount, 0);
    EXPECT_EQ(chart.total, 0u);
}

// Edges round to the nearest degree but percentages truncate. The 29 of 100 row fixes the order of
// the floating-point steps: 29 / 100 * 100.0 falls just short of 29 and truncates to 28, where
// multiplying first would give 29. A zero value beside positive ones gets an empty arc at the
// running sum, such as 270 to 270; only a zero total gives -1.
TEST(PieChartTest, AnglesAndPercentsFromValues) {
    struct Case {
        const char* what;
        std::vector<uint64_t> values;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"quarters and a half", {1, 1, 2}, {{0, 90, 25}, {90, 180, 25}, {180, 360, 50}}},
        {"thirds truncate", {1, 2}, {{0, 120, 33}, {120, 360, 66}}},
        {"a sliver rounds to nothing", {1, 999}, {{0, 0, 0}, {0, 360, 99}}},
        {"quotient before the hundred", {29, 71}, {{0, 104, 28}, {104, 360, 71}}},
        {"a single slice is the whole pie", {12345}, {{0, 360, 100}}},
        {"zero between two", {3, 0, 1}, {{0, 270, 75}, {270, 270, 0}, {270, 360, 25}}},
        {"zero first", {0, 4}, {{0, 0, 0}, {0, 360, 100}}},
        {"every value zero", {0, 0, 0}, {{-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}}},
        // 1 of 720 is exactly half a degree: upward.
        {"exact half a degree rounds up", {1, 719}, {{0, 1, 0}, {1, 360, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PieChart chart;
        for (uint64_t value : c.values) chart.AddSlice("x", value);
        ExpectSlices(chart, c.expected);
    }
}

// A new value raises the total and so shrinks the earlier slices: "a" goes from 360 degrees to 180
// and then to 90.
TEST(PieChartTest, EveryAdditionRecomputesAllSlices) {
    PieChart chart;
    chart.AddSlice("a", 1);
    ExpectSlices(chart, {{0, 360, 100}});
    chart.AddSlice("b", 1);
    ExpectSlices(chart, {{0, 180, 50}, {180, 360, 50}});
    chart.AddSlice("c", 2);
    ExpectSlices(chart, {{0, 90, 25}, {90, 180, 25}, {180, 360, 50}});
    EXPECT_EQ(chart.total, 4u);
}

// The -1 angles must not stick: once the total is 7, the empty slice gets the arc 0 to 0.
TEST(PieChartTest, ZeroTotalThenPositiveValue) {
    PieChart chart;
    chart.AddSlice("empty", 0);
    ExpectSlices(chart, {{-1, -1, 0}});
    chart.AddSlice("full", 7);
    ExpectSlices(chart, {{0, 0, 0}, {0, 360, 100}});
}

// An addition beyond MAX_SLICES is dropped whole. If its value still entered the total, the slices
// kept would no longer add up to the full circle.
TEST(PieChartTest, TwelfthSliceLeavesTheChartAsItWas) {
    PieChart chart;
    for (int32_t i = 0; i < MAX_SLICES; ++i) chart.AddSlice(("n" + std::to_string(i)).c_str(), 10 + i);
    ASSERT_EQ(chart.sliceCount, MAX_SLICES);
    std::vector<PieSlice> before;
    // Copies the slice itself, not the pointer, which would show later changes on both sides of
    // the comparison.
    for (int32_t i = 0; i < MAX_SLICES; ++i) before.push_back(*chart.slices[i]);
    uint64_t totalBefore = chart.total;

    chart.AddSlice("twelfth", 1000);
    chart.AddSlice("thirteenth", 1000);

    EXPECT_EQ(chart.sliceCount, MAX_SLICES);
    EXPECT_EQ(chart.total, totalBefore);
    for (int32_t i = 0; i < MAX_SLICES; ++i) {
        SCOPED_TRACE("slice " + std::to_string(i));
        EXPECT_EQ(chart.slices[i]->startAngle, before[i].startAngle);
        EXPECT_EQ(chart.slices[i]->endAngle, before[i].endAngle);
        EXPECT_EQ(chart.slices[i]->percent, before[i].percent);
        EXPECT_STREQ(chart.slices[i]->name, before[i].name);
        EXPECT_EQ(chart.slices[i]->value, before[i].value);
    }
    EXPECT_EQ(chart.slices[MAX_SLICES - 1]->endAngle, 360);
}

TEST(PieChartTest, NamesAndTitleAreCopiesCutToWholeCharacters) {
    std::string longName(PIE_TEXT_SIZE + 40, 'n');
    std::string name = "Text Document";
    PieChart chart;
    chart.AddSlice(name.c_str(), 5);
    chart.AddSlice(longName.c_str(), 5);
    // Changing the source after the call shows whether the chart kept its own text or just the
    // pointer.
    name[0] = 'X';
    EXPECT_STREQ(chart.slices[0]->name, "Text Document");
    // The last byte of PIE_TEXT_SIZE is for the terminator.
    EXPECT_EQ(std::string(chart.slices[1]->name), longName.substr(0, PIE_TEXT_SIZE - 1));

    chart.SetTitle("C:\\Data");
    EXPECT_STREQ(chart.title, "C:\\Data");
    chart.SetTitle(longName.c_str());
    EXPECT_EQ(std::string(chart.title), longName.substr(0, PIE_TEXT_SIZE - 1));

    // 259 Japanese characters, the longest a Windows path holds, fit whole;
    // one more is left out whole, not by halves.
    std::string japanese;
    for (int i = 0; i < 260; ++i) japanese += "\xe6\x97\xa5";
    chart.SetTitle(japanese.c_str());
    // Each character takes three bytes, so 777 bytes of text must fit and 780 must not.
    EXPECT_EQ(std::string(chart.title), japanese.substr(0, 259 * 3));
}

// Several rows sit on a half or just below it: 359 * q * 360 / (720 * q) is 179.5 and goes up to
// 180, while one less in n stays at 179. Scaling in double would lose that difference, since 359 *
// q - 1 needs more than 53 bits.
TEST(PieChartTest, ScaleRoundsExactlyNearTwoToTheSixtyFour) {
    struct Case {
        uint64_t n;
        uint32_t m;
        uint64_t d;
        int32_t expected;
    };
    const uint64_t q = uint64_t{1} << 54; // 720 x q is just below 2^64
    const Case cases[] = {
        {1, 1, 2, 1}, // half: upward
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {5, 360, 0, -1}, // no total
        {0, 360, 0, -1},
        {kMax64, 360, kMax64, 360},
        {kMax64 - 1, 360, kMax64, 360}, // 359.99999... rounds to 360
        {uint64_t{1} << 63, 360, kMax64, 180},
        {359 * q, 360, 720 * q, 180},     // exactly 179.5: upward
        {359 * q - 1, 360, 720 * q, 179}, // a hair below the half
        {q, 360, 720 * q, 1},             // exactly 0.5
        {q - 1, 360, 720 * q, 0},
        {kMax64, 360, 1, -1}, // far beyond 32 bits
        {0x7FFFFFFF, 1, 1, 0x7FFFFFFF},
        {0x80000000u, 1, 1, -1},
        {kMax64, 1, kMax64 / 2, 2}, // 2.000...0001
        {kMax64 / 3, 360, kMax64, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Scale(" + std::to_string(c.n) + ", " + std::to_string(c.m) + ", " + std::to_string(c.d) + ")");
        EXPECT_EQ(Scale(c.n, c.m, c.d), c.expected);
        EXPECT_EQ(ReferenceScale(c.n, c.m, c.d), c.expected); // the table itself
    }
}

TEST(PieChartTest, ScaleAgreesWithWideReference) {
    // The fixed seed lets a failure be repeated with the same numbers.
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        // Totals across the whole range, from tiny to just below 2^64.
        int bits = 1 + static_cast<int>(random() % 64);
        // A shift by 64 would be undefined, so the full width takes the random number as it is.
        uint64_t d = bits == 64 ? random() : random() % (uint64_t{1} << bits);
        if (d == 0) d = 1;
        // Usually n is below d, as in a chart. About one time in four 1 to d is added, so n can
        // pass d; should the sum wrap, both functions still get the same n.
        uint64_t n = random() % d + (random() % 4 == 0 ? d - random() % d : 0);
        // Every third round takes any 32-bit factor, so that results too large for int32_t can
        // come up as well.
        uint32_t m = (i % 3 == 0) ? static_cast<uint32_t>(random()) : 360;
        SCOPED_TRACE("Scale(" + std::to_string(n) + ", " + std::to_string(m) + ", " + std::to_string(d) + ")");
        ASSERT_EQ(Scale(n, m, d), ReferenceScale(n, m, d));
    }
}

// In the 2^64 - 2 row the first edge already rounds to 360, which leaves the last slice an empty
// arc. Its neighbour shows 100 per cent, not 99, because value and total become the same double.
TEST(PieChartTest, SixtyFourBitValuesChartExactly) {
    struct Case {
        const char* what;
        std::vector<uint64_t> values;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"two halves of the range", {uint64_t{1} << 63, (uint64_t{1} << 63) - 1}, {{0, 180, 50}, {180, 360, 50}}},
        {"one byte beside 2^64 - 2", {kMax64 - 1, 1}, {{0, 360, 100}, {360, 360, 0}}},
        {"above 32 bits", {uint64_t{3} << 32, uint64_t{1} << 32}, {{0, 270, 75}, {270, 360, 25}}},
        {"each past 2^32, summed past 2^33",
         {0x100000001ull, 0x100000001ull, 0x100000002ull},
         {{0, 120, 33}, {120, 240, 33}, {240, 360, 33}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PieChart chart;
        uint64_t total = 0;
        for (uint64_t value : c.values) {
            chart.AddSlice("big", value);
            total += value;
        }
        EXPECT_EQ(chart.total, total);
        ExpectSlices(chart, c.expected);
    }
}

TEST(PieChartTest, RandomChartsMatchReferenceAndCloseTheCircle) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 500; ++round) {
        PieChart chart;
        int count = 1 + static_cast<int>(random() % MAX_SLICES);
        int shift = static_cast<int>(random() % 61); // values up to 2^64 / 11 keep the total exact
        std::vector<uint64_t> values;
        uint64_t total = 0;
        for (int i = 0; i < count; ++i) {
            uint64_t value = random() >> shift;
            // Keeps each value below 2^60, so that even MAX_SLICES of them cannot wrap the total.
            value = value > (kMax64 / 16) ? value / 16 : value;
            values.push_back(value);
            total += value;
            chart.AddSlice("r", value);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(chart.total, total);
        uint64_t sum = 0;
        for (int i = 0; i < count; ++i) {
            const PieSlice& slice = *chart.slices[i];
            // Large shifts can make every value zero; there are no angles then, and the percentage
            // below would be 0 / 0.
            if (total == 0) {
                EXPECT_EQ(slice.startAngle, -1);
                EXPECT_EQ(slice.endAngle, -1);
                continue;
            }
            // The start scales the sum before this value and the end the sum with it. Both round
            // alike, which is why neighbouring edges meet without a gap.
            EXPECT_EQ(slice.startAngle, ReferenceScale(sum, 360, total));
            sum += values[i];
            EXPECT_EQ(slice.endAngle, ReferenceScale(sum, 360, total));
            if (i > 0) {
                EXPECT_EQ(slice.startAngle, chart.slices[i - 1]->endAngle);
            }
            // Divides before multiplying; the other order can truncate to a different whole
            // number.
            EXPECT_EQ(slice.percent, static_cast<int32_t>(static_cast<double>(values[i]) / total * 100.0));
        }
        if (total != 0) {
            EXPECT_EQ(chart.slices[0]->startAngle, 0);
            EXPECT_EQ(chart.slices[count - 1]->endAngle, 360);
        }
    }
}

TEST(PieChartTest, WrappedTotalKeepsDefinedValues) {
    // 2^64 - 1 and 2 sum to 1 modulo 2^64: no real tree gets there, but the
    // chart must still hold defined numbers (no angle fits, the per cent is capped).
    PieChart chart;
    chart.AddSlice("huge", kMax64);
    chart.AddSlice("two", 2);
    EXPECT_EQ(chart.total, 1u);
    // The first edge is (2^64 - 1) * 360 over a total of 1, too large for an angle, so -1 is both
    // the end of "huge" and the start of "two". The running sum then wraps to 1, which scales to
    // 360. The percentage of "two" is 2 / 1 * 100 = 200.
    ExpectSlices(chart, {{0, -1, 2147483647}, {-1, 360, 200}});
}

TEST(SliceRecordTest, ValueIsEightLittleEndianBytesAfterTheName) {
    struct Case {
        uint64_t value;
        unsigned char bytes[8];
    };
    // In the last row 5 * 2^30 is 0x140000000, which puts 64 in the fourth byte and 1 in the
    // fifth, with 123 in the first.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x0807060504030201ull, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kMax64, {255, 255, 255, 255, 255, 255, 255, 255}},
        {(uint64_t{5} << 30) + 123, {123, 0, 0, 64, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        SliceRecord record;
        // The fill makes a stray write visible; in a zeroed record, a zero written into the name
        // would go unnoticed.
        std::memset(&record, 0xAA, sizeof record);
        SetSliceValue(record, c.value);
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(&record);
        EXPECT_EQ(std::memcmp(raw + PATH_TEXT_SIZE, c.bytes, 8), 0);
        EXPECT_EQ(raw[PATH_TEXT_SIZE - 1], 0xAA); // the name's last byte is left alone
        // Reading starts from bytes laid out by hand, so a mistake shared by SetSliceValue and
        // GetSliceValue cannot cancel out.
        unsigned char copy[PATH_TEXT_SIZE + 8];
        std::memset(copy, 0, sizeof copy);
        std::memcpy(copy + PATH_TEXT_SIZE, c.bytes, 8);
        EXPECT_EQ(GetSliceValue(*reinterpret_cast<const SliceRecord*>(copy)), c.value);
    }
}

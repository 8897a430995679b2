/*
 * Runs the layout functions against the shared tables and adds checks that work without them.
 * MulDivNearest is tested twice: first with worked cases, which the reference has to pass as well,
 * then with random operands against that reference. The remaining tests cover the limits of the
 * font sizes, the quarter turns and the direction in which wedges run.
 */
#include "graph/graph_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/native/graph_layout_cases.h"

namespace {

// Independent reference: the quotient in extended precision, rounded half
// away from zero by the library. Exact enough for every result that fits.
int32_t ReferenceMulDiv(int32_t n, int32_t m, int32_t d) {
    if (d == 0) return -1;
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow.
    long double quotient = static_cast<long double>(static_cast<int64_t>(n) * m) / d;
    long long rounded = std::llroundl(quotient);
    // The lowest int32_t, -2147483648, counts as not fitting too.
    if (rounded > 2147483647LL || rounded < -2147483647LL) return -1;
    return static_cast<int32_t>(rounded);
}

} // namespace

TEST(GraphLayoutTest, MulDivRoundsLikeThePlatform) {
    for (const MulDivCase& c : kMulDivCases) {
        SCOPED_TRACE("MulDiv(" + std::to_string(c.n) + ", " + std::to_string(c.m) + ", " + std::to_string(c.d) + ")");
        EXPECT_EQ(MulDivNearest(c.n, c.m, c.d), c.expected);
        EXPECT_EQ(ReferenceMulDiv(c.n, c.m, c.d), c.expected);
    }
}

TEST(GraphLayoutTest, MulDivAgreesWithReference) {
    // A fixed seed gives the same operands in every run, so a failure can be repeated.
    std::mt19937 random(410310);
    for (int i = 0; i < 50000; ++i) {
        // Small operands most of the time, so that halves and signs come up often.
        auto pick = [&](int bits) { return static_cast<int32_t>(random() >> (32 - bits)) - (1 << (bits - 1)); };
        // pick(8) yields -128 to 127, and pick(31) yields -2^30 to 2^30 - 1.
        int bits = i % 2 == 0 ? 8 : 31;
        int32_t n = pick(bits);
        int32_t m = pick(bits);
        // Every third divisor comes from -8 to 7, which brings up zero divisors and, with 31-bit
        // factors, results that do not fit.
        int32_t d = pick(i % 3 == 0 ? 4 : bits);
        SCOPED_TRACE("MulDiv(" + std::to_string(n) + ", " + std::to_string(m) + ", " + std::to_string(d) + ")");
        ASSERT_EQ(MulDivNearest(n, m, d), ReferenceMulDiv(n, m, d));
    }
}

TEST(GraphLayoutTest, AreasFontsAndTitleAnchor) {
    for (const AreaCase& c : kAreaCases) {
        SCOPED_TRACE(c.what);
        EXPECT_AREAS_MATCH(c);
    }
}

TEST(GraphLayoutTest, FontSizesAreClamped) {
    struct Case {
        int32_t span; // the bottom for the title, the height otherwise
        int32_t title;
        int32_t label;
        int32_t legend;
    };
    const Case cases[] = {
        {-40, -27, 1, 1}, {0, 0, 1, 1},   {7, 5, 1, 1},      {18, 12, 1, 1},    {36, 24, 2, 2},
        {74, 49, 5, 4},   {76, 50, 5, 4}, {240, 50, 16, 13}, {360, 50, 16, 20}, {1000, 50, 16, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("span " + std::to_string(c.span));
        // A title box from 5 to 18 gives 12, two thirds of its bottom and not of its height of 13.
        // The title has an upper limit only: -40 gives -27, where the other two fonts stop at 1.
        EXPECT_EQ(TitleFontSize(Box{5, 5, 100, c.span}), c.title);
        EXPECT_EQ(LabelFontSize(Box{0, 10, 100, 10 + c.span}), c.label);
        EXPECT_EQ(LegendFontSize(Box{0, 10, 100, 10 + c.span}), c.legend);
    }
}

TEST(GraphLayoutTest, WedgePointsLabelAndAlignment) {
    for (const WedgeCase& c : kWedgeCases) {
        SCOPED_TRACE(c.what);
        EXPECT_WEDGE_MATCHES(c);
    }
}

TEST(GraphLayoutTest, CardinalAnglesLandExactlyOnTheAxes) {
    for (const Box& pie : {kPie410, kPie640}) {
        ExpectCardinalPoints(pie);
    }
}

TEST(GraphLayoutTest, LegendLinesStepByOneAndAHalfHeights) {
    for (const LegendCase& c : kLegendCases) {
        SCOPED_TRACE(c.what);
        EXPECT_LEGEND_LINE_MATCHES(c);
    }
}

TEST(GraphLayoutTest, WedgesRunClockwiseAroundTheCentre) {
    // Screen y grows downward: every wedge's start ray is one step further
    // clockwise than the previous one's, and its label lies between its rays.
    GraphAreas areas = ComputeAreas(640, 480);
    for (int32_t start = 0; start < 360; start += 15) {
        // The last wedge ends at 375 degrees, so the passage over 360 is covered.
        int32_t end = start + 30;
        WedgeGeometry g = ComputeWedge(areas.pie, start, end, 8);
        SCOPED_TRACE("wedge " + std::to_string(start) + "-" + std::to_string(end));
        // With y growing downward, the angle from atan2 grows clockwise as seen on the screen.
        double startDirection = std::atan2(g.startPoint.y - g.centre.y, g.startPoint.x - g.centre.x);
        double labelDirection = std::atan2(g.labelAnchor.y - g.centre.y, g.labelAnchor.x - g.centre.x);
        double endDirection = std::atan2(g.endPoint.y - g.centre.y, g.endPoint.x - g.centre.x);
        auto clockwiseFromStart = [&](double direction) {
            // Brought to between 0 and a full turn; otherwise a wedge across the jump of atan2
            // from pi to -pi would seem to run backwards.
            double turn = direction - startDirection;
            while (turn < 0) turn += 2 * 3.14159265358979323846;
            return turn;
        };
        EXPECT_GT(clockwiseFromStart(labelDirection), 0.0);
        EXPECT_LT(clockwiseFromStart(labelDirection), clockwiseFromStart(endDirection));
        EXPECT_TRUE(g.drawn);
    }
}

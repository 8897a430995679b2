// The graph's layout arithmetic as built for i686 (x87 floating point, the
// mingw maths library) against the same worked numbers as the native build,
// and the own MulDiv against the platform's.
#include <windows.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "graph/graph_layout.h"
#include "tests/native/graph_layout_cases.h"

TEST(GraphLayoutWineTest, WorkedLayoutsHoldInThisBuild) {
    for (const AreaCase& c : kAreaCases) {
        SCOPED_TRACE(c.what);
        EXPECT_AREAS_MATCH(c);
    }
    for (const WedgeCase& c : kWedgeCases) {
        SCOPED_TRACE(c.what);
        EXPECT_WEDGE_MATCHES(c);
    }
    for (const LegendCase& c : kLegendCases) {
        SCOPED_TRACE(c.what);
        EXPECT_LEGEND_LINE_MATCHES(c);
    }
}

TEST(GraphLayoutWineTest, MulDivAgreesWithThePlatform) {
    for (const MulDivCase& c : kMulDivCases) {
        SCOPED_TRACE("MulDiv(" + std::to_string(c.n) + ", " + std::to_string(c.m) + ", " + std::to_string(c.d) + ")");
        EXPECT_EQ(MulDiv(c.n, c.m, c.d), c.expected);
        EXPECT_EQ(MulDivNearest(c.n, c.m, c.d), c.expected);
    }
    std::mt19937 random(640480);
    for (int i = 0; i < 100000; ++i) {
        auto pick = [&](int bits) { return static_cast<int32_t>(random() >> (32 - bits)) - (1 << (bits - 1)); };
        int bits = i % 2 == 0 ? 8 : 31;
        int32_t n = pick(bits), m = pick(bits), d = pick(i % 3 == 0 ? 4 : bits);
        SCOPED_TRACE("MulDiv(" + std::to_string(n) + ", " + std::to_string(m) + ", " + std::to_string(d) + ")");
        ASSERT_EQ(MulDivNearest(n, m, d), MulDiv(n, m, d));
    }
}

TEST(GraphLayoutWineTest, CardinalAnglesLandExactlyOnTheAxes) {
    for (const Box& pie : {kPie410, kPie640}) {
        ExpectCardinalPoints(pie);
    }
}

/*
 * Holds input and expected output for the geometry of the graph window, with the macros and the
 * helper that run the layout functions and compare. A test loops over a table, names the case in a
 * trace and hands it to the macro of the same kind. The pies and the legend of the later tables
 * are boxes that the area cases for 410 x 310 and 640 x 480 expect, so those numbers have to
 * change together. The functions and variables are inline or constexpr, so that several source
 * files can include them.
 */
#pragma once
// Worked layouts of the graph window, worked out by hand from the layout
// rules. Shared by the native tests and the Wine tests, so that the i686
// build (x87 floating point, the mingw maths library) is held to the same
// numbers.
#include <gtest/gtest.h>

#include <ostream>

#include "graph/graph_layout.h"

// EXPECT_EQ needs this comparison, and it prints both sides of a mismatch through the stream
// operators below.
inline bool operator==(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& out, LabelHorizontal h) {
    return out << (h == LabelHorizontal::Left ? "left" : "right");
}
inline std::ostream& operator<<(std::ostream& out, LabelVertical v) {
    return out << (v == LabelVertical::Top ? "top" : "baseline");
}

// The spans are w = width - 10 and h = height - 10, measured from 5, 5. For 410 x 310 they are 400
// and 300: the title ends at 5 + 300 / 6 = 55, the pie goes from 5 + 400 / 20 = 25 to 5 + 400 / 2
// = 205, its top is 5 + 300 / 4 = 80, and the legend starts at 5 + 400 * 0.6 = 245. A negative
// span is rounded in the same way, so a tiny window gives boxes whose right or bottom lies before
// their left or top.
struct AreaCase {
    const char* what;
    int32_t width;
    int32_t height;
    Box title;
    Box pie;
    Box legend;
    // A legend 222 high gives 222 / 18 = 12.3, so 12.
    int32_t legendFont;
    // A pie 210 high gives 210 / 15 = 14; one 329 high would give 22 and is held at 16.
    int32_t labelFont;
    // Two thirds of the title box's bottom, not of its height: 55 gives 36.7, so 37, while 83
    // would give 55 and is held at 50.
    int32_t titleFont;
    // The middle of the title box's top edge: (5 + 405) / 2 = 205.
    Point titleAnchor;
};

inline const AreaCase kAreaCases[] = {
    {"410 x 310", 410, 310, {5, 5, 405, 55}, {25, 80, 205, 290}, {245, 80, 401, 302}, 12, 14, 37, {205, 5}},
    // Label 22 and title 55 are clamped.
    {"640 x 480", 640, 480, {5, 5, 635, 83}, {37, 123, 320, 452}, {383, 123, 629, 470}, 19, 16, 50, {320, 5}},
    // w = -6, h = -4: the spans turn negative, the small fonts stay at 1.
    {"4 x 6", 4, 6, {5, 5, -1, 4}, {5, 4, 2, 1}, {1, 4, -1, 1}, 1, 1, 3, {2, 5}},
    // w = h = -10: -0.5 of a pixel rounds away from zero, to -1.
    {"0 x 0", 0, 0, {5, 5, -5, 3}, {4, 2, 0, -5}, {-1, 2, -5, -5}, 1, 1, 2, {0, 5}},
    // Only the height too small.
    {"300 x 8", 300, 8, {5, 5, 295, 5}, {20, 4, 150, 3}, {179, 4, 292, 3}, 1, 1, 3, {150, 5}},
};

// Angles are in degrees, with 0 to the right, and grow clockwise on the screen because y grows
// downward: 90 is straight down. Offsets from the centre lose their fraction: at -1 degree, 58
// times the cosine is 57.99 and counts as 57, so x is 115 + 57 = 172.
struct WedgeCase {
    const char* what;
    Box pie;
    int32_t startAngle;
    int32_t endAngle;
    int32_t percent;
    // The pie area less a tenth of its size on each side: for 180 x 210 that is 18 and 21.
    Box ellipse;
    Point centre;
    // Four fifths of half the ellipse's width: 72 * 0.8 = 57.6, so 58.
    int32_t radiusX;
    int32_t radiusY;
    Point endPoint;
    Point startPoint;
    // If both points are equal, the wedge is either nothing or a full turn, and the percentage
    // tells which: 0-0 with 0% is not drawn, 0-360 with 100% is.
    bool drawn;
    // The label sits further out, at 130% of the radius: 58 gives 75.4, so 75.
    int32_t labelRadiusX;
    int32_t labelRadiusY;
    // Taken at the middle angle, which keeps its half degree: for 0-1 the offset is 75 * cos(0.5)
    // = 74.997, cut to 74, so x is 189. A middle of 0 gives 190, as in the 0-0 case.
    Point labelAnchor;
    // Left where the anchor lies right of the centre; straight above or below it counts as Right.
    LabelHorizontal horizontal;
    // Top where the anchor lies below the centre, Baseline at its level or above.
    LabelVertical vertical;
};

// The 410 x 310 window's pie area, and the 640 x 480 one's.
constexpr Box kPie410 = {25, 80, 205, 290};
// The centre of this pie falls on a half, and the half is dropped: (65 + 292) / 2 = 178.5 becomes
// 178.
constexpr Box kPie640 = {37, 123, 320, 452};

// clang-format off
inline const WedgeCase kWedgeCases[] = {
    {"0-90: the lower right quarter", kPie410, 0, 90, 25, {43, 101, 187, 269}, {115, 185}, 58, 67, {115, 252},
     {173, 185}, true, 75, 87, {168, 246}, LabelHorizontal::Left, LabelVertical::Top},
    {"90-180: the lower left quarter", kPie410, 90, 180, 25, {43, 101, 187, 269}, {115, 185}, 58, 67, {57, 185},
     {115, 252}, true, 75, 87, {62, 246}, LabelHorizontal::Right, LabelVertical::Top},
    {"180-360: the upper half, label above the centre", kPie410, 180, 360, 50, {43, 101, 187, 269}, {115, 185}, 58,
     67, {173, 185}, {57, 185}, true, 75, 87, {115, 98}, LabelHorizontal::Right, LabelVertical::Baseline},
    {"270-360: the upper right quarter", kPie410, 270, 360, 25, {43, 101, 187, 269}, {115, 185}, 58, 67,
     {173, 185}, {115, 118}, true, 75, 87, {168, 124}, LabelHorizontal::Left, LabelVertical::Baseline},
    {"0-360: the whole ellipse, label level with the centre", kPie410, 0, 360, 100, {43, 101, 187, 269},
     {115, 185}, 58, 67, {173, 185}, {173, 185}, true, 75, 87, {40, 185}, LabelHorizontal::Right,
     LabelVertical::Baseline},
    {"0-180: label straight below the centre", kPie410, 0, 180, 50, {43, 101, 187, 269}, {115, 185}, 58, 67,
     {57, 185}, {173, 185}, true, 75, 87, {115, 272}, LabelHorizontal::Right, LabelVertical::Top},
    {"0-0 with 0%: nothing drawn", kPie410, 0, 0, 0, {43, 101, 187, 269}, {115, 185}, 58, 67, {173, 185},
     {173, 185}, false, 75, 87, {190, 185}, LabelHorizontal::Left, LabelVertical::Baseline},
    {"-1 to -1 (zero total): nothing drawn", kPie410, -1, -1, 0, {43, 101, 187, 269}, {115, 185}, 58, 67,
     {172, 184}, {172, 184}, false, 75, 87, {189, 184}, LabelHorizontal::Left, LabelVertical::Baseline},
    {"0-1 with 0%: the rays differ, so it is drawn", kPie410, 0, 1, 0, {43, 101, 187, 269}, {115, 185}, 58, 67,
     {172, 186}, {173, 185}, true, 75, 87, {189, 185}, LabelHorizontal::Left, LabelVertical::Baseline},
    {"640 x 480: 0-90", kPie640, 0, 90, 25, {65, 156, 292, 419}, {178, 287}, 90, 105, {178, 392}, {268, 287},
     true, 117, 137, {260, 383}, LabelHorizontal::Left, LabelVertical::Top},
};
// clang-format on

struct LegendCase {
    const char* what;
    Box legend;
    int32_t offset;
    int32_t textHeight;
    Box square;
    Point text;
    int32_t nextOffset;
};

constexpr Box kLegend410 = {245, 80, 401, 302};

inline const LegendCase kLegendCases[] = {
    {"first line", kLegend410, 0, 14, {245, 80, 259, 94}, {266, 80}, 21},
    {"second line, odd height: 22.5 rounds up", kLegend410, 21, 15, {245, 101, 260, 116}, {268, 101}, 44},
    {"one-pixel text", kLegend410, 44, 1, {245, 124, 246, 125}, {247, 124}, 46},
    {"no text height", kLegend410, 46, 0, {245, 126, 245, 126}, {245, 126}, 46},
};

// Checks one computed layout against its case; used by both test programs.
#define EXPECT_AREAS_MATCH(c)                                                                                          \
    do {                                                                                                               \
        GraphAreas areas = ComputeAreas((c).width, (c).height);                                                        \
        EXPECT_EQ(areas.title, (c).title);                                                                             \
        EXPECT_EQ(areas.pie, (c).pie);                                                                                 \
        EXPECT_EQ(areas.legend, (c).legend);                                                                           \
        EXPECT_EQ(LegendFontSize(areas.legend), (c).legendFont);                                                       \
        EXPECT_EQ(LabelFontSize(areas.pie), (c).labelFont);                                                            \
        EXPECT_EQ(TitleFontSize(areas.title), (c).titleFont);                                                          \
        EXPECT_EQ(TitleAnchor(areas.title), (c).titleAnchor);                                                          \
    } while (0)

// Names c many times, so pass it a plain variable. With EXPECT instead of ASSERT, one run shows
// all the values of a case that differ.
#define EXPECT_WEDGE_MATCHES(c)                                                                                        \
    do {                                                                                                               \
        WedgeGeometry g = ComputeWedge((c).pie, (c).startAngle, (c).endAngle, (c).percent);                            \
        EXPECT_EQ(g.ellipse, (c).ellipse);                                                                             \
        EXPECT_EQ(g.centre, (c).centre);                                                                               \
        EXPECT_EQ(g.radiusX, (c).radiusX);                                                                             \
        EXPECT_EQ(g.radiusY, (c).radiusY);                                                                             \
        EXPECT_EQ(g.endPoint, (c).endPoint);                                                                           \
        EXPECT_EQ(g.startPoint, (c).startPoint);                                                                       \
        EXPECT_EQ(g.drawn, (c).drawn);                                                                                 \
        EXPECT_EQ(g.labelRadiusX, (c).labelRadiusX);                                                                   \
        EXPECT_EQ(g.labelRadiusY, (c).labelRadiusY);                                                                   \
        EXPECT_EQ(g.labelAnchor, (c).labelAnchor);                                                                     \
        EXPECT_EQ(g.labelHorizontal, (c).horizontal);                                                                  \
        EXPECT_EQ(g.labelVertical, (c).vertical);                                                                      \
    } while (0)

// The do and while (0) make the expansion a single statement and keep the variable line local to
// it.
#define EXPECT_LEGEND_LINE_MATCHES(c)                                                                                  \
    do {                                                                                                               \
        LegendLineGeometry line = ComputeLegendLine((c).legend, (c).offset, (c).textHeight);                           \
        EXPECT_EQ(line.square, (c).square);                                                                            \
        EXPECT_EQ(line.text, (c).text);                                                                                \
        EXPECT_EQ(line.nextOffset, (c).nextOffset);                                                                    \
    } while (0)

// MulDiv with the platform's rounding: exact products, halves away from zero.
struct MulDivCase {
    int32_t n;
    int32_t m;
    int32_t d;
    // -1 stands for a zero divisor or a result that does not fit, yet it is also an ordinary
    // result, as of -1 * 1 / 2, so the value alone does not tell them apart.
    int32_t expected;
};

// clang-format off
inline const MulDivCase kMulDivCases[] = {
    {1, 1, 2, 1},     {-1, 1, 2, -1},  {1, -1, 2, -1}, {1, 1, -2, -1},  {-1, -1, 2, 1},  {-1, 1, -2, 1},
    {3, 1, 2, 2},     {-3, 1, 2, -2},  {5, 1, 3, 2},   {4, 1, 3, 1},    {-4, 1, 3, -1},  {-5, 1, 3, -2},
    {300, 1, 6, 50},  {470, 1, 6, 78}, {-10, 1, 20, -1}, {-10, 1, 6, -2}, {58, 130, 100, 75}, {0, 5, 7, 0},
    {7, 3, 0, -1},    {0, 0, 0, -1},
    {2147483647, 2, 2, 2147483647},  // the product needs 33 bits, the result fits
    {2147483647, 2, 1, -1},          // the result does not fit
    {65536, 32768, 1, -1},           // 2^31
    {-2147483647, 1, 1, -2147483647},
    {-2147483647, 3, 3, -2147483647},
    {1000000, 1000000, 1000000, 1000000},
    {46341, 46341, 1, -1},
    {46340, 46341, 1, 2147441940},
};
// clang-format on

// Whole quarter turns give the radial points exactly on the axes: a cosine or
// sine of 1 or 0 computed a hair off must not move a point by a pixel.
inline void ExpectCardinalPoints(const Box& pie) {
    // The fifth step, 360 degrees, has to land where 0 does.
    for (int32_t quarter = 0; quarter <= 4; ++quarter) {
        int32_t angle = 90 * quarter;
        // Start and end share one angle, so that both points can be held to the same expected
        // value.
        WedgeGeometry g = ComputeWedge(pie, angle, angle, 1);
        const int32_t dx[] = {1, 0, -1, 0, 1};
        const int32_t dy[] = {0, 1, 0, -1, 0};
        // Built from the computed centre and radii, so it works for a pie that is in no table. An
        // offset of 57.9999 cut to 57 would show up here against a radius of 58.
        Point expected = {g.centre.x + dx[quarter] * g.radiusX, g.centre.y + dy[quarter] * g.radiusY};
        EXPECT_EQ(g.endPoint, expected) << angle << " degrees";
        EXPECT_EQ(g.startPoint, expected) << angle << " degrees";
    }
}

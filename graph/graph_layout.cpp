/*
 * Turns a client size, slice angles and a text height into the pixel positions and font sizes of a
 * pie chart. ComputeAreas comes first; its boxes feed the font sizes, the title anchor,
 * ComputeWedge and ComputeLegendLine. Areas and radii are scaled by MulDivNearest, which rounds to
 * nearest, while halves and radial points truncate toward zero, so exchanging the two can move
 * things by a pixel. No state is kept here: the caller carries the legend offset from line to
 * line.
 */
#include "graph/graph_layout.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t Half(int32_t n) { return n / 2; } // truncated toward zero

int32_t Clamp(int32_t n, int32_t low, int32_t high) { return n < low ? low : (n > high ? high : n); }

// offset + trunc(radius x cos or sin), the product in double precision.
int32_t Along(int32_t origin, int32_t radius, double factor) {
    return origin + static_cast<int32_t>(std::trunc(radius * factor));
}

} // namespace

int32_t MulDivNearest(int32_t n, int32_t m, int32_t d) {
    if (d == 0) return -1;
    int64_t product = static_cast<int64_t>(n) * m;
    bool negative = (product < 0) != (d < 0);
    // The division is done on unsigned magnitudes so that both signs round alike; the sign is put
    // back at the end.
    uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
    uint64_t divisor = d < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
    uint64_t quotient = magnitude / divisor;
    uint64_t remainder = magnitude % divisor;
    // The same test as 2 x remainder >= divisor. For 5 x 1 / 2 the quotient is 2 and the remainder
    // 1, and 1 >= 2 - 1 makes it 3; -5 gives -3.
    if (remainder >= divisor - remainder) ++quotient; // halves away from zero
    // One bound for both signs, so an exact -2147483648 also comes back as -1.
    if (quotient > 0x7FFFFFFFu) return -1;
    int32_t result = static_cast<int32_t>(quotient);
    return negative ? -result : result;
}

GraphAreas ComputeAreas(int32_t width, int32_t height) {
    // Fractions are taken of the size less both margins, then shifted by 5. A client area of 410 x
    // 310 gives w 400 and h 300: the title ends at y 55, the pie runs from 25,80 to 205,290 and
    // the legend from 245,80 to 401,302.
    int32_t w = width - 10;
    int32_t h = height - 10;
    GraphAreas areas;
    areas.title = {5, 5, width - 5, MulDivNearest(h, 1, 6) + 5};
    areas.pie = {MulDivNearest(w, 1, 20) + 5, MulDivNearest(h, 1, 4) + 5, MulDivNearest(w, 1, 2) + 5,
                 MulDivNearest(h, 19, 20) + 5};
    areas.legend = {MulDivNearest(w, 6, 10) + 5, MulDivNearest(h, 1, 4) + 5, MulDivNearest(w, 99, 100) + 5,
                    MulDivNearest(h, 99, 100) + 5};
    return areas;
}

int32_t TitleFontSize(const Box& title) {
    // From the bottom coordinate, margin included, as the window always has.
    int32_t size = MulDivNearest(title.bottom, 2, 3);
    return size > 50 ? 50 : size;
}

int32_t LabelFontSize(const Box& pie) { return Clamp(MulDivNearest(pie.bottom - pie.top, 1, 15), 1, 16); }

// This division truncates, unlike the label's: a legend 222 high gives 444 / 36 = 12.
int32_t LegendFontSize(const Box& legend) { return Clamp(2 * (legend.bottom - legend.top) / 36, 1, 20); }

Point TitleAnchor(const Box& title) { return {title.left + Half(title.right - title.left), title.top}; }

WedgeGeometry ComputeWedge(const Box& pie, int32_t startAngle, int32_t endAngle, int32_t percent) {
    double a0 = startAngle * kPi / 180.0;
    double a1 = endAngle * kPi / 180.0;
    double am = (a0 + a1) * 0.5;

    WedgeGeometry g;
    int32_t dx = MulDivNearest(pie.right - pie.left, 1, 10);
    int32_t dy = MulDivNearest(pie.bottom - pie.top, 1, 10);
    g.ellipse = {pie.left + dx, pie.top + dy, pie.right - dx, pie.bottom - dy};
    int32_t hw = Half(g.ellipse.right - g.ellipse.left);
    int32_t hh = Half(g.ellipse.bottom - g.ellipse.top);
    g.centre = {g.ellipse.left + hw, g.ellipse.top + hh};

    // The platform's pie takes radial points only as directions from the centre, so they need not
    // lie on the ellipse. The label radius, 130% of this one, is about 104% of the half box and
    // puts the anchor just outside the rim.
    g.radiusX = MulDivNearest(hw, 8, 10);
    g.radiusY = MulDivNearest(hh, 8, 10);
    g.endPoint = {Along(g.centre.x, g.radiusX, std::cos(a1)), Along(g.centre.y, g.radiusY, std::sin(a1))};
    g.startPoint = {Along(g.centre.x, g.radiusX, std::cos(a0)), Along(g.centre.y, g.radiusY, std::sin(a0))};
    // Equal rays would make the platform draw the whole ellipse: right for a
    // slice that is the whole pie, wrong for an empty one.
    g.drawn = !(g.startPoint.x == g.endPoint.x && g.startPoint.y == g.endPoint.y && percent <= 0);

    g.labelRadiusX = MulDivNearest(g.radiusX, 130, 100);
    g.labelRadiusY = MulDivNearest(g.radiusY, 130, 100);
    g.labelAnchor = {Along(g.centre.x, g.labelRadiusX, std::cos(am)), Along(g.centre.y, g.labelRadiusY, std::sin(am))};
    // The label grows away from the pie. A slice from 0 to 90 degrees has its middle at 45, right
    // of and below the centre, so its text starts at the anchor and hangs from it.
    g.labelHorizontal = g.labelAnchor.x > g.centre.x ? LabelHorizontal::Left : LabelHorizontal::Right;
    g.labelVertical = g.labelAnchor.y > g.centre.y ? LabelVertical::Top : LabelVertical::Baseline;
    return g;
}

LegendLineGeometry ComputeLegendLine(const Box& legend, int32_t offset, int32_t textHeight) {
    LegendLineGeometry line;
    int32_t top = legend.top + offset;
    line.square = {legend.left, top, legend.left + textHeight, top + textHeight};
    int32_t step = MulDivNearest(textHeight, 3, 2);
    line.text = {legend.left + step, top};
    line.nextOffset = offset + step;
    return line;
}

#pragma once
#include <cstdint>

// The arithmetic of the graph window's paint, free of any drawing: where the
// areas, the wedge, its label and each legend line go, and how big the three
// fonts are. The window draws with exactly these numbers.

// round(n x m / d) from the exact 64-bit product, exact halves away from zero,
// as the platform's MulDiv rounds; -1 when d is 0 or the result does not fit
// in 32 bits.
int32_t MulDivNearest(int32_t n, int32_t m, int32_t d);

// A rectangle in client pixels: left and top inclusive, right and bottom
// exclusive.
struct Box {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct GraphAreas {
    Box title;
    Box pie;
    Box legend;
};

// The three areas of a client area of `width` x `height` (5-pixel margins;
// a client area under 10 pixels gives negative spans, kept as they come).
GraphAreas ComputeAreas(int32_t width, int32_t height);

// Font sizes. The title and label sizes are character heights (the font is
// asked for with -size), the legend size is a cell height (asked for with +size).
int32_t TitleFontSize(const Box& title);   // from title.bottom, at most 50
int32_t LabelFontSize(const Box& pie);     // from the pie's height, 1 to 16
int32_t LegendFontSize(const Box& legend); // from the legend's height, 1 to 20

struct Point {
    int32_t x;
    int32_t y;
};

// The title's anchor: horizontally centred on the area, its top at the area's top.
Point TitleAnchor(const Box& title);

enum class LabelHorizontal { Left, Right }; // the text starts / ends at the anchor
enum class LabelVertical { Top, Baseline }; // its top / its baseline is at the anchor

// Everything the wedge of one slice needs, in a pie area.
struct WedgeGeometry {
    Box ellipse; // the box the ellipse is inscribed in
    Point centre;
    int32_t radiusX; // radial points' radii (80% of the half box)
    int32_t radiusY;
    Point startPoint;     // on the ray of the start angle
    Point endPoint;       // on the ray of the end angle
    bool drawn;           // false: neither wedge nor label (an empty slice)
    int32_t labelRadiusX; // 130% of the radial radii
    int32_t labelRadiusY;
    Point labelAnchor; // on the ray of the mid angle
    LabelHorizontal labelHorizontal;
    LabelVertical labelVertical;
};

// Angles in whole degrees, counted from 3 o'clock; screen y grows downward,
// so increasing angles run clockwise on the screen. The sector to draw is
// the platform's counterclockwise pie from endPoint's ray to startPoint's ray.
WedgeGeometry ComputeWedge(const Box& pie, int32_t startAngle, int32_t endAngle, int32_t percent);

// One legend line at `offset` below the legend area's top, for a name whose
// text is `textHeight` pixels high.
struct LegendLineGeometry {
    Box square;         // colour square, textHeight on each side
    Point text;         // the name's top-left corner
    int32_t nextOffset; // where the following line starts
};

LegendLineGeometry ComputeLegendLine(const Box& legend, int32_t offset, int32_t textHeight);

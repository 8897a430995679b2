#pragma once
#include <cstdint>

#include "engine/text_string.h"

// Slots of a chart: at most ten chosen rows and one "Others".
constexpr int32_t MAX_SLICES = 11;
// Names and titles: any path of 259 characters in UTF-8 and the terminator.
constexpr int32_t PIE_TEXT_SIZE = PATH_TEXT_SIZE;

// The fill colour of slice `index` as 0x00BBGGRR: ten colours that stand
// apart from each other, from grey and from the light ground and the black
// outline; from the eleventh on, the grey of "Others".
uint32_t SliceColour(int32_t index);
// The rest of the rows, "Others": grey, unlike every row's colour.
constexpr uint32_t OTHERS_COLOUR = 0x00A0A0A0;
// A slice under this share in per cent has no label on the pie (the legend
// names it still): the labels of thin wedges would run into each other.
constexpr int32_t LABELLED_PERCENT = 3;

// round(n x m / d) from the exact product, exact halves upward: the unsigned
// counterpart of the platform's MulDiv, exact for every 64-bit n and d (the
// product is formed in 96 bits by hand; this compiler has no wider integer on
// i686). -1 when d is 0 or when the result exceeds INT32_MAX, which happens
// only when n > d, i.e. a chart total that wrapped past 2^64.
int32_t Scale(uint64_t n, uint32_t m, uint64_t d);

// One wedge of the pie and its legend line. The name and value are copies.
class PieSlice {
public:
    // Copies `name` (cut to PIE_TEXT_SIZE, whole characters); angles and percent 0.
    PieSlice(const char* name, uint64_t value, uint32_t colour);

    // Places the slice after `runningSum` (advanced by the value, modulo
    // 2^64) in a chart of `total`: angles in whole degrees from 0 to 360 and
    // the truncated per cent; -1, -1 and 0 when the total is 0.
    void ComputeAngles(uint64_t& runningSum, uint64_t total);

    // Whether the pie shows its per cent beside the wedge.
    bool Labelled() const { return percent >= LABELLED_PERCENT; }

    int32_t startAngle = 0;
    int32_t endAngle = 0;
    int32_t percent = 0;
    char name[PIE_TEXT_SIZE];
    uint64_t value = 0;
    uint32_t colour = 0;
};

// The model behind one graph window: a title and up to eleven slices in
// insertion order. Owns its slices. Used from one thread only.
class PieChart {
public:
    PieChart(); // title "Plinkard", no slices
    ~PieChart();
    PieChart(const PieChart&) = delete;
    PieChart& operator=(const PieChart&) = delete;

    // Appends a slice and recomputes them all. A twelfth and later slice is
    // ignored, and so is a slice for which no memory can be had: the chart
    // stays exactly as it was.
    void AddSlice(const char* name, uint64_t value);
    // The same for the rest of the rows: "Others", in grey.
    void AddOthers(uint64_t value);
    void SetTitle(const char* text); // cut as names are
    void ComputeSlices();

    char title[PIE_TEXT_SIZE];
    PieSlice* slices[MAX_SLICES] = {};
    int32_t sliceCount = 0;
    uint64_t total = 0; // sum of all values, modulo 2^64

private:
    void AddColouredSlice(const char* name, uint64_t value, uint32_t colour);
};

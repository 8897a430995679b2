#include "graph/pie_chart.h"

#include <cstring>
#include <new>

#include "engine/shared_texts.h"

namespace {

void CopyText(char* destination, const char* source) { CopyBoundedText(destination, source, PIE_TEXT_SIZE); }

// A 128-bit unsigned number as two halves.
struct Wide {
    uint64_t high;
    uint64_t low;
};

Wide Multiply(uint64_t n, uint32_t m) {
    uint64_t lowPart = (n & 0xFFFFFFFFu) * m; // < 2^64
    uint64_t highPart = (n >> 32) * m;        // < 2^64, weighs 2^32
    Wide product;
    product.low = lowPart + (highPart << 32);
    product.high = (highPart >> 32) + (product.low < lowPart ? 1 : 0);
    return product;
}

// Long division, one bit at a time; d is not 0.
Wide Divide(Wide n, uint64_t d, uint64_t& remainder) {
    Wide quotient = {0, 0};
    uint64_t rest = 0;
    for (int bit = 127; bit >= 0; --bit) {
        uint64_t next = bit >= 64 ? (n.high >> (bit - 64)) & 1 : (n.low >> bit) & 1;
        // rest < d before the shift, so 2 x rest + 1 < 2d: one subtraction
        // brings it back below d even when the shift carries out of 64 bits.
        bool carry = (rest >> 63) != 0;
        rest = (rest << 1) | next;
        if (carry || rest >= d) {
            rest -= d;
            if (bit >= 64) {
                quotient.high |= uint64_t{1} << (bit - 64);
            } else {
                quotient.low |= uint64_t{1} << bit;
            }
        }
    }
    remainder = rest;
    return quotient;
}

} // namespace

uint32_t SliceColour(int32_t index) {
    // As 0xRRGGBB, for reading; neighbours differ in hue.
    static const uint32_t kColours[10] = {0x3A6FC4, 0xE8892B, 0x3E9E4A, 0xD23C3C, 0x8A5CB8,
                                          0x8C5A3C, 0xD94FB0, 0xB2B22A, 0x2BB0C0, 0x2C3A7A};
    if (index < 0 || index >= 10) return OTHERS_COLOUR;
    const uint32_t rgb = kColours[index];
    return (rgb >> 16) | (rgb & 0x00FF00) | ((rgb & 0xFF) << 16);
}

int32_t Scale(uint64_t n, uint32_t m, uint64_t d) {
    if (d == 0) return -1;
    uint64_t remainder = 0;
    Wide quotient = Divide(Multiply(n, m), d, remainder);
    // Halves upward: the remainder reaches half of d (compared without
    // doubling it, which could overflow).
    if (remainder >= d - remainder) {
        if (++quotient.low == 0) ++quotient.high;
    }
    if (quotient.high != 0 || quotient.low > 0x7FFFFFFFu) return -1;
    return static_cast<int32_t>(quotient.low);
}

PieSlice::PieSlice(const char* sliceName, uint64_t sliceValue, uint32_t sliceColour)
    : value(sliceValue), colour(sliceColour) {
    CopyText(name, sliceName);
}

void PieSlice::ComputeAngles(uint64_t& runningSum, uint64_t total) {
    startAngle = Scale(runningSum, 360, total);
    runningSum += value;
    endAngle = Scale(runningSum, 360, total);
    if (total == 0) {
        startAngle = -1;
        endAngle = -1;
        percent = 0;
        return;
    }
    // The quotient first, then the per cent: 29 of 100 gives 28.
    double share = static_cast<double>(value) / static_cast<double>(total) * 100.0;
    // Only a total that wrapped past 2^64 can put a value above it; keep the
    // conversion defined then.
    percent = share < 2147483647.0 ? static_cast<int32_t>(share) : 2147483647;
}

PieChart::PieChart() { CopyText(title, PROGRAM_NAME); }

PieChart::~PieChart() {
    for (int32_t i = 0; i < sliceCount; ++i) delete slices[i];
}

void PieChart::AddSlice(const char* name, uint64_t value) { AddColouredSlice(name, value, SliceColour(sliceCount)); }

void PieChart::AddOthers(uint64_t value) { AddColouredSlice("Others", value, OTHERS_COLOUR); }

void PieChart::AddColouredSlice(const char* name, uint64_t value, uint32_t colour) {
    if (sliceCount >= MAX_SLICES) return;
    int32_t i = sliceCount;
    PieSlice* slice = new (std::nothrow) PieSlice(name, value, colour);
    if (slice == nullptr) return;
    slices[i] = slice;
    sliceCount = i + 1;
    total += value;
    ComputeSlices();
}

void PieChart::SetTitle(const char* text) { CopyText(title, text); }

void PieChart::ComputeSlices() {
    uint64_t runningSum = 0;
    for (int32_t i = 0; i < sliceCount; ++i) slices[i]->ComputeAngles(runningSum, total);
}

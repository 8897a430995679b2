#include "results/format.h"

std::string FormatGrouped(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        grouped += digits[i];
        const size_t position = digits.size() - 1 - i; // 0 for the units digit
        if (position != 0 && position % 3 == 0) grouped += ',';
    }
    return grouped;
}

std::string FormatKilobytes(uint64_t bytes) {
    // Shift and remainder: rounding up never overflows, even at the top of the range.
    const uint64_t kilobytes = (bytes >> 10) + ((bytes & 1023) != 0 ? 1 : 0);
    return FormatGrouped(kilobytes) + " Kb";
}

double ShareRatio(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0) return 0.0;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::string FormatShare(uint64_t numerator, uint64_t denominator) {
    uint64_t percent = 0;
    if (denominator != 0) {
        // Quotient first, then the product, both rounded to double, then
        // truncated: 29 of 100 shows 28, as it always has.
        const double product = ShareRatio(numerator, denominator) * 100.0;
        // Beyond 2^64 the conversion would be undefined; such a share can
        // only come from a capacity smaller than the files on it.
        percent = product >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(product);
    }
    std::string text = std::to_string(percent);
    if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
    return text + " %";
}

std::string FormatElapsed(uint32_t seconds) {
    return std::to_string(seconds / 60) + " m, " + std::to_string(seconds % 60) + " s";
}

std::string FormatFolderCounter(uint32_t folders) { return FormatGrouped(folders) + " directories"; }

std::string FormatFileCounter(uint32_t files) { return FormatGrouped(files) + " files"; }

std::string FormatSearchedCounter(uint32_t folders) { return std::to_string(folders) + " directories searched"; }

TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint32_t seconds) {
    TotalsTexts totals;
    totals.texts[0] = FormatFolderCounter(folders);
    totals.texts[1] = FormatFileCounter(files);
    totals.texts[2] = FormatKilobytes(bytes);
    totals.texts[3] = FormatKilobytes(bytesOnDisk) + " on disk";
    totals.texts[4] = FormatElapsed(seconds);
    return totals;
}

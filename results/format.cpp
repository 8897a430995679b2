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

std::string FormatAutomaticSize(uint64_t bytes) {
    if (bytes < 1024) return CountText(bytes, "byte", "bytes");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // The unit whose whole number is below 1,000: shift by ten bits a unit.
    unsigned shift = 10;
    while (shift < 60 && (bytes >> shift) >= 1000) shift += 10;
    const uint64_t whole = bytes >> shift;
    const unsigned decimals = whole < 10 ? 2 : (whole < 100 ? 1 : 0);
    std::string text = std::to_string(whole);
    if (decimals > 0) {
        // The fraction digit by digit: the remainder stays below 2^60, so
        // ten times it never overflows, and each digit is cut, not rounded.
        uint64_t rest = bytes & ((uint64_t{1} << shift) - 1);
        text += '.';
        for (unsigned d = 0; d < decimals; ++d) {
            rest *= 10;
            text += static_cast<char>('0' + (rest >> shift));
            rest &= (uint64_t{1} << shift) - 1;
        }
    }
    text += ' ';
    text += units[shift / 10 - 1];
    return text;
}

std::string FormatSize(uint64_t bytes, SizeUnits units) {
    return units == SizeUnits::Kilobytes ? FormatKilobytes(bytes) : FormatAutomaticSize(bytes);
}

double ShareRatio(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0) return 0.0;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::string FormatShare(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0 || numerator == 0) return "0 %";
    // Quotient first, then the product, both rounded to double, then
    // truncated, so that a share never reads more than it is.
    const double percent = ShareRatio(numerator, denominator) * 100.0;
    if (percent < 10.0) {
        const uint64_t tenths = static_cast<uint64_t>(percent * 10.0);
        if (tenths == 0) return "<0.1 %";
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
    }
    // Beyond 2^64 the conversion would be undefined; such a share can only
    // come from a capacity smaller than the files on it.
    const uint64_t whole = percent >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(percent);
    return std::to_string(whole) + " %";
}

std::string FormatElapsed(uint64_t milliseconds) {
    if (milliseconds < 10000) {
        const uint64_t tenths = milliseconds / 100;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    }
    if (milliseconds < 60000) return std::to_string(milliseconds / 1000) + " s";
    const uint64_t seconds = milliseconds / 1000;
    const uint64_t rest = seconds % 60;
    return std::to_string(seconds / 60) + " m " + (rest < 10 ? "0" : "") + std::to_string(rest) + " s";
}

std::string CountText(uint64_t count, const char* one, const char* many) {
    return FormatGrouped(count) + " " + (count == 1 ? one : many);
}

std::string FormatFolderCounter(uint32_t folders) { return CountText(folders, "directory", "directories"); }

std::string FormatFileCounter(uint32_t files) { return CountText(files, "file", "files"); }

std::string FormatSearchedCounter(uint32_t folders) {
    return CountText(folders, "directory", "directories") + " searched";
}

TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint64_t milliseconds,
                         SizeUnits units) {
    TotalsTexts totals;
    totals.texts[0] = FormatFolderCounter(folders);
    totals.texts[1] = FormatFileCounter(files);
    totals.texts[2] = FormatSize(bytes, units);
    totals.texts[3] = FormatSize(bytesOnDisk, units) + " on disk";
    totals.texts[4] = FormatElapsed(milliseconds);
    return totals;
}

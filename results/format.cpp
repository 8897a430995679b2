#include "results/format.h"

#include <cstring>

namespace {

// Plain decimal digits of `value` into `out` (at least 21 bytes); the length.
size_t Decimal(char* out, uint64_t value) {
    char reversed[20];
    size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    out[count] = '\0';
    return count;
}

void Join(char* buffer, const char* first, const char* second) {
    size_t length = std::strlen(first);
    std::memmove(buffer, first, length);
    std::strcpy(buffer + length, second);
}

void CopyText(char* buffer, const std::string& text) { std::memcpy(buffer, text.c_str(), text.size() + 1); }

} // namespace

void FormatGrouped(char* buffer, uint64_t value) {
    char digits[21];
    size_t count = Decimal(digits, value);
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        buffer[out++] = digits[i];
        size_t position = count - 1 - i; // 0 for the units digit
        if (position != 0 && position % 3 == 0) buffer[out++] = ',';
    }
    buffer[out] = '\0';
}

void FormatKilobytes(char* buffer, uint64_t bytes) {
    // Shift and remainder: rounding up never overflows, even at the top of the range.
    uint64_t kilobytes = (bytes >> 10) + ((bytes & 1023) != 0 ? 1 : 0);
    char grouped[27];
    FormatGrouped(grouped, kilobytes);
    Join(buffer, grouped, " Kb");
}

void FormatAutomaticSize(char* buffer, uint64_t bytes) {
    if (bytes < 1024) {
        CopyText(buffer, CountText(bytes, "byte", "bytes"));
        return;
    }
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
    CopyText(buffer, text);
}

void FormatSize(char* buffer, uint64_t bytes, SizeUnits units) {
    if (units == SizeUnits::Kilobytes) FormatKilobytes(buffer, bytes);
    else FormatAutomaticSize(buffer, bytes);
}

double ShareRatio(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0) return 0.0;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void FormatShare(char* buffer, uint64_t numerator, uint64_t denominator) {
    if (denominator == 0 || numerator == 0) {
        std::strcpy(buffer, "0 %");
        return;
    }
    // Quotient first, then the product, both rounded to double, then
    // truncated, so that a share never reads more than it is.
    const double percent = ShareRatio(numerator, denominator) * 100.0;
    if (percent < 10.0) {
        const uint64_t tenths = static_cast<uint64_t>(percent * 10.0);
        if (tenths == 0) {
            std::strcpy(buffer, "<0.1 %");
            return;
        }
        const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " %";
        CopyText(buffer, text);
        return;
    }
    // Beyond 2^64 the conversion would be undefined; such a share can only
    // come from a capacity smaller than the files on it.
    const uint64_t whole = percent >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(percent);
    char digits[21];
    Decimal(digits, whole);
    Join(buffer, digits, " %");
}

void FormatElapsed(char* buffer, uint64_t milliseconds) {
    std::string text;
    if (milliseconds < 10000) {
        const uint64_t tenths = milliseconds / 100;
        text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    } else if (milliseconds < 60000) {
        text = std::to_string(milliseconds / 1000) + " s";
    } else {
        const uint64_t seconds = milliseconds / 1000;
        const uint64_t rest = seconds % 60;
        text = std::to_string(seconds / 60) + " m " + (rest < 10 ? "0" : "") + std::to_string(rest) + " s";
    }
    CopyText(buffer, text);
}

std::string CountText(uint64_t count, const char* one, const char* many) {
    char grouped[27];
    FormatGrouped(grouped, count);
    return std::string(grouped) + " " + (count == 1 ? one : many);
}

void FormatFolderCounter(char* buffer, uint32_t folders) {
    CopyText(buffer, CountText(folders, "directory", "directories"));
}

void FormatFileCounter(char* buffer, uint32_t files) { CopyText(buffer, CountText(files, "file", "files")); }

void FormatSearchedCounter(char* buffer, uint32_t folders) {
    CopyText(buffer, CountText(folders, "directory", "directories") + " searched");
}

void FormatFoundCounter(char* buffer, uint32_t folders) {
    CopyText(buffer, CountText(folders, "directory", "directories") + " found");
}

TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint64_t milliseconds,
                         SizeUnits units) {
    TotalsTexts totals;
    char text[40];
    FormatFolderCounter(text, folders);
    totals.texts[0] = text;
    FormatFileCounter(text, files);
    totals.texts[1] = text;
    FormatSize(text, bytes, units);
    totals.texts[2] = text;
    FormatSize(text, bytesOnDisk, units);
    totals.texts[3] = std::string(text) + " on disk";
    FormatElapsed(text, milliseconds);
    totals.texts[4] = text;
    return totals;
}

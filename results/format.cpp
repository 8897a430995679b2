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

double ShareRatio(uint64_t numerator, uint64_t denominator) {
    if (denominator == 0) return 0.0;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void FormatShare(char* buffer, uint64_t numerator, uint64_t denominator) {
    uint64_t percent = 0;
    if (denominator != 0) {
        // Quotient first, then the product, both rounded to double, then
        // truncated: 29 of 100 shows 28, as it always has.
        double product = ShareRatio(numerator, denominator) * 100.0;
        // Beyond 2^64 the conversion would be undefined; such a share can
        // only come from a capacity smaller than the files on it.
        percent = product >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(product);
    }
    char digits[21];
    size_t count = Decimal(digits, percent);
    size_t out = 0;
    for (size_t pad = count; pad < 3; ++pad) buffer[out++] = ' ';
    std::memcpy(buffer + out, digits, count);
    std::strcpy(buffer + out + count, " %");
}

void FormatElapsed(char* buffer, uint32_t seconds) {
    char minutes[21];
    char rest[21];
    Decimal(minutes, seconds / 60);
    Decimal(rest, seconds % 60);
    Join(buffer, minutes, " m, ");
    Join(buffer + std::strlen(buffer), rest, " s");
}

void FormatFolderCounter(char* buffer, uint32_t folders) {
    char grouped[27];
    FormatGrouped(grouped, folders);
    Join(buffer, grouped, " directories");
}

void FormatFileCounter(char* buffer, uint32_t files) {
    char grouped[27];
    FormatGrouped(grouped, files);
    Join(buffer, grouped, " files");
}

void FormatSearchedCounter(char* buffer, uint32_t folders) {
    char digits[21];
    Decimal(digits, folders);
    Join(buffer, digits, " directories searched");
}

TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint32_t seconds) {
    TotalsTexts totals;
    char text[40];
    FormatFolderCounter(text, folders);
    totals.texts[0] = text;
    FormatFileCounter(text, files);
    totals.texts[1] = text;
    FormatKilobytes(text, bytes);
    totals.texts[2] = text;
    FormatKilobytes(text, bytesOnDisk);
    totals.texts[3] = std::string(text) + " on disk";
    FormatElapsed(text, seconds);
    totals.texts[4] = text;
    return totals;
}

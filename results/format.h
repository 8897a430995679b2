#pragma once
#include <cstdint>
#include <string>

// The texts of every number the program shows. No locale: "," every three
// digits; sizes in units of 1,024 with three significant digits, or in
// kilobytes rounded up when asked; shares truncated, never rounded up.

// How sizes read: "15.9 GB" by default, or "16,660,061 Kb" (View > Sizes in
// Kb, the report's --units kb).
enum class SizeUnits { Automatic, Kilobytes };

// Grouped decimal digits: 1234567 gives "1,234,567".
std::string FormatGrouped(uint64_t value);
// Kilobytes rounded up and " Kb": 1025 gives "2 Kb".
std::string FormatKilobytes(uint64_t bytes);
// Below 1,024 the bytes ("1 byte", "1,023 bytes"), else the largest unit of
// 1,024 that keeps the number below 1,000, cut (never rounded) to three
// significant digits: "1.00 KB", "12.0 KB", "459 MB", "15.9 GB"; a number of
// 1,000 to 1,023 of one unit reads as the next ("0.97 MB").
std::string FormatAutomaticSize(uint64_t bytes);
// One of the two above.
std::string FormatSize(uint64_t bytes, SizeUnits units);
// The share numerator / denominator in per cent, truncated: one decimal below
// 10 % ("4.2 %", "0.3 %", "<0.1 %" for anything smaller but not nothing),
// whole above ("10 %", "100 %"); "0 %" for nothing and when the denominator
// is 0.
std::string FormatShare(uint64_t numerator, uint64_t denominator);
// The share as a ratio; 0.0 when the denominator is 0.
double ShareRatio(uint64_t numerator, uint64_t denominator);
// The time a survey took: tenths below ten seconds ("0.8 s"), whole seconds
// below a minute ("12 s"), then minutes and two-digit seconds ("3 m 05 s").
std::string FormatElapsed(uint64_t milliseconds);
// The grouped count and the noun, singular for one: "1 file", "2,107 files".
std::string CountText(uint64_t count, const char* one, const char* many);
// "1 directory" / "5,101 directories", "1 file" / "56,789 files".
std::string FormatFolderCounter(uint32_t folders);
std::string FormatFileCounter(uint32_t files);
// The progress counter's "5,101 directories searched".
std::string FormatSearchedCounter(uint32_t folders);

// The status bar's five texts of a survey or of a part of one: folders,
// files, size, size on disk ("2,048 Kb on disk") and time taken.
constexpr int kTotalsTexts = 5;
struct TotalsTexts {
    std::string texts[kTotalsTexts];
};
TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint64_t milliseconds,
                         SizeUnits units = SizeUnits::Automatic);

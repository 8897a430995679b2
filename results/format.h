#pragma once
#include <cstdint>
#include <string>

// The texts of every number the program shows. No locale: "," every three
// digits, sizes in kilobytes rounded up, whole per cent truncated.

// Grouped decimal digits: 1234567 gives "1,234,567".
std::string FormatGrouped(uint64_t value);
// Kilobytes rounded up and " Kb": 1025 gives "2 Kb".
std::string FormatKilobytes(uint64_t bytes);
// The share numerator / denominator as "%3lu %%" ("  7 %", "100 %");
// "  0 %" when the denominator is 0.
std::string FormatShare(uint64_t numerator, uint64_t denominator);
// The share as a ratio; 0.0 when the denominator is 0.
double ShareRatio(uint64_t numerator, uint64_t denominator);
// "2 m, 5 s".
std::string FormatElapsed(uint32_t seconds);
// " directories" / " files" after the grouped count.
std::string FormatFolderCounter(uint32_t folders);
std::string FormatFileCounter(uint32_t files);
// The progress counter's "%lu directories searched".
std::string FormatSearchedCounter(uint32_t folders);

// The status bar's five texts of a survey or of a part of one: folders,
// files, size, size on disk ("2,048 Kb on disk") and time taken.
constexpr int kTotalsTexts = 5;
struct TotalsTexts {
    std::string texts[kTotalsTexts];
};
TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint32_t seconds);

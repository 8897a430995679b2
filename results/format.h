#pragma once
#include <cstdint>
#include <string>

// The texts of every number the program shows. No locale: "," every three
// digits, sizes in kilobytes rounded up, whole per cent truncated.

// Grouped decimal digits: 1234567 gives "1,234,567". Buffer of 27 bytes.
void FormatGrouped(char* buffer, uint64_t value);
// Kilobytes rounded up and " Kb": 1025 gives "2 Kb". Buffer of 32 bytes.
void FormatKilobytes(char* buffer, uint64_t bytes);
// The share numerator / denominator as "%3lu %%" ("  7 %", "100 %");
// "  0 %" when the denominator is 0. Buffer of 32 bytes.
void FormatShare(char* buffer, uint64_t numerator, uint64_t denominator);
// The share as a ratio; 0.0 when the denominator is 0.
double ShareRatio(uint64_t numerator, uint64_t denominator);
// "2 m, 5 s". Buffer of 32 bytes.
void FormatElapsed(char* buffer, uint32_t seconds);
// " directories" / " files" after the grouped count. Buffer of 40 bytes.
void FormatFolderCounter(char* buffer, uint32_t folders);
void FormatFileCounter(char* buffer, uint32_t files);
// The progress counter's "%lu directories searched". Buffer of 40 bytes.
void FormatSearchedCounter(char* buffer, uint32_t folders);

// The status bar's five texts of a survey or of a part of one: folders,
// files, size, size on disk ("2,048 Kb on disk") and time taken.
constexpr int kTotalsTexts = 5;
struct TotalsTexts {
    std::string texts[kTotalsTexts];
};
TotalsTexts FormatTotals(uint32_t folders, uint32_t files, uint64_t bytes, uint64_t bytesOnDisk, uint32_t seconds);

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report/report_options.h"

// The report command's pure half: the texts it prints.
// Nothing here touches the file system or the survey.

// One row: the six cell texts as the results list shows them, and the
// numbers behind them.
struct ReportRow {
    std::string texts[6];
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t average = 0;
    double shareOfTotal = 0.0;
    double shareOfDisk = 0.0;
};

struct Report {
    int view = 1;
    std::string root;
    std::string headers[6];
    std::vector<ReportRow> rows;
    std::string totals[4]; // the status bar's four texts
    uint32_t folders = 0;
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint32_t seconds = 0;
    uint64_t capacity = 0;
    uint32_t repeatedLinks = 0; // names of hard-linked files not counted again
    bool completed = false;
};

// "type", "folder" or "root".
const char* ViewName(int view);

// Everything the format writes to standard output. Table: aligned columns,
// a blank line and the totals. Tsv and csv: one header line and one line per
// row, nothing else. Tsv writes a backslash, tab, line feed or carriage
// return inside a text as \\, \t, \n or \r, and a byte that is part of no
// UTF-8 sequence as \x and two hexadecimal digits, so every field reads back
// to its exact bytes. The table and csv show a text that is not UTF-8 by that
// same rule, and every other text as it is. Csv quotes a text that holds a
// comma, quote or line break. Json: one object with the rows' texts and numbers, the totals and
// whether the walk completed; a text that is not UTF-8 holds U+FFFD for each
// byte of no sequence, and its exact bytes go beside it in hexadecimal
// ("rootBytes" for the root, "nameBytes" in its row for a name).
std::string FormatReport(const Report& report, ReportFormat format);

// The four totals on one line, as the table ends with them, and how many
// names of hard-linked files were not counted again, when any.
std::string TotalsLine(const Report& report);

// The live progress line: the counter text and the pre-count it runs toward.
std::string ProgressLine(const std::string& counterText, uint32_t preCount);

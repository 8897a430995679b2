#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "results/column_titles.h"
#include "results/format.h"

class Survey;
class TallyNode;

// The one model of the rows that leave the program: the list's clipboard
// copy, Save As, the report and a saved document read back all hold these.
// Each row has the seven texts as the list shows them and the numbers behind
// them.
struct ResultRow {
    std::string texts[COLUMN_COUNT]; // name (whole), files, size, average, % Total, % Disk, On Disk
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t average = 0;
    uint64_t bytesOnDisk = 0;
    double shareOfTotal = 0.0; // fractions, 1.0 for all of it
    double shareOfDisk = 0.0;
    std::vector<std::string> extraTexts; // the view's further columns (the Change of a comparison)
    std::vector<int64_t> extraNumbers;   // ... and the numbers behind them, in bytes
};

// One view's rows in the order shown, with the column titles it shows.
struct ResultView {
    int mode = 1; // a ViewMode
    std::string headers[COLUMN_COUNT];
    // Columns shown after the seven, such as a comparison's Change; the writers
    // of text write them, the saved document does not.
    std::vector<std::string> extraHeaders;
    // What the numbers of those columns are called in files: "Change bytes".
    std::vector<std::string> extraNumberHeaders;
    std::vector<ResultRow> rows;
};

// "type", "folder" or "root"; "" for any other value.
const char* ViewName(int mode);

// The row of one tally, its texts by the display rules (results/tally_display.h).
ResultRow RowOf(const TallyNode& node, SizeUnits units = SizeUnits::Automatic);

// The column titles of view `mode`: Type, or Folder in the folder views, then the numbers'.
void SetViewHeaders(ResultView& view);

// The view `mode` of these tallies, in this order, with that view's titles.
ResultView ViewOf(int mode, const std::vector<const TallyNode*>& tallies, SizeUnits units = SizeUnits::Automatic);

// The tallies of view `mode` in the order a fill shows them (the
// collection's order); none for an unknown mode or a survey without that
// collection.
std::vector<const TallyNode*> TalliesOf(const Survey& survey, int mode);

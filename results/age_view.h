#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "results/drill_down.h"

class Survey;
class TallyNode;

// The age of a survey's space, from the periods the walk kept for every type
// and root folder (engine/file_ages.h), as drill-downs whose rows are
// tallies: each row's numbers are those of its part, the whole's those of
// all the rows. Every function gives an empty part for a survey that kept no
// ages.

// A row per period that holds files, newest first ("2026-12", ..., "2025",
// ..., "Unknown date" last), of every file of the survey, or with `type` of
// that type's files (% Total then of the type's total). Kind Ages, mode
// VIEW_BYAGE.
std::unique_ptr<DrillDown> AgesOf(const Survey& survey, const TallyNode* type = nullptr);

// The slot of the period named `name` in the survey's periods; false when
// there is none of that name.
bool PeriodNamed(const Survey& survey, const std::string& name, size_t* slot);

// The types of the files of period `slot`, by name, each row with those
// files only (kind TypesOfPeriod, mode VIEW_BYTYPE); and the root folders
// that hold them, in their order (kind RootFoldersOfPeriod, mode
// VIEW_BYROOTFOLDER).
std::unique_ptr<DrillDown> TypesOfPeriod(const Survey& survey, size_t slot);
std::unique_ptr<DrillDown> RootFoldersOfPeriod(const Survey& survey, size_t slot);

// The types by period: a row per type with files (by name), a column per
// period with files, newest first, each cell the bytes of that type's files
// of that period.
struct AgeCrossTable {
    std::vector<const TallyNode*> types;
    std::vector<std::string> periods;
    std::vector<std::vector<uint64_t>> bytes; // [row][column]
};
AgeCrossTable AgeCrossTableOf(const Survey& survey);

// The cross table as CSV: "Type" and the periods, then a line per type with
// its name and the bytes of each period, plain integers.
std::string AgeCrossCsvText(const AgeCrossTable& table, TextLayout layout = {});

/*
 * Turns the sums per period that a survey keeps for its types and root folders into drill-downs, a
 * table of types by period and that table's CSV text. A period is known by its slot throughout:
 * the index into the survey's AgePeriods and into a group's ages alike. The drill-downs start
 * empty in NewPart and grow through AddRow. The survey is not changed, but drill-downs and table
 * hold pointers into it and must not outlive it.
 */
#include "results/age_view.h"

#include "engine/survey.h"
#include "results/export_text.h"
#include "results/result_rows.h"
#include "results/view_mode.h"

namespace {

// The newest first, "Unknown date" last: slots 1, 2, ..., then 0.
std::vector<size_t> SlotsNewestFirst(const AgePeriods& periods) {
    // With four periods this gives 1, 2, 3, 0. With none it still gives slot 0, so callers check a
    // slot against the size of the sums before they index them.
    std::vector<size_t> slots;
    for (size_t slot = 1; slot < periods.Count(); ++slot) slots.push_back(slot);
    slots.push_back(AgePeriods::kUnknown);
    return slots;
}

std::vector<AgeSums> SurveyAges(const Survey& survey) {
    std::vector<AgeSums> all(survey.Periods().Count());
    // Every file lies in one root folder.
    for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right) {
        const KeptOfGroup* kept = survey.KeptOfRootFolder(*root);
        if (kept == nullptr) continue;
        // Both bounds are needed: the first for a group with fewer ages than the survey has
        // periods, the second so that one with more cannot write past the result.
        for (size_t slot = 0; slot < kept->ages.size() && slot < all.size(); ++slot) {
            all[slot].files += kept->ages[slot].files;
            all[slot].bytes = AddSizes(all[slot].bytes, kept->ages[slot].bytes);
            all[slot].bytesOnDisk = AddSizes(all[slot].bytesOnDisk, kept->ages[slot].bytesOnDisk);
        }
    }
    return all;
}

std::unique_ptr<DrillDown> NewPart(const Survey& survey, DrillDown::Kind kind, int mode, const std::string& name) {
    auto drill = std::make_unique<DrillDown>();
    drill->kind = kind;
    drill->mode = mode;
    drill->folderCount = survey.foldersSearched;
    drill->whole = std::make_unique<TallyNode>(name.c_str(), &survey);
    return drill;
}

// Adds the same sums to the row and to the whole, so rows of 2 and 3 files leave a whole of 5. The
// row points at the whole without owning it; the whole lives on the heap, so that pointer stays
// good when the drill-down's unique_ptr is handed on.
void AddRow(DrillDown& drill, std::unique_ptr<TallyNode> row, const AgeSums& sums) {
    row->Add(sums.files, sums.bytes, sums.bytesOnDisk);
    row->partOf = drill.whole.get();
    drill.whole->Add(sums.files, sums.bytes, sums.bytesOnDisk);
    drill.rows.push_back(std::move(row));
}

// Null covers a group without kept ages, a slot past their end and a period without files, so
// callers skip a row on one test. Otherwise the pointer leads into the kept ages themselves, not
// to a copy.
const AgeSums* SumsOf(const KeptOfGroup* kept, size_t slot) {
    return kept != nullptr && slot < kept->ages.size() && kept->ages[slot].files != 0 ? &kept->ages[slot] : nullptr;
}

} // namespace

std::unique_ptr<DrillDown> AgesOf(const Survey& survey, const TallyNode* type) {
    const AgePeriods& periods = survey.Periods();
    const KeptOfGroup* kept = type != nullptr ? survey.KeptOfType(*type) : nullptr;
    // A type without kept ages gets an empty vector here, not the survey's sums, so the loop below
    // adds no row for it.
    const std::vector<AgeSums> ages = type != nullptr ? (kept != nullptr ? kept->ages : std::vector<AgeSums>())
                                                      : SurveyAges(survey);
    auto drill = NewPart(survey, DrillDown::Kind::Ages, VIEW_BYAGE, type != nullptr ? type->name->Text() : "");
    drill->ofType = type;
    for (size_t slot : SlotsNewestFirst(periods)) {
        if (slot >= ages.size() || ages[slot].files == 0) continue;
        AddRow(*drill, std::make_unique<TallyNode>(periods.Name(slot).c_str(), &survey), ages[slot]);
    }
    // The survey's ages are shares of its total, as its other views are.
    if (type == nullptr)
        for (auto& row : drill->rows) row->partOf = nullptr;
    return drill;
}

// Tries the slots from 0 up and takes the first match. When it returns false, *slot keeps the
// value it had.
bool PeriodNamed(const Survey& survey, const std::string& name, size_t* slot) {
    const AgePeriods& periods = survey.Periods();
    for (size_t s = 0; s < periods.Count(); ++s) {
        if (periods.Name(s) == name) {
            *slot = s;
            return true;
        }
    }
    return false;
}

// A slot beyond the survey's periods gets an empty name instead of being looked up. The numbers
// come from each type's own kept ages through SumsOf, so a type without files in the period has no
// row.
std::unique_ptr<DrillDown> TypesOfPeriod(const Survey& survey, size_t slot) {
    const std::string name = slot < survey.Periods().Count() ? survey.Periods().Name(slot) : "";
    auto drill = NewPart(survey, DrillDown::Kind::TypesOfPeriod, VIEW_BYTYPE, name);
    drill->period = slot;
    for (const TallyNode* type : TalliesOf(survey, VIEW_BYTYPE)) {
        const AgeSums* sums = SumsOf(survey.KeptOfType(*type), slot);
        if (sums == nullptr) continue;
        auto row = std::make_unique<TallyNode>(type->name->Text(), &survey);
        // Its icon and patterns are the type's, so the row looks and finds as the type does.
        row->iconNumber = type->iconNumber;
        row->patterns = type->patterns;
        row->typeNumber = type->typeNumber;
        AddRow(*drill, std::move(row), *sums);
    }
    return drill;
}

std::unique_ptr<DrillDown> RootFoldersOfPeriod(const Survey& survey, size_t slot) {
    const std::string name = slot < survey.Periods().Count() ? survey.Periods().Name(slot) : "";
    auto drill = NewPart(survey, DrillDown::Kind::RootFoldersOfPeriod, VIEW_BYROOTFOLDER, name);
    drill->period = slot;
    // The root folders form a list linked through `right`; following it gives the rows the same
    // order.
    for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right) {
        const AgeSums* sums = SumsOf(survey.KeptOfRootFolder(*root), slot);
        if (sums == nullptr) continue;
        AddRow(*drill, std::make_unique<TallyNode>(*root->name, &survey), *sums);
    }
    return drill;
}

// Picks the columns from the sums of the root folders and fills the cells from those of the types.
// `columns` holds the slots in step with table.periods: files in slots 0, 2 and 3 give columns 2,
// 3, 0.
AgeCrossTable AgeCrossTableOf(const Survey& survey) {
    AgeCrossTable table;
    const AgePeriods& periods = survey.Periods();
    const std::vector<AgeSums> all = SurveyAges(survey);
    std::vector<size_t> columns;
    for (size_t slot : SlotsNewestFirst(periods)) {
        if (slot < all.size() && all[slot].files != 0) {
            columns.push_back(slot);
            table.periods.push_back(periods.Name(slot));
        }
    }
    for (const TallyNode* type : TalliesOf(survey, VIEW_BYTYPE)) {
        const KeptOfGroup* kept = survey.KeptOfType(*type);
        if (kept == nullptr || type->fileCount == 0) continue;
        table.types.push_back(type);
        table.bytes.emplace_back();
        // A slot the type kept nothing for still gets a cell, of 0, so that each row stays as long
        // as the list of periods.
        for (size_t slot : columns) table.bytes.back().push_back(slot < kept->ages.size() ? kept->ages[slot].bytes : 0);
    }
    return table;
}

std::string AgeCrossCsvText(const AgeCrossTable& table, TextLayout layout) {
    std::vector<std::string> headers{COLUMN_TITLE_TYPE};
    headers.insert(headers.end(), table.periods.begin(), table.periods.end());
    return LinesText(
        headers, table.types.size(),
        [&table](size_t row) {
            // The name is read through the table's pointer to the type, so the survey must still
            // exist when the text is made.
            std::vector<std::string> texts{table.types[row]->name->Text()};
            for (uint64_t bytes : table.bytes[row]) texts.push_back(std::to_string(bytes));
            return texts;
        },
        TextRule::Csv, layout);
}

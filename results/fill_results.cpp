#include "results/fill_results.h"

#include <string>
#include <vector>

#include "engine/survey.h"
#include "results/drill_down.h"
#include "results/format.h"
#include "results/list_comparison.h"
#include "results/results_sink.h"
#include "results/survey_notes.h"
#include "results/view_mode.h"

namespace {

// The tallies of a traversal, in its order.
class RowCollector final : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { tallies.push_back(node); }
    std::vector<TallyNode*> tallies;
};

// The five totals; then, when there are, what the survey's outcome says, a
// comparison's text and the notes, the last of them taking the rest of the
// bar, however wide it grows.
void ShowTotals(StatusSink& statusBar, const TotalsTexts& totals, const std::string& comparisonText,
                const std::string& notesText, const std::vector<std::string>& outcome = {}) {
    int32_t edges[kTotalsTexts + 5] = {100, 200, 300, 440, 540};
    std::vector<const std::string*> more;
    for (size_t i = 0; i < outcome.size() && i < 2; ++i) more.push_back(&outcome[i]);
    if (!comparisonText.empty()) more.push_back(&comparisonText);
    if (!notesText.empty()) more.push_back(&notesText);
    int count = kTotalsTexts;
    // An outcome's part is as wide as its text needs, a comparison's and the notes' 360.
    for (size_t i = 0; i < more.size(); ++i, ++count) {
        const int32_t width = i < outcome.size() ? 30 + 6 * static_cast<int32_t>(more[i]->size()) : 360;
        edges[count] = i + 1 < more.size() ? edges[count - 1] + width : -1;
    }
    statusBar.SetSimple(0);
    statusBar.SetParts(count, edges);
    for (int part = 0; part < kTotalsTexts; ++part) statusBar.SetPartText(part, totals.texts[part].c_str());
    for (size_t i = 0; i < more.size(); ++i)
        statusBar.SetPartText(kTotalsTexts + static_cast<int>(i), more[i]->c_str());
}

std::string JoinedNotes(const SurveyNotes& notes) {
    std::string joined;
    for (const std::string& text : NoteTexts(notes)) joined += (joined.empty() ? "" : "; ") + text;
    return joined;
}

std::string NotReadText(size_t folders) {
    char count[27];
    FormatGrouped(count, folders);
    return std::string(count) + (folders == 1 ? " folder " : " folders ") + kNotReadEnding;
}

} // namespace

const char* const kNotReadEnding = "could not be read";

std::vector<std::string> OutcomeTexts(const Survey& survey) {
    std::vector<std::string> texts;
    if (survey.finishedAt == 0) return texts;
    if (survey.outcome == SurveyOutcome::Cancelled) {
        const SurveyStanding standing = survey.Standing();
        char searched[27];
        char known[27];
        FormatGrouped(searched, standing.foldersSearched);
        FormatGrouped(known, standing.foldersKnown);
        texts.push_back(std::string("Cancelled: ") + searched + " of about " + known + " folders searched");
    }
    if (!survey.unlisted.empty()) texts.push_back(NotReadText(survey.unlisted.size()));
    return texts;
}

void ShowSurveyTotals(const Survey& survey, StatusSink* statusBar, const ListComparison* comparison) {
    if (statusBar == nullptr) return;
    const TotalsTexts totals = FormatTotals(survey.foldersSearched, survey.fileCount, survey.totalBytes,
                                            survey.totalBytesOnDisk, survey.elapsedSeconds);
    ShowTotals(*statusBar, totals, comparison != nullptr ? comparison->StatusText(survey) : "",
               JoinedNotes(NotesOf(survey)), OutcomeTexts(survey));
}

void ShowStandingTotals(const SurveyStanding& standing, StatusSink* statusBar) {
    if (statusBar == nullptr) return;
    const TotalsTexts totals = FormatTotals(standing.foldersSearched, standing.files, standing.bytes,
                                            standing.bytesOnDisk, standing.elapsedSeconds);
    char done[27];
    char known[27];
    FormatGrouped(done, standing.foldersDone);
    FormatGrouped(known, standing.foldersKnown);
    std::vector<std::string> outcome{std::string("Surveying: ") + done + " of " + known + " folders"};
    if (standing.foldersNotRead != 0) outcome.push_back(NotReadText(standing.foldersNotRead));
    ShowTotals(*statusBar, totals, "", "", outcome);
}

void ShowPartTotals(const DrillDown& part, StatusSink* statusBar) {
    if (statusBar == nullptr) return;
    const uint32_t seconds = part.whole->owner != nullptr ? part.whole->owner->elapsedSeconds : 0;
    ShowTotals(
        *statusBar,
        FormatTotals(part.folderCount, part.whole->fileCount, part.whole->totalBytes, part.whole->bytesOnDisk, seconds),
        "", "");
}

void FillPart(const DrillDown& part, ResultsSink* results, StatusSink* statusBar) {
    if (results != nullptr) results->BeginBulkUpdate();
    ShowPartTotals(part, statusBar);
    if (results == nullptr) return;
    results->Reset(0);
    results->SetViewMode(part.mode);
    // A comparison is of the three views only: a part has no saved rows to pair with.
    results->SetComparison(nullptr);
    results->SetColumnTitle(0, part.mode == VIEW_BYTYPE ? ColumnTitle::Type : ColumnTitle::Folder);
    int index = 0;
    for (TallyNode* node : part.Rows()) AddRow(*results, node, index++);
    results->EndBulkUpdate();
}

void FillResults(const Survey& survey, ResultsSink* results, StatusSink* statusBar, int mode,
                 ListComparison* comparison) {
    if (results != nullptr) results->BeginBulkUpdate();
    ShowSurveyTotals(survey, statusBar, comparison);
    if (results == nullptr) return;
    // The old rows go before the tallies they may point at.
    results->Reset(0);
    results->SetViewMode(mode);
    results->SetComparison(comparison);
    RowCollector rows;
    switch (mode) {
    case VIEW_BYTYPE:
        results->SetColumnTitle(0, ColumnTitle::Type);
        survey.types->ForEachInOrder(rows);
        break;
    case VIEW_BYFOLDER:
        results->SetColumnTitle(0, ColumnTitle::Folder);
        survey.folders->ForEach(rows);
        break;
    case VIEW_BYROOTFOLDER:
        results->SetColumnTitle(0, ColumnTitle::Folder);
        survey.rootFolders->ForEach(rows);
        break;
    default: break;
    }
    if (comparison != nullptr && mode >= VIEW_BYTYPE && mode <= VIEW_BYROOTFOLDER) {
        comparison->Pair(mode, survey.rootPath->Text(),
                         std::vector<const TallyNode*>(rows.tallies.begin(), rows.tallies.end()));
        // What is gone follows what is there, in the saved order.
        for (const auto& node : comparison->GoneTallies()) rows.tallies.push_back(node.get());
    }
    int index = 0;
    for (TallyNode* node : rows.tallies) AddRow(*results, node, index++);
    results->EndBulkUpdate();
}

void AddRow(ResultsSink& results, TallyNode* node, int index) { results.InsertRow(node, index); }

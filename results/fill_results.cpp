/*
 * Turns a survey, or a part of one, into rows in the list and texts in the status bar. The totals,
 * whether final, running or of a part, go through ShowTotals, which sizes the bar's parts to their
 * texts. A fill clears the old rows, collects the tallies of the view, pairs them with the saved
 * survey when there is a comparison, and hands everything to the list in one Show. Rows are plain
 * pointers, so the survey and the comparison must outlive them.
 */
#include "results/fill_results.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/survey.h"
#include "results/drill_down.h"
#include "results/format.h"
#include "results/list_comparison.h"
#include "results/shown_list.h"
#include "results/status_sink.h"
#include "results/survey_notes.h"
#include "results/view_mode.h"

namespace {

// The tallies of a traversal, in its order.
class RowCollector final : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { tallies.push_back(node); }
    std::vector<TallyNode*> tallies;
};

// The five totals, each as wide as its text; then, when there are, what the
// survey's outcome says, a comparison's text and the notes, the last of them
// taking the rest of the bar, however wide it grows.
void ShowTotals(StatusSink& statusBar, const TotalsTexts& totals, const std::string& comparisonText,
                const std::string& notesText, const std::vector<std::string>& outcome = {}) {
    // Room for the longest case: five totals, at most two outcome texts, the comparison and the
    // notes make nine edges.
    int32_t edges[kTotalsTexts + 5] = {};
    int32_t right = 0;
    for (int part = 0; part < kTotalsTexts; ++part) {
        // Edges are running sums, not widths: parts 80 and 60 wide end at 80 and 140.
        right += statusBar.PartWidth(totals.texts[part].c_str());
        edges[part] = right;
    }
    // These point at the caller's strings, which live until the call returns, and their order here
    // is their order on the bar.
    std::vector<const std::string*> more;
    for (size_t i = 0; i < outcome.size() && i < 2; ++i) more.push_back(&outcome[i]);
    if (!comparisonText.empty()) more.push_back(&comparisonText);
    if (!notesText.empty()) more.push_back(&notesText);
    int count = kTotalsTexts;
    // The last extra part gets -1, the bar's right end. With the totals ending at 400 and two
    // extras, the first 120 wide, the edges are 520 and -1.
    for (size_t i = 0; i < more.size(); ++i, ++count)
        edges[count] = i + 1 < more.size() ? edges[count - 1] + statusBar.PartWidth(more[i]->c_str()) : -1;
    statusBar.SetSimple(0);
    // The parts must exist before their texts are set by index.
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
    return FormatGrouped(folders) + (folders == 1 ? " folder " : " folders ") + kNotReadEnding;
}

} // namespace

const char* const kNotReadEnding = "could not be read";

std::vector<std::string> OutcomeTexts(const Survey& survey) {
    std::vector<std::string> texts;
    // A survey without an end time has no outcome yet, so it says nothing.
    if (survey.finishedAt == 0) return texts;
    if (survey.outcome == SurveyOutcome::Cancelled) {
        const SurveyStanding standing = survey.Standing();
        texts.push_back("Cancelled: " + FormatGrouped(standing.foldersSearched) + " of about " +
                        FormatGrouped(standing.foldersKnown) + " folders searched");
    }
    if (!survey.unlisted.empty()) texts.push_back(NotReadText(survey.unlisted.size()));
    return texts;
}

void ShowSurveyTotals(const Survey& survey, StatusSink* statusBar, const ListComparison* comparison) {
    if (statusBar == nullptr) return;
    const TotalsTexts totals = FormatTotals(survey.foldersSearched, survey.fileCount, survey.totalBytes,
                                            survey.totalBytesOnDisk, survey.elapsedMilliseconds, statusBar->Units());
    ShowTotals(*statusBar, totals, comparison != nullptr ? comparison->StatusText(survey, statusBar->Units()) : "",
               JoinedNotes(NotesOf(survey)), OutcomeTexts(survey));
}

void ShowStandingTotals(const SurveyStanding& standing, StatusSink* statusBar) {
    if (statusBar == nullptr) return;
    const TotalsTexts totals = FormatTotals(standing.foldersSearched, standing.files, standing.bytes,
                                            standing.bytesOnDisk, standing.elapsedMilliseconds, statusBar->Units());
    // The running text goes where the outcome texts of an ended survey go, and the count of unread
    // folders takes the second of the two places ShowTotals allows.
    std::vector<std::string> outcome{"Surveying: " + FormatGrouped(standing.foldersDone) + " of " +
                                     FormatGrouped(standing.foldersKnown) + " folders"};
    if (standing.foldersNotRead != 0) outcome.push_back(NotReadText(standing.foldersNotRead));
    ShowTotals(*statusBar, totals, "", "", outcome);
}

void ShowPartTotals(const DrillDown& part, StatusSink* statusBar) {
    if (statusBar == nullptr) return;
    // A whole without an owner has no time to show and reads as "0.0 s".
    const uint32_t milliseconds = part.whole->owner != nullptr ? part.whole->owner->elapsedMilliseconds : 0;
    ShowTotals(*statusBar,
               FormatTotals(part.folderCount, part.whole->fileCount, part.whole->totalBytes, part.whole->bytesOnDisk,
                            milliseconds, statusBar->Units()),
               "", "");
}

void FillPart(const DrillDown& part, ShownList* shown, StatusSink* statusBar) {
    ShowPartTotals(part, statusBar);
    // A comparison is of the three views only: a part has no saved rows to pair with.
    if (shown != nullptr) shown->Show(part.mode, part.Rows(), nullptr);
}

void FillResults(const Survey& survey, ShownList* shown, StatusSink* statusBar, int mode, ListComparison* comparison) {
    ShowSurveyTotals(survey, statusBar, comparison);
    if (shown == nullptr) return;
    // An unknown mode keeps the list's own view and shows no rows; nothing is paired, so the
    // comparison keeps the tallies of its last pairing.
    if (mode < VIEW_BYTYPE || mode > VIEW_BYROOTFOLDER) {
        shown->Show(shown->Mode(), {}, comparison);
        return;
    }
    // The old rows go before the tallies they may point at: pairing makes
    // the gone rows anew.
    shown->Clear();
    RowCollector rows;
    switch (mode) {
    // The chosen collection is used unchecked, so the survey must have it.
    case VIEW_BYTYPE: survey.types->ForEachInOrder(rows); break;
    case VIEW_BYFOLDER: survey.folders->ForEach(rows); break;
    case VIEW_BYROOTFOLDER: survey.rootFolders->ForEach(rows); break;
    default: break;
    }
    if (comparison != nullptr) {
        // The list takes mutable tallies while Pair reads const ones, hence the copied vector.
        comparison->Pair(mode, survey.rootPath->Text(),
                         std::vector<const TallyNode*>(rows.tallies.begin(), rows.tallies.end()));
        // What is gone follows what is there, in the saved order.
        for (const auto& node : comparison->GoneTallies()) rows.tallies.push_back(node.get());
    }
    shown->Show(mode, std::move(rows.tallies), comparison);
}

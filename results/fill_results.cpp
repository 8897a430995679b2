#include "results/fill_results.h"

#include "engine/survey.h"
#include "results/format.h"
#include "results/results_sink.h"

namespace {

// Hands each tally of a traversal to AddRow.
class RowAdder final : public RowSink {
public:
    explicit RowAdder(ResultsSink& results) : results(results) {}
    void AddRow(TallyNode* node, int index) override { ::AddRow(results, node, index); }

private:
    ResultsSink& results;
};

} // namespace

void FillResults(const Survey& survey, ResultsSink* results, StatusSink* statusBar, int mode) {
    if (results != nullptr) results->BeginBulkUpdate();
    if (statusBar != nullptr) {
        char text[40];
        int32_t edges[4] = {100, 200, 300, 400};
        statusBar->SetSimple(0);
        statusBar->SetParts(4, edges);
        FormatFolderCounter(text, survey.foldersSearched);
        statusBar->SetPartText(0, text);
        FormatFileCounter(text, survey.fileCount);
        statusBar->SetPartText(1, text);
        FormatKilobytes(text, survey.totalBytes);
        statusBar->SetPartText(2, text);
        FormatElapsed(text, survey.elapsedSeconds);
        statusBar->SetPartText(3, text);
    }
    if (results == nullptr) return;
    results->Reset(0);
    results->SetViewMode(mode);
    RowAdder rows(*results);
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
    results->EndBulkUpdate();
}

void AddRow(ResultsSink& results, TallyNode* node, int index) { results.InsertRow(node, index); }

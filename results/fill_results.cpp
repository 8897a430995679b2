#include "results/fill_results.h"

#include <vector>

#include "engine/survey.h"
#include "results/format.h"
#include "results/list_comparison.h"
#include "results/results_sink.h"

namespace {

// The tallies of a traversal, in its order.
class RowCollector final : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { tallies.push_back(node); }
    std::vector<TallyNode*> tallies;
};

} // namespace

void FillResults(const Survey& survey, ResultsSink* results, StatusSink* statusBar, int mode,
                 ListComparison* comparison) {
    if (results != nullptr) results->BeginBulkUpdate();
    if (statusBar != nullptr) {
        char text[40];
        // A comparison's part takes the rest of the bar, however wide it grows.
        int32_t edges[5] = {100, 200, 300, 400, -1};
        statusBar->SetSimple(0);
        statusBar->SetParts(comparison != nullptr ? 5 : 4, edges);
        FormatFolderCounter(text, survey.foldersSearched);
        statusBar->SetPartText(0, text);
        FormatFileCounter(text, survey.fileCount);
        statusBar->SetPartText(1, text);
        FormatKilobytes(text, survey.totalBytes);
        statusBar->SetPartText(2, text);
        FormatElapsed(text, survey.elapsedSeconds);
        statusBar->SetPartText(3, text);
        if (comparison != nullptr) statusBar->SetPartText(4, comparison->StatusText(survey).c_str());
    }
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
        comparison->Pair(mode, survey.rootPath->Text(), std::vector<const TallyNode*>(rows.tallies.begin(), rows.tallies.end()));
        // What is gone follows what is there, in the saved order.
        for (const auto& node : comparison->GoneTallies()) rows.tallies.push_back(node.get());
    }
    int index = 0;
    for (TallyNode* node : rows.tallies) AddRow(*results, node, index++);
    results->EndBulkUpdate();
}

void AddRow(ResultsSink& results, TallyNode* node, int index) { results.InsertRow(node, index); }

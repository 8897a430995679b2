/*
 * Builds the rows of a view from live tallies: TalliesOf gathers a view's tallies in traversal
 * order, and ViewOf turns them into titled rows by way of RowOf. The rows copy texts and numbers,
 * so a ResultView stays usable after the survey is gone.
 */
#include "results/result_rows.h"

#include "engine/survey.h"
#include "engine/tally.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

namespace {

class Collector final : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { tallies.push_back(node); }
    std::vector<const TallyNode*> tallies;
};

} // namespace

const char* ViewName(int mode) {
    switch (mode) {
    case VIEW_BYTYPE: return "type";
    case VIEW_BYFOLDER: return "folder";
    case VIEW_BYROOTFOLDER: return "root";
    default: return "";
    }
}

ResultRow RowOf(const TallyNode& node, SizeUnits units) {
    ResultRow row;
    // A tally without a name gives an empty first cell.
    row.texts[0] = node.name != nullptr ? node.name->Text() : "";
    row.texts[1] = CountText(node);
    row.texts[2] = TotalText(node, units);
    row.texts[3] = AverageText(node, units);
    row.texts[4] = ShareOfTotalText(node);
    row.texts[5] = ShareOfDiskText(node);
    row.texts[ON_DISK_COLUMN] = OnDiskText(node, units);
    // The raw numbers go along because the texts are cut: a size shown as "1.00 KB" may be 1,030
    // bytes.
    row.files = node.fileCount;
    row.bytes = node.totalBytes;
    row.average = node.average;
    row.bytesOnDisk = node.bytesOnDisk;
    row.shareOfTotal = ShareOfTotal(node);
    row.shareOfDisk = ShareOfDisk(node);
    return row;
}

void SetViewHeaders(ResultView& view) {
    for (int c = 0; c < COLUMN_COUNT; ++c) view.headers[c] = ColumnTitleText(InitialColumnTitle(c));
    if (view.mode != VIEW_BYTYPE) view.headers[0] = ColumnTitleText(ColumnTitle::Folder);
}

ResultView ViewOf(int mode, const std::vector<const TallyNode*>& tallies, SizeUnits units) {
    ResultView view;
    view.mode = mode;
    // The mode must be set before this call, as the first title depends on it.
    SetViewHeaders(view);
    view.rows.reserve(tallies.size());
    for (const TallyNode* node : tallies) view.rows.push_back(RowOf(*node, units));
    return view;
}

std::vector<const TallyNode*> TalliesOf(const Survey& survey, int mode) {
    Collector collector;
    switch (mode) {
    case VIEW_BYTYPE:
        // A survey may lack a collection, and then the view is simply empty.
        if (survey.types != nullptr) survey.types->ForEachInOrder(collector);
        break;
    case VIEW_BYFOLDER:
        if (survey.folders != nullptr) survey.folders->ForEach(collector);
        break;
    case VIEW_BYROOTFOLDER:
        if (survey.rootFolders != nullptr) survey.rootFolders->ForEach(collector);
        break;
    default: break;
    }
    return collector.tallies;
}

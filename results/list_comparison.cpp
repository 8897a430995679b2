/*
 * Pairs the tallies of a fill with the rows of a saved survey and answers how much each has grown
 * or shrunk. Pair fills a map from tally to saved size and makes tallies for saved rows without a
 * partner; the later queries only look things up. The map's keys are addresses, so an answer holds
 * only for the tallies of the latest Pair and while they live.
 */
#include "results/list_comparison.h"

#include <string_view>
#include <utility>

#include "engine/survey.h"
#include "engine/tally.h"
#include "results/survey_comparison.h"
#include "results/view_mode.h"

ListComparison::ListComparison(SurveyDocument saved, std::string path, std::string dateText)
    : saved(std::move(saved)), path(std::move(path)), dateText(std::move(dateText)) {}

ListComparison::~ListComparison() = default;

void ListComparison::Pair(int mode, const std::string& root, const std::vector<const TallyNode*>& tallies) {
    // Clearing destroys the gone tallies of the last pairing. A view missing from the saved survey
    // leaves the map empty, so every tally then counts as new.
    bytesThen.clear();
    goneSet.clear();
    gone.clear();
    const ResultView* view = FindView(saved, mode);
    if (view == nullptr) return;
    std::vector<std::string_view> thenKeys;
    thenKeys.reserve(view->rows.size());
    for (const ResultRow& row : view->rows) thenKeys.push_back(ComparisonKey(mode, row.texts[0], saved.root));
    std::vector<std::string_view> nowKeys;
    nowKeys.reserve(tallies.size());
    for (const TallyNode* node : tallies) nowKeys.push_back(ComparisonKey(mode, node->name->Text(), root));
    const RowMatch match = MatchRows(mode, thenKeys, nowKeys);
    bytesThen.reserve(tallies.size() + match.gone.size());
    for (size_t i = 0; i < tallies.size(); ++i) {
        // A negative index means no partner: with thenOfNow {2, -1} the first tally takes saved
        // row 2's size and the second stays out of the map.
        if (match.thenOfNow[i] >= 0) bytesThen[tallies[i]] = view->rows[static_cast<size_t>(match.thenOfNow[i])].bytes;
    }
    for (uint32_t i : match.gone) {
        // No survey owns it: its shares are 0, as its size is, and it has
        // no icons (the list shows none for a type whose files are gone).
        auto node = std::make_unique<TallyNode>(view->rows[i].texts[0].c_str(), nullptr);
        bytesThen[node.get()] = view->rows[i].bytes;
        goneSet.insert(node.get());
        gone.push_back(std::move(node));
    }
}

bool ListComparison::IsGone(const TallyNode* node) const { return goneSet.count(node) != 0; }

int64_t ListComparison::ChangeOf(const TallyNode& node) const {
    const auto found = bytesThen.find(&node);
    // The unsigned difference wraps and the cast gives it its sign: 100 now and 300 then give
    // -200.
    return static_cast<int64_t>(node.totalBytes - (found != bytesThen.end() ? found->second : 0));
}

std::string ListComparison::ChangeText(const TallyNode& node, SizeUnits units) const {
    return FormatChange(ChangeOf(node), units);
}

std::string ListComparison::StatusText(const Survey& survey, SizeUnits units) const {
    std::string text = FormatChange(static_cast<int64_t>(survey.totalBytes - saved.bytes), units) + " since " +
                       dateText;
    const bool nowComplete = survey.outcome == SurveyOutcome::Complete;
    if (!saved.complete && !nowComplete) text += " (both incomplete)";
    else if (!saved.complete) text += " (the saved survey is incomplete)";
    else if (!nowComplete) text += " (this survey is incomplete)";
    return text;
}

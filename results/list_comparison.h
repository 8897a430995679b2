#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "results/survey_document.h"

class Survey;
class TallyNode;

// A saved survey that the results list is compared with: the numbers of its
// Change column and the rows of what is gone. Each fill pairs the tallies it
// shows with the saved rows of the same view (results/survey_comparison.h
// says how rows pair); a gone row is a tally of no files owned here, so the
// list holds it as it holds every other row. Lives on the main window's
// thread; the list must have no rows of an earlier pairing when the next one
// is made.
class ListComparison {
public:
    // `dateText` is how the status bar names the saved survey's date.
    ListComparison(SurveyDocument saved, std::string path, std::string dateText);
    ~ListComparison();
    ListComparison(const ListComparison&) = delete;
    ListComparison& operator=(const ListComparison&) = delete;

    const SurveyDocument& Saved() const { return saved; }
    const std::string& Path() const { return path; }

    // Pairs `tallies`, view `mode` of a survey of `root`, with the saved rows
    // and makes the tallies of the gone ones, in the saved order.
    void Pair(int mode, const std::string& root, const std::vector<const TallyNode*>& tallies);
    const std::vector<std::unique_ptr<TallyNode>>& GoneTallies() const { return gone; }
    bool IsGone(const TallyNode* node) const;

    // The size now less the size then: all of it for a new row.
    int64_t ChangeOf(const TallyNode& node) const;
    // "+1.20 MB" (the Change column), or "+1,234 Kb" in kilobytes.
    std::string ChangeText(const TallyNode& node, SizeUnits units = SizeUnits::Automatic) const;
    // The status bar's part: the change of the total size since the saved
    // survey's date, "+1.20 MB since 2026-12-22 09:48", and which side is
    // incomplete.
    std::string StatusText(const Survey& survey, SizeUnits units = SizeUnits::Automatic) const;

private:
    SurveyDocument saved;
    std::string path;
    std::string dateText;
    // The size then of each tally shown that has a saved row, the gone ones too.
    std::unordered_map<const TallyNode*, uint64_t> bytesThen;
    std::vector<std::unique_ptr<TallyNode>> gone;
    std::unordered_set<const TallyNode*> goneSet;
};

#pragma once
#include <cstdint>
#include <string>

#include "engine/survey_sinks.h"

class StatusSink;

// The texts that show how a survey goes, apart from the windows and the
// console line that show them.

// The status bar's part of a survey's progress, where nothing shows the
// totals while it runs: one part across the bar with "Now would be a good
// time to make a cup of coffee..." while the tree is walked, and an empty
// part once the survey has ended. It never asks for a cancel.
class StatusBarProgress final : public SurveyProgress {
public:
    explicit StatusBarProgress(StatusSink* statusBar) : statusBar(statusBar) {}

    void WalkBegan() override;
    void Standing(const SurveyStanding&) override {}
    // The window says so once the survey has ended.
    void FolderNotListed(const std::string&, ListingProblem) override {}
    void SurveyEnded(SurveyOutcome) override;
    bool CancelRequested() override { return false; }

private:
    StatusSink* statusBar;
};

// The counter line of the progress dialog and of the report's console line:
// "N directories searched", which moves in tens as it always has. Each call
// says whether the text changed, so that an unchanged text is not sent again.
class ProgressCounter {
public:
    bool WalkBegan(); // "0 directories searched"
    bool Searched(uint32_t folders);
    const std::string& Text() const { return text; }

private:
    bool Show(std::string next);

    uint32_t shownTens = 0;
    std::string text;
};

// Where the bar stands for `standing`, out of `range` steps: the folders
// done of the folders known, so that it moves from the first folder and
// goes back only by the work newly found.
int32_t BarPosition(const SurveyStanding& standing, int32_t range);

// The files and size found so far: "1,234 files, 5,678 Kb".
std::string FilesAndSizeText(const SurveyStanding& standing);

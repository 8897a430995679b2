#pragma once
#include <cstdint>
#include <string>

#include "engine/survey_sinks.h"

class StatusSink;

// The texts that show how a survey goes, apart from the windows and the
// console line that show them.

// The status bar's part of a survey's progress: one part across the bar
// with "Please wait... initialising..." while the folders are counted,
// "Initialisation complete" when the count is over, "Now would be a good
// time to make a cup of coffee..." while the tree is walked, and an empty
// part once the survey has ended. It never asks for a cancel.
class StatusBarProgress final : public SurveyProgress {
public:
    explicit StatusBarProgress(StatusSink* statusBar) : statusBar(statusBar) {}

    void CountingBegan() override;
    void FoldersFound(uint32_t) override {}
    void CountingEnded(uint32_t) override;
    void WalkBegan(uint32_t) override;
    void FoldersSearched(uint32_t, uint32_t) override {}
    // The window says so once the survey has ended.
    void FolderNotListed(const std::string&, ListingProblem) override {}
    void SurveyEnded(SurveyOutcome) override;
    bool CancelRequested() override { return false; }

private:
    void OnePart(const char* text);

    StatusSink* statusBar;
};

// The counter line of the progress dialog and of the report's console line:
// "N directories found" while the folders are counted, then "N directories
// searched", which moves in tens as it always has. Each call says whether
// the text changed, so that an unchanged text is not sent again.
class ProgressCounter {
public:
    bool Found(uint32_t folders);
    bool WalkBegan(); // "0 directories searched"
    bool Searched(uint32_t folders);
    const std::string& Text() const { return text; }

private:
    bool Show(std::string next);

    bool walking = false;
    uint32_t shownTens = 0;
    std::string text;
};

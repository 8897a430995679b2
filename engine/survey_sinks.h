#pragma once
#include <cstdint>
#include <string>

#include "engine/platform.h"

enum class SurveyOutcome {
    Complete,  // every folder was listed
    Cancelled, // stopped on request; what was counted so far is kept
    Failed,    // a folder could not be listed or a path did not fit
};

// What a survey tells whoever shows its progress, and how it learns that it
// should stop. One survey sends, in this order: CountingBegan, FoldersFound
// (any number of times), CountingEnded, WalkBegan, FoldersSearched (any
// number of times, with FolderNotListed between them), SurveyEnded; a survey that is not pre-counted starts at
// WalkBegan. Updates come at a human rate (at most every 50 ms) and once more
// at the end of each phase. Every call comes from the survey's thread.
class SurveyProgress {
public:
    // The folder pre-count has begun.
    virtual void CountingBegan() = 0;
    // The pre-count has found `folders` folders so far.
    virtual void FoldersFound(uint32_t folders) = 0;
    // The pre-count is over (completed or stopped) with `folders` found.
    virtual void CountingEnded(uint32_t folders) = 0;
    // The walk begins: `foldersToVisit` folders (the pre-count's, 0 without
    // one) will take the bar from empty to full.
    virtual void WalkBegan(uint32_t foldersToVisit) = 0;
    // `searched` folders are done, `barPosition` of them toward the bar.
    virtual void FoldersSearched(uint32_t searched, uint32_t barPosition) = 0;
    // The walk could not list `folder` (or not whole, or could not build an
    // entry's path, which `folder` then names): the survey goes on and ends
    // Failed. Told once per folder, as it is met.
    virtual void FolderNotListed(const std::string& folder, ListingProblem problem) = 0;
    virtual void SurveyEnded(SurveyOutcome outcome) = 0;
    // Asked at every folder and every entry that the survey's thread lists
    // or walks, and every 10 ms while it waits for its listing threads; true
    // stops the survey (the listing threads see it at their next entry). An
    // implementation may do its own work here (a dialog's messages), so it
    // should be cheap when called often: best a read of a flag.
    virtual bool CancelRequested() = 0;

protected:
    ~SurveyProgress() = default;
};

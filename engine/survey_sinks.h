#pragma once
#include <cstdint>
#include <string>

#include "engine/platform.h"

enum class SurveyOutcome {
    Complete,  // every folder was listed
    Cancelled, // stopped on request; what was counted so far is kept
    Failed,    // a folder could not be listed or a path did not fit
};

// Where a survey stands while it runs: what the walk has taken so far, out
// of what the listings have found.
struct SurveyStanding {
    uint32_t foldersSearched = 0; // listed and counted
    // Folders the walk is done with (searched, or could not be listed, or
    // passed over) of the folders found so far, the root included: the
    // bar's position and range. Done never passes known; known only grows.
    uint32_t foldersDone = 0;
    uint32_t foldersKnown = 0;
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
    uint32_t elapsedMilliseconds = 0; // since the survey began
    uint32_t foldersNotRead = 0;      // folders that could not be listed whole so far
};

// What a survey tells whoever shows its progress, and how it learns that it
// should stop. One survey sends, in this order: WalkBegan, Standing (any
// number of times, with FolderNotListed between them), SurveyEnded. Files
// and folders are counted from the first folder listed. Updates come at a
// human rate (at most every 50 ms) and once more at the end, exact. Every
// call comes from the survey's thread.
class SurveyProgress {
public:
    virtual void WalkBegan() = 0;
    virtual void Standing(const SurveyStanding& standing) = 0;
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

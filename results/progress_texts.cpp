/*
 * Turns the progress of a survey into status bar text, a counter line and a bar position.
 */
#include "results/progress_texts.h"

#include <utility>

#include "results/format.h"
#include "results/status_sink.h"

void StatusBarProgress::WalkBegan() {
    if (statusBar == nullptr) return;
    // An edge of -1 lets the single part reach the bar's right end.
    int32_t edges[1] = {-1};
    statusBar->SetParts(1, edges);
    statusBar->SetText("Now would be a good time to make a cup of coffee...");
}

void StatusBarProgress::SurveyEnded(SurveyOutcome) {
    if (statusBar != nullptr) statusBar->SetText("");
}

bool ProgressCounter::Show(std::string next) {
    if (text == next) return false;
    text = std::move(next);
    return true;
}

bool ProgressCounter::WalkBegan() {
    shownTens = 0;
    return Show(FormatSearchedCounter(0));
}

bool ProgressCounter::Searched(uint32_t folders) {
    const uint32_t tens = folders - folders % 10;
    // 1,237 folders read as 1,230; until the next ten nothing is formatted.
    if (tens == shownTens) return false;
    shownTens = tens;
    return Show(FormatSearchedCounter(tens));
}

int32_t BarPosition(const SurveyStanding& standing, int32_t range) {
    if (range <= 0 || standing.foldersKnown == 0) return 0;
    const uint32_t done = standing.foldersDone < standing.foldersKnown ? standing.foldersDone : standing.foldersKnown;
    // The product is 64 bits wide so it cannot overflow: 1,230 of 5,001 folders in 100 steps give
    // 123,000 / 5,001 = 24.
    return static_cast<int32_t>(static_cast<uint64_t>(done) * static_cast<uint64_t>(range) / standing.foldersKnown);
}

std::string FilesAndSizeText(const SurveyStanding& standing) {
    return FormatFileCounter(standing.files) + ", " + FormatKilobytes(standing.bytes);
}

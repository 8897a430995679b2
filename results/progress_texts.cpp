#include "results/progress_texts.h"

#include <utility>

#include "results/format.h"
#include "results/status_sink.h"

void StatusBarProgress::OnePart(const char* text) {
    if (statusBar == nullptr) return;
    int32_t edges[1] = {-1};
    statusBar->SetParts(1, edges);
    statusBar->SetText(text);
}

void StatusBarProgress::CountingBegan() { OnePart("Please wait... initialising..."); }

void StatusBarProgress::CountingEnded(uint32_t) {
    if (statusBar != nullptr) statusBar->SetText("Initialisation complete");
}

void StatusBarProgress::WalkBegan(uint32_t) { OnePart("Now would be a good time to make a cup of coffee..."); }

void StatusBarProgress::SurveyEnded(SurveyOutcome) {
    if (statusBar != nullptr) statusBar->SetText("");
}

bool ProgressCounter::Show(std::string next) {
    if (text == next) return false;
    text = std::move(next);
    return true;
}

bool ProgressCounter::Found(uint32_t folders) {
    walking = false;
    return Show(FormatFoundCounter(folders));
}

bool ProgressCounter::WalkBegan() {
    walking = true;
    shownTens = 0;
    return Show(FormatSearchedCounter(0));
}

bool ProgressCounter::Searched(uint32_t folders) {
    const uint32_t tens = folders - folders % 10;
    if (!walking || tens == shownTens) return false;
    shownTens = tens;
    return Show(FormatSearchedCounter(tens));
}

#pragma once

#include <string>
#include <vector>

#include "engine/survey_sinks.h"

class ListComparison;
struct DrillDown;
class ShownList;
class StatusSink;
class Survey;

// Shows the survey's totals in the status bar and the tallies of view
// `mode` in the list, in the order a fill opens with (ShownList::Show; a ViewMode; any other value shows
// no rows and keeps the view the list had). Either may be null. With a
// `comparison`, the tallies are paired with its saved rows, the rows of what
// is gone follow the others, the list shows the Change column and the status
// bar a part with the change of size since the saved survey.
void FillResults(const Survey& survey, ShownList* shown, StatusSink* statusBar, int mode,
                 ListComparison* comparison = nullptr);

// The status bar's part of FillResults: the survey's five totals (folders,
// files, size, size on disk, time); with a comparison the change since the
// saved survey in a part of its own; then, when there are any, the notes
// (survey_notes.h) in one part, "; " between them.
// A survey that did not complete says why first, each in a part of its
// own (OutcomeTexts).
void ShowSurveyTotals(const Survey& survey, StatusSink* statusBar, const ListComparison* comparison);

// What a survey that did not complete says of it: "Cancelled: 1,234 of about
// 5,000 folders searched" after a cancel, and "3 folders could not be read"
// when any could not be listed whole; none for a complete one.
std::vector<std::string> OutcomeTexts(const Survey& survey);
// The text that ends a part saying how many folders could not be read.
extern const char* const kNotReadEnding;

// The status bar while a survey runs: the five totals as they stand (the
// time so far), then "Surveying: 1,230 of 5,001 folders" and, when any,
// "3 folders could not be read".
void ShowStandingTotals(const SurveyStanding& standing, StatusSink* statusBar);

// Shows the totals of a part of the survey (the folders it covers, its files
// and size, the survey's time) in the status bar's five parts and its rows
// in the list in their order, without a comparison's column. Either may be
// null; the part must outlive its rows in the list.
void FillPart(const DrillDown& part, ShownList* shown, StatusSink* statusBar);
void ShowPartTotals(const DrillDown& part, StatusSink* statusBar);

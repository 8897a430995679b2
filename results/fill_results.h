#pragma once

class ResultsSink;
class StatusSink;
class Survey;
class TallyNode;

// Shows the survey's four totals in the status bar and fills the list with
// the tallies of view `mode` (a ViewMode; any other value leaves the list
// empty and its first header as it was). Either sink may be null.
void FillResults(const Survey& survey, ResultsSink* results, StatusSink* statusBar, int mode);

// The step of the fill for each tally of the view: the row at `index`.
void AddRow(ResultsSink& results, TallyNode* node, int index);

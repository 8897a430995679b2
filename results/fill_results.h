#pragma once

class ListComparison;
class ResultsSink;
class StatusSink;
class Survey;
class TallyNode;

// Shows the survey's four totals in the status bar and fills the list with
// the tallies of view `mode` (a ViewMode; any other value leaves the list
// empty and its first header as it was). Either sink may be null. With a
// `comparison`, the tallies are paired with its saved rows, the rows of what
// is gone follow the others, the list shows the Change column and the status
// bar a fifth part with the change of size since the saved survey.
void FillResults(const Survey& survey, ResultsSink* results, StatusSink* statusBar, int mode,
                 ListComparison* comparison = nullptr);

// The step of the fill for each tally of the view: the row at `index`.
void AddRow(ResultsSink& results, TallyNode* node, int index);

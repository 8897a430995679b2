#include "graph/graph_choice.h"

#include <cstdio>

#include "engine/tally.h"

namespace {

const char kEmptyListWarning[] = "You must perform a search first";

} // namespace

const char* GraphQuestion(int32_t selectedCount, char* text) {
    if (selectedCount == 0) {
        std::snprintf(text, GRAPH_QUESTION_SIZE, "You have not selected any items to graph. Graph the first %d?",
                      int{MAX_GRAPH_ROWS});
        return text;
    }
    if (selectedCount > MAX_GRAPH_ROWS) {
        std::snprintf(text, GRAPH_QUESTION_SIZE, "Only %d items can be graphed. Graph the first %d selected?",
                      int{MAX_GRAPH_ROWS}, int{MAX_GRAPH_ROWS});
        return text;
    }
    return nullptr;
}

GraphChoice ChooseGraphRows(GraphRowSource& source, GraphPrompter& prompter, uint64_t totalBytes) {
    GraphChoice choice;
    int32_t rows = source.RowCount();
    int32_t selected = source.SelectedCount();
    if (rows < 1) {
        prompter.Warn(kEmptyListWarning);
        return choice;
    }
    char question[GRAPH_QUESTION_SIZE];
    if (GraphQuestion(selected, question) != nullptr && prompter.Ask(question) != GraphAnswer::Yes) return choice;

    bool firstRows = selected == 0;
    int32_t quota = selected > MAX_GRAPH_ROWS ? MAX_GRAPH_ROWS : selected;
    bool done = false;
    choice.remainder = totalBytes;
    for (int32_t i = 0; i < rows && !done; ++i) {
        bool rowSelected = false;
        TallyNode* node = nullptr;
        // A row without a tally has nothing to chart: read as failed.
        if (source.ReadRow(i, rowSelected, node) == 0 || node == nullptr) continue;
        if (!firstRows && !rowSelected) continue;
        choice.rows[choice.rowCount++] = node;
        choice.remainder -= node->totalBytes;
        if (firstRows) {
            done = choice.rowCount == MAX_GRAPH_ROWS;
        } else {
            done = --quota < 1;
        }
    }
    // Selected rows make a graph only when all that were announced were read.
    choice.makeGraph = firstRows ? choice.rowCount > 0 : done;
    choice.addOthers = choice.makeGraph && choice.rowCount < rows;
    return choice;
}

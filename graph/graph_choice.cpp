/*
 * Picks the list rows that go into a graph and works out the bytes left over for the others.
 * ChooseGraphRows first has GraphQuestion word any doubt about the selection and goes on only if
 * the prompter answers Yes. With nothing selected it ranks the readable rows by size; otherwise it
 * takes selected rows in list order up to the limit.
 */
#include "graph/graph_choice.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/tally.h"

namespace {

const char kEmptyListWarning[] = "You must perform a search first";

} // namespace

// `text` must have room for GRAPH_QUESTION_SIZE bytes. Null means that the selection can be
// graphed without asking, and `text` is then left unwritten.
const char* GraphQuestion(int32_t selectedCount, char* text) {
    if (selectedCount == 0) {
        std::snprintf(text, GRAPH_QUESTION_SIZE, "You have not selected any items to graph. Graph the %d largest?",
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

    choice.remainder = totalBytes;
    if (selected == 0) {
        // The largest rows, whatever the list is sorted by, in the order
        // shown; of rows of one size the first shown.
        std::vector<std::pair<TallyNode*, int32_t>> read;
        for (int32_t i = 0; i < rows; ++i) {
            bool rowSelected = false;
            TallyNode* node = nullptr;
            // A row without a tally has nothing to chart: read as failed.
            if (source.ReadRow(i, rowSelected, node) == 0 || node == nullptr) continue;
            read.emplace_back(node, i);
        }
        const size_t taken = std::min(read.size(), static_cast<size_t>(MAX_GRAPH_ROWS));
        std::stable_sort(read.begin(), read.end(),
                         [](const auto& a, const auto& b) { return a.first->totalBytes > b.first->totalBytes; });
        read.resize(taken);
        // Back to list order after the cut: with room for two, sizes 7, 5, 9 rank as 9, 7 and are
        // charted as 7, 9.
        std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [node, index] : read) {
            choice.rows[choice.rowCount++] = node;
            choice.remainder -= node->totalBytes;
        }
        choice.makeGraph = choice.rowCount > 0;
        // Compared with all rows, so a row that could not be read also calls for the others.
        choice.addOthers = choice.makeGraph && choice.rowCount < rows;
        return choice;
    }
    // Counts down to 0 as selected rows are read. If one of three cannot be read it stops at 1,
    // `done` stays false and no graph is made, though two rows were stored.
    int32_t quota = selected > MAX_GRAPH_ROWS ? MAX_GRAPH_ROWS : selected;
    bool done = false;
    for (int32_t i = 0; i < rows && !done; ++i) {
        bool rowSelected = false;
        TallyNode* node = nullptr;
        if (source.ReadRow(i, rowSelected, node) == 0 || node == nullptr) continue;
        if (!rowSelected) continue;
        choice.rows[choice.rowCount++] = node;
        choice.remainder -= node->totalBytes;
        done = --quota < 1;
    }
    // Selected rows make a graph only when all that were announced were read.
    choice.makeGraph = done;
    choice.addOthers = choice.makeGraph && choice.rowCount < rows;
    return choice;
}

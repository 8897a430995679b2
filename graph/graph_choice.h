#pragma once
#include <cstdint>

class TallyNode;

// At most this many rows are charted; the rest go into "Others".
constexpr int32_t MAX_GRAPH_ROWS = 10;
// Room for the longest question, terminator included.
constexpr int32_t GRAPH_QUESTION_SIZE = 128;

// The rows of the results list, read by their index in display order.
class GraphRowSource {
public:
    virtual int32_t RowCount() = 0;
    virtual int32_t SelectedCount() = 0;
    // Row `index`'s selection and tally; 0 when the row cannot be read.
    virtual int32_t ReadRow(int32_t index, bool& selected, TallyNode*& node) = 0;

protected:
    ~GraphRowSource() = default;
};

enum class GraphAnswer { Yes, No, Cancel };

// What the user is told or asked on the way to a graph. The texts are the
// program's own and complete.
class GraphPrompter {
public:
    virtual void Warn(const char* text) = 0;       // OK only
    virtual GraphAnswer Ask(const char* text) = 0; // Yes, No, Cancel

protected:
    ~GraphPrompter() = default;
};

struct GraphChoice {
    bool makeGraph = false;
    TallyNode* rows[MAX_GRAPH_ROWS] = {}; // the chosen rows, in display order
    int32_t rowCount = 0;
    // An "Others" slice goes after the rows whenever fewer rows were chosen
    // than the list holds, even when its value is 0.
    bool addOthers = false;
    uint64_t remainder = 0; // total bytes less the chosen rows', modulo 2^64
};

// The question asked for these counts, or null when none is: the largest rows
// when nothing is selected, the first selected ones when too many are. Fills
// `text` (GRAPH_QUESTION_SIZE bytes) when it returns non-null.
const char* GraphQuestion(int32_t selectedCount, char* text);

// Chooses the rows of a graph: warns when the list is empty, asks when
// nothing or too many rows are selected (anything but Yes gives no graph),
// then takes the ten largest rows or the selected ones, in display order.
// `totalBytes` is the survey's total, of which the chosen rows are a part.
// Of the nodes only totalBytes is read; a row without a node is skipped.
GraphChoice ChooseGraphRows(GraphRowSource& source, GraphPrompter& prompter, uint64_t totalBytes);

/*
 * Drives ChooseGraphRows with a fake list and a fake prompter and checks which rows a graph would
 * show. The fakes record what reaches them, rows read on one side and warnings and questions on
 * the other, so that a test can also check what was not done. The expected flow is that an empty
 * list gives a warning, the number of selected rows then decides whether a question is asked, and
 * rows are read after a Yes or when there was nothing to ask. The last test calls GraphQuestion
 * alone, for the counts at which its text changes.
 */
#include "graph/graph_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/tally.h"

namespace {

const char kFirstRowsQuestion[] = "You have not selected any items to graph. Graph the 10 largest?";
const char kFirstSelectedQuestion[] = "Only 10 items can be graphed. Graph the first 10 selected?";
const char kEmptyWarning[] = "You must perform a search first";

// A list of rows with sizes, some selected, some that cannot be read.
class FakeRows final : public GraphRowSource {
public:
    // selectedRows may come in any order: it is turned into one flag per row, so {20, 2, 11} is
    // later met as 2, 11, 20.
    FakeRows(const std::vector<uint64_t>& sizes, const std::vector<int>& selectedRows, const std::vector<int>& failing,
             int announcedSelected)
        : failing(failing), announced(announcedSelected) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            nodes.push_back(std::make_unique<TallyNode>(("row " + std::to_string(i)).c_str(), nullptr));
            nodes.back()->totalBytes = sizes[i];
            selected.push_back(std::find(selectedRows.begin(), selectedRows.end(), static_cast<int>(i)) !=
                               selectedRows.end());
        }
    }

    int32_t RowCount() override { return static_cast<int32_t>(nodes.size()); }
    // The announced count, not a count of the flags, so that a test can let the two disagree.
    int32_t SelectedCount() override { return announced; }
    int32_t ReadRow(int32_t index, bool& isSelected, TallyNode*& node) override {
        // Recorded before the checks, so that a read that fails or lies out of range counts as a
        // read too.
        reads.push_back(index);
        if (index < 0 || index >= RowCount()) return 0;
        // A failed read returns 0 and leaves isSelected and node as the caller had them.
        if (std::find(failing.begin(), failing.end(), index) != failing.end()) return 0;
        isSelected = selected[index];
        node = nodes[index].get();
        return 1;
    }

    // Owns the nodes. The tests compare the pointers in a GraphChoice with these, so the fake has
    // to live until the choice has been checked.
    std::vector<std::unique_ptr<TallyNode>> nodes;
    std::vector<bool> selected;
    std::vector<int> failing;
    std::vector<int> reads;
    int announced;
};

class FakePrompter final : public GraphPrompter {
public:
    explicit FakePrompter(GraphAnswer answer) : answer(answer) {}
    void Warn(const char* text) override { warnings.push_back(text); }
    GraphAnswer Ask(const char* text) override {
        // One answer serves for every question, so a test has to count the questions to notice a
        // second one.
        questions.push_back(text);
        return answer;
    }

    GraphAnswer answer;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
};

// Sizes that grow with the row and never tie: 1000, 1037, 1148, 1333 and so on. The largest ten of
// 25 are therefore rows 15 to 24.
std::vector<uint64_t> Sizes(int count, uint64_t base = 1000) {
    std::vector<uint64_t> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(base + 37 * static_cast<uint64_t>(i) * i);
    return sizes;
}

// Half open: Range(5, 17) is the twelve rows 5 to 16, and Range(0, 0) is empty.
std::vector<int> Range(int from, int to) {
    std::vector<int> rows;
    for (int i = from; i < to; ++i) rows.push_back(i);
    return rows;
}

// The sizes are in display order. The fields chosen and others are looked at only where makeGraph
// is set.
struct Case {
    const char* what;
    std::vector<uint64_t> sizes;
    std::vector<int> selectedRows;
    std::vector<int> failing;
    GraphAnswer answer;
    const char* question; // null: none asked
    bool makeGraph;
    std::vector<int> chosen; // row indexes, in the order of the chart
    bool others;
};

} // namespace

TEST(GraphChoiceTest, RowsQuestionsAndOthers) {
    // In the list sorted by name, the ten largest are 900 down to 100 and the 7 of row 2; the 5,
    // 1, 2 and 3 left over make a remainder of 11. Others depends on rows being left out, not on
    // their size: twelve rows, two of them of size 0, still get it, with a remainder of 0. An
    // unreadable row prevents the graph if it is selected; with none selected it is passed over,
    // as long as some other row can be read.
    const uint64_t big = uint64_t{1} << 40;
    // clang-format off
    const Case cases[] = {
        {"25 rows growing, none selected, Yes: the largest ten", Sizes(25), {}, {}, GraphAnswer::Yes,
         kFirstRowsQuestion, true, Range(15, 25), true},
        {"none selected, sorted by name: the largest ten in the order shown",
         {5, 900, 7, 800, 1, 700, 600, 2, 500, 400, 300, 200, 100, 3}, {}, {}, GraphAnswer::Yes, kFirstRowsQuestion,
         true, {1, 2, 3, 5, 6, 8, 9, 10, 11, 12}, true},
        {"none selected, ties: the first shown of one size", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, {}, {},
         GraphAnswer::Yes, kFirstRowsQuestion, true, Range(0, 10), true},
        {"4 rows, none selected, Yes", Sizes(4), {}, {}, GraphAnswer::Yes, kFirstRowsQuestion, true, Range(0, 4),
         false},
        {"3 of 25 selected: display order, not selection order", Sizes(25), {20, 2, 11}, {}, GraphAnswer::No, nullptr,
         true, {2, 11, 20}, true},
        {"12 selected, Yes: the first ten of them", Sizes(30), {1, 3, 4, 6, 8, 9, 12, 15, 17, 20, 25, 29}, {},
         GraphAnswer::Yes, kFirstSelectedQuestion, true, {1, 3, 4, 6, 8, 9, 12, 15, 17, 20}, true},
        {"all 7 selected", Sizes(7), Range(0, 7), {}, GraphAnswer::No, nullptr, true, Range(0, 7), false},
        {"10 of exactly 10 selected", Sizes(10), Range(0, 10), {}, GraphAnswer::No, nullptr, true, Range(0, 10),
         false},
        {"11 selected of 11: the eleventh goes to Others", Sizes(11), Range(0, 11), {}, GraphAnswer::Yes,
         kFirstSelectedQuestion, true, Range(0, 10), true},
        {"Others of value 0 is still added", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0}, {}, {}, GraphAnswer::Yes,
         kFirstRowsQuestion, true, Range(0, 10), true},
        {"sizes beyond 32 bits", {big * 3, big * 5, big * 7, big * 11}, {1, 3}, {}, GraphAnswer::No, nullptr, true,
         {1, 3}, true},
        {"none selected, No", Sizes(25), {}, {}, GraphAnswer::No, kFirstRowsQuestion, false, {}, false},
        {"none selected, Cancel", Sizes(25), {}, {}, GraphAnswer::Cancel, kFirstRowsQuestion, false, {}, false},
        {"12 selected, No", Sizes(30), Range(5, 17), {}, GraphAnswer::No, kFirstSelectedQuestion, false, {}, false},
        {"12 selected, Cancel", Sizes(30), Range(5, 17), {}, GraphAnswer::Cancel, kFirstSelectedQuestion, false, {},
         false},
        {"the largest rows skip a row that cannot be read", Sizes(12), {}, {3}, GraphAnswer::Yes, kFirstRowsQuestion,
         true, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}, true},
        {"4 rows, one unreadable: Others covers it", Sizes(4), {}, {2}, GraphAnswer::Yes, kFirstRowsQuestion, true,
         {0, 1, 3}, true},
        {"no row can be read: no graph", Sizes(3), {}, {0, 1, 2}, GraphAnswer::Yes, kFirstRowsQuestion, false, {},
         false},
        {"a selected row cannot be read: no graph", Sizes(9), {1, 4, 7}, {4}, GraphAnswer::Yes, nullptr, false, {},
         false},
        {"a failed unselected row does not matter", Sizes(9), {1, 4, 7}, {3}, GraphAnswer::Yes, nullptr, true,
         {1, 4, 7}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRows rows(c.sizes, c.selectedRows, c.failing, static_cast<int>(c.selectedRows.size()));
        FakePrompter prompter(c.answer);
        uint64_t total = 0;
        // The total covers unreadable rows too, so their bytes have to turn up in the remainder:
        // of the four rows with row 2 unreadable, 1148 is left.
        for (uint64_t size : c.sizes) total += size;

        GraphChoice choice = ChooseGraphRows(rows, prompter, total);

        EXPECT_TRUE(prompter.warnings.empty());
        if (c.question != nullptr) {
            // ASSERT, because the next line indexes the list.
            ASSERT_EQ(prompter.questions.size(), 1u);
            EXPECT_EQ(prompter.questions[0], c.question);
        } else {
            EXPECT_TRUE(prompter.questions.empty());
        }
        EXPECT_EQ(choice.makeGraph, c.makeGraph);
        // Without a graph, the rows and the remainder are not compared.
        if (!c.makeGraph) continue;

        ASSERT_EQ(choice.rowCount, static_cast<int32_t>(c.chosen.size()));
        for (size_t i = 0; i < c.chosen.size(); ++i) {
            SCOPED_TRACE("chart row " + std::to_string(i));
            EXPECT_EQ(choice.rows[i], rows.nodes[c.chosen[i]].get());
        }
        EXPECT_EQ(choice.addOthers, c.others);
        // The remainder is what the rows left out add up to.
        uint64_t leftOut = 0;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            if (std::find(c.chosen.begin(), c.chosen.end(), static_cast<int>(i)) == c.chosen.end()) {
                leftOut += c.sizes[i];
            }
        }
        EXPECT_EQ(choice.remainder, leftOut);
    }
}

TEST(GraphChoiceTest, EmptyListWarnsAndAsksNothing) {
    // The second round announces 3 selected rows in a list that has no rows: the empty list has to
    // win over the selection.
    for (int selected : {0, 3}) {
        SCOPED_TRACE("announced selected " + std::to_string(selected));
        FakeRows rows({}, {}, {}, selected);
        FakePrompter prompter(GraphAnswer::Yes);
        // A total above zero must not make the list count as filled either.
        GraphChoice choice = ChooseGraphRows(rows, prompter, 12345);
        ASSERT_EQ(prompter.warnings.size(), 1u);
        EXPECT_EQ(prompter.warnings[0], kEmptyWarning);
        EXPECT_TRUE(prompter.questions.empty());
        EXPECT_FALSE(choice.makeGraph);
        EXPECT_TRUE(rows.reads.empty());
    }
}

TEST(GraphChoiceTest, DeclinedQuestionReadsNoRow) {
    for (GraphAnswer answer : {GraphAnswer::No, GraphAnswer::Cancel}) {
        // 0 and 11 lie on the two sides of the range 1 to 10, in which no question is asked.
        for (int selected : {0, 11}) {
            SCOPED_TRACE("selected " + std::to_string(selected));
            FakeRows rows(Sizes(20), Range(0, selected), {}, selected);
            FakePrompter prompter(answer);
            EXPECT_FALSE(ChooseGraphRows(rows, prompter, 1).makeGraph);
            EXPECT_TRUE(rows.reads.empty());
        }
    }
}

TEST(GraphChoiceTest, StopsReadingOnceTheRowsAreTaken) {
    struct Case {
        const char* what;
        std::vector<int> selectedRows;
        int lastRead;
    };
    // With none selected, every row has to be read, since the last could be the largest. With
    // twelve selected, the tenth of them is row 18, so rows 19 to 39 stay unread.
    const Case cases[] = {
        {"the largest ten: every row", {}, 39},
        {"three selected", {2, 5, 8}, 8},
        {"twelve selected", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRows rows(Sizes(40), c.selectedRows, {}, static_cast<int>(c.selectedRows.size()));
        FakePrompter prompter(GraphAnswer::Yes);
        ChooseGraphRows(rows, prompter, 0);
        // Comparing the whole record also fixes the order of the reads and rules out a row read
        // twice.
        EXPECT_EQ(rows.reads, Range(0, c.lastRead + 1));
    }
}

TEST(GraphChoiceTest, QuestionTexts) {
    char text[GRAPH_QUESTION_SIZE];
    struct Case {
        int selected;
        const char* expected;
    };
    // 1 and 10 are the ends of the range without a question, and 11 is the first count above it.
    const Case cases[] = {
        {0, kFirstRowsQuestion},       {1, nullptr}, {10, nullptr}, {11, kFirstSelectedQuestion},
        {500, kFirstSelectedQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected));
        const char* question = GraphQuestion(c.selected, text);
        if (c.expected == nullptr) {
            EXPECT_EQ(question, nullptr);
        } else {
            ASSERT_NE(question, nullptr);
            EXPECT_STREQ(question, c.expected);
        }
    }
}

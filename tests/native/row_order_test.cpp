#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "engine/tally.h"
#include "fake_platform.h"
#include "results/row_order.h"
#include "results/tally_display.h"

using fake::FakePlatform;

namespace {

class Gather final : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { nodes.push_back(node); }
    std::vector<TallyNode*> nodes;
};

// Folders whose counts, sizes, averages and shares tie in twos and threes,
// with names equal but for case, and more types than one.
void TiedTree(FakePlatform& fs) {
    fs.Type("txt", "Text Document").Type("ini", "configuration settings");
    fs.Folder("R").File("R/a.txt", 100);
    const char* folders[] = {"b", "B2", "c", "Alpha", "alpha2", "d", "E", "f", "g"};
    const uint64_t sizes[] = {100, 100, 300, 0, 300, 100, 7, 7, 300};
    for (int i = 0; i < 9; ++i) {
        const std::string folder = std::string("R/") + folders[i];
        fs.Folder(folder).File(folder + "/x.txt", sizes[i]);
        if (i % 3 == 0) fs.File(folder + "/y.ini", sizes[i]);
    }
}

} // namespace

// Whatever the column and the direction, the rows come in the order of a
// stable sort by the tallies' own comparison: ties keep the order they had.
TEST(SortRows, EveryColumnOrdersAsTheComparisonOfTalliesWithTiesInPlace) {
    FakePlatform fs;
    TiedTree(fs);
    Survey survey(nullptr, nullptr, fs);
    survey.SetRoot("R");
    ASSERT_EQ(survey.Run(), 1);
    Gather folders;
    survey.folders->ForEach(folders);
    Gather types;
    survey.types->ForEachInOrder(types);
    ASSERT_EQ(folders.nodes.size(), 10u);
    ASSERT_EQ(types.nodes.size(), 2u);
    NameOrder names;
    for (const std::vector<TallyNode*>* set : {&folders.nodes, &types.nodes}) {
        std::vector<TallyNode*> rows = *set;
        for (int column = 0; column <= 6; ++column) {
            for (int ascending : {1, 0}) {
                SCOPED_TRACE("column " + std::to_string(column) + (ascending ? " ascending" : " descending"));
                std::vector<TallyNode*> expected = rows;
                std::stable_sort(expected.begin(), expected.end(), [&](const TallyNode* a, const TallyNode* b) {
                    return CompareTo(*a, *b, column, ascending) < 0;
                });
                SortRows(rows, column, ascending, names);
                EXPECT_EQ(rows, expected);
            }
        }
    }
    // The folder rows really move, and three of them tie at 100 bytes, in
    // the walk's order: R, R/B2, R/d.
    std::vector<TallyNode*> rows = folders.nodes;
    SortRows(rows, 2, 1, names);
    std::vector<uint64_t> sizes;
    for (const TallyNode* node : rows) sizes.push_back(node->totalBytes);
    EXPECT_EQ(sizes, (std::vector<uint64_t>{0, 7, 14, 100, 100, 100, 200, 300, 300, 300}));
    EXPECT_EQ(rows[3], folders.nodes[0]);
}

// Names that compare equal share a place; a sort by name meets a row the
// order does not know, or rows of two groups, and learns the rows.
TEST(NameOrder, EqualNamesShareAPlaceAndUnknownRowsAreLearnt) {
    TallyNode b(TextString("b"), nullptr), upperB(TextString("B"), nullptr), a(TextString("a"), nullptr),
        c(TextString("C"), nullptr), z(TextString("z"), nullptr);
    NameOrder names;
    names.Learn({{&b, nullptr, &upperB, &a}, {&z}});
    EXPECT_EQ(names.Size(), 4u) << "the null entry is left out";
    ASSERT_TRUE(names.Knows(&b));
    EXPECT_EQ(names.PlaceOf(&b), names.PlaceOf(&upperB));
    EXPECT_LT(names.PlaceOf(&a), names.PlaceOf(&b));
    EXPECT_EQ(names.PlaceOf(&z), 0u) << "places count within a group";
    EXPECT_FALSE(names.Knows(&c));
    EXPECT_TRUE(names.KnowsAll({&b, &a}));
    EXPECT_TRUE(names.KnowsAll({}));
    EXPECT_FALSE(names.KnowsAll({&b, &c}));
    EXPECT_FALSE(names.KnowsAll({&z, &b})) << "two groups";

    std::vector<TallyNode*> rows = {&z, &b, &a};
    SortRows(rows, 0, 1, names);
    EXPECT_EQ(rows, (std::vector<TallyNode*>{&a, &b, &z}));
    EXPECT_TRUE(names.KnowsAll({&z, &b, &a})) << "learnt as one group";
    EXPECT_FALSE(names.Knows(&upperB)) << "what was learnt before is forgotten";

    rows = {&c, &b, &a, &upperB};
    SortRows(rows, 0, 1, names);
    EXPECT_EQ(rows, (std::vector<TallyNode*>{&a, &b, &upperB, &c}));
    SortRows(rows, 0, 0, names);
    EXPECT_EQ(rows, (std::vector<TallyNode*>{&c, &b, &upperB, &a})) << "equal names keep their order";

    names.Forget();
    EXPECT_EQ(names.Size(), 0u);
    EXPECT_FALSE(names.Knows(&a));
    names.Learn({});
    std::vector<TallyNode*> none;
    SortRows(none, 0, 1, names);
    EXPECT_TRUE(none.empty());
}

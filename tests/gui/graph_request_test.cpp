// View > Graph... on the real main window after real surveys: the warning
// and the two questions (answered by pressing their buttons), the rows that
// reach the new window in display order, "Others", the title, and the
// window's independence from what the list does afterwards.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/pie_chart.h"
#include "tests/gui/graph_test_support.h"
#include "tests/gui/gui_support.h"

namespace {

using graphtest::ChartCopy;
using graphtest::GraphWindowSweeper;
using graphtest::ReadChart;

// Compared in full with the text read from the box, so a change of wording or punctuation in the
// program must be made here too.
const char kFirstRowsQuestion[] = "You have not selected any items to graph. Graph the 10 largest?";
const char kFirstSelectedQuestion[] = "Only 10 items can be graphed. Graph the first 10 selected?";

// 24 folders of one file each below a root with one file of its own: 25 rows
// by folder. One folder holds 5 GB, so the sums need more than 32 bits.
std::vector<gui::FixtureEntry> WideTree() {
    // The sizes all differ, so the order by size has no ties: the root's 77 bytes are the
    // smallest, then 1037 for sub01 and so on up to 22312 for sub24, with sub05 far above at
    // 5368709243. The ten largest are therefore sub05 and sub16 to sub24.
    std::vector<gui::FixtureEntry> entries = {{"own file.txt", 77}};
    for (int i = 1; i <= 24; ++i) {
        char name[32];
        wsprintfA(name, "sub%02d/file.dat", i);
        uint64_t size = i == 5 ? (uint64_t{5} << 30) + 123 : 1000 + 37 * static_cast<uint64_t>(i) * i;
        entries.push_back({name, size});
    }
    return entries;
}

// 7 rows by folder (three of them empty: the root, gamma and gamma\three),
// 4 by root folder.
std::vector<gui::FixtureEntry> SmallTree() {
    // A path ending in a slash stands for a folder without files. By folder the sizes are 100,
    // 200, 300 and 400 with three zeros; by root folder gamma gathers both its files, so the rows
    // are 700, 200, 100 and 0 for the root.
    return {{"alpha/a.txt", 100},
            {"beta/b.txt", 200},
            {"gamma/one/c.txt", 300},
            {"gamma/two/d.txt", 400},
            {"gamma/three/", 0}};
}

// Bytes below each folder path of a fixture, by folder (own files only) or
// by root folder (everything below each immediate subfolder).
std::map<std::string, uint64_t> FolderBytes(const gui::FixtureTree& tree, const std::vector<gui::FixtureEntry>& entries,
                                            bool byRootFolder) {
    // Zero entries are made first and bytes added after, because a folder without files of its own
    // must still be found here when its row is looked up. For gamma/one/c.txt by folder, gamma and
    // gamma/one are entered at 0 and the 300 bytes go to gamma/one; by root folder only gamma is
    // entered, and it gets the 300.
    std::map<std::string, uint64_t> bytes;
    bytes[tree.Root()] = 0;
    for (const gui::FixtureEntry& entry : entries) {
        std::string path = entry.path;
        bool isFolder = path.back() == '/';
        if (isFolder) path.pop_back();
        // Every folder on the way down is a row, even without files.
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            std::string folder = path.substr(0, slash);
            // emplace leaves an entry that is already there alone, so passing through a folder
            // again does not wipe the bytes counted for it.
            if (!byRootFolder || folder.find('/') == std::string::npos) bytes.emplace(tree.Path(folder), 0);
        }
        if (isFolder) {
            if (!byRootFolder || path.find('/') == std::string::npos) bytes.emplace(tree.Path(path), 0);
            continue;
        }
        // The first slash cuts the path down to the immediate subfolder, the last one to the
        // folder that holds the file. With no slash the file lies in the root itself, which owns
        // it in both views.
        size_t slash = byRootFolder ? path.find('/') : path.rfind('/');
        std::string owner = slash == std::string::npos ? tree.Root() : tree.Path(path.substr(0, slash));
        bytes[owner] += entry.size;
    }
    return bytes;
}

// Names are compared without regard to case, hence the walk through the map instead of a find. An
// unknown name fails the test but lets it run on with 0.
uint64_t BytesOf(const std::map<std::string, uint64_t>& bytes, const std::string& name) {
    for (const auto& entry : bytes)
        if (lstrcmpiA(entry.first.c_str(), name.c_str()) == 0) return entry.second;
    ADD_FAILURE() << "no fixture folder named " << name;
    return 0;
}

// The chart a graph of these rows (indexes in display order) must hold.
ChartCopy ExpectedChart(HWND main, const std::map<std::string, uint64_t>& bytes, const std::vector<int>& rows,
                        bool others, const std::string& title) {
    // The row indexes are looked up in the list as it stands now, so call this before the list is
    // sorted, switched or surveyed again, or the names will belong to other rows. The slices go
    // through the real PieChart, so angles, percentages and colours are worked out by the same
    // code as the window's; what is tested is which rows, bytes and title reached it.
    std::vector<std::string> names = gui::Names(main);
    PieChart chart;
    uint64_t chosen = 0, all = 0;
    // The sum runs over the rows of the list, and the chosen rows are distinct ones among them, so
    // the subtraction for Others cannot go below zero.
    for (const std::string& name : names) all += BytesOf(bytes, name);
    for (int row : rows) {
        chart.AddSlice(names[row].c_str(), BytesOf(bytes, names[row]));
        chosen += BytesOf(bytes, names[row]);
    }
    // Decided by the caller and not by the remainder, since an Others of zero bytes is a slice too
    // when some row was left out.
    if (others) chart.AddOthers(all - chosen);
    chart.SetTitle(title.c_str());
    ChartCopy copy;
    copy.present = true;
    copy.title = chart.title;
    copy.total = chart.total;
    for (int i = 0; i < chart.sliceCount; ++i) {
        const PieSlice& s = *chart.slices[i];
        copy.slices.push_back({s.name, s.value, s.startAngle, s.endAngle, s.percent, s.colour});
    }
    return copy;
}

// The upper end is left out: Range(15, 25) gives the ten rows 15 to 24.
std::vector<int> Range(int from, int to) {
    std::vector<int> rows;
    for (int i = from; i < to; ++i) rows.push_back(i);
    return rows;
}

// A surveyed main window showing one view of a fixture.
struct SurveyedApp {
    // In the initialisers the name entries means the parameter, not the member. The body uses
    // EXPECT because a constructor cannot hold an ASSERT, which returns from its function. The
    // view is set after the survey, and the bytes are tallied by the same view so that they match
    // the rows on show.
    SurveyedApp(const std::vector<gui::FixtureEntry>& entries, UINT view) : entries(entries), tree(entries) {
        EXPECT_TRUE(gui::RunSurvey(app, tree.Root()));
        gui::Command(app, view);
        bytes = FolderBytes(tree, entries, view == IDM_BYROOTFOLDER);
    }
    void Select(const std::vector<int>& rows) {
        for (int row : rows) gui::SelectRow(app, row);
    }

    // Members are destroyed in reverse order, so the window goes before the fixture folders it
    // surveyed. Keep the tree declared ahead of the app.
    std::vector<gui::FixtureEntry> entries;
    gui::FixtureTree tree;
    gui::AppWindow app;
    std::map<std::string, uint64_t> bytes;
};

// What the watcher found out about the buttons of the box it answered.
struct Buttons {
    // Atomic, so the callback may fill them in on another thread than the one where the test reads
    // them.
    std::atomic<bool> yes{false}, no{false}, cancel{false}, ok{false};
};

std::function<void(HWND)> ReadButtons(Buttons& buttons) {
    // Holds a reference, so the Buttons must outlive the watcher; the tests declare them ahead of
    // the watcher's block. GetDlgItem gives null for an id the box has no control for, which is
    // how a missing button shows.
    return [&buttons](HWND box) {
        buttons.yes = GetDlgItem(box, IDYES) != nullptr;
        buttons.no = GetDlgItem(box, IDNO) != nullptr;
        buttons.cancel = GetDlgItem(box, IDCANCEL) != nullptr;
        buttons.ok = GetDlgItem(box, IDOK) != nullptr;
    };
}

} // namespace

TEST(GraphRequestTest, EmptyListWarnsAndMakesNoWindow) {
    GraphWindowSweeper sweeper;
    gui::AppWindow app;
    Buttons buttons;
    {
        gui::DialogWatcher watcher("Plinkard", IDOK, ReadButtons(buttons));
        gui::Command(app, IDM_GRAPH);
        ASSERT_EQ(watcher.Count(), 1);
        gui::SeenBox box = watcher.Seen()[0];
        ASSERT_EQ(box.texts.size(), 1u);
        EXPECT_EQ(box.texts[0], "You must perform a search first");
        EXPECT_EQ(box.owner, app.Handle());
        // With a null instance LoadIcon returns the shared system icon, so equal handles mean the
        // same icon.
        EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_EXCLAMATION));
    }
    EXPECT_TRUE(buttons.ok);
    EXPECT_FALSE(buttons.yes);
    EXPECT_FALSE(buttons.no);
    EXPECT_TRUE(sweeper.New().empty());
}

TEST(GraphRequestTest, TheLargestTenRowsAndOthersWhenNoneSelected) {
    GraphWindowSweeper sweeper;
    // Worked through: the ten largest rows hold 5368853663 bytes and the other fifteen 59032, so
    // the chart's total must be 5368912695, more than 32 bits can carry.
    SurveyedApp s(WideTree(), IDM_BYFOLDER);
    ASSERT_EQ(gui::RowCount(s.app), 25);
    Buttons buttons;
    {
        gui::DialogWatcher watcher("Plinkard", IDYES, ReadButtons(buttons));
        gui::Command(s.app, IDM_GRAPH);
        ASSERT_EQ(watcher.Count(), 1);
        gui::SeenBox box = watcher.Seen()[0];
        ASSERT_EQ(box.texts.size(), 1u);
        EXPECT_EQ(box.texts[0], kFirstRowsQuestion);
        EXPECT_EQ(box.owner, s.app.Handle());
        EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_QUESTION));
    }
    EXPECT_TRUE(buttons.yes && buttons.no && buttons.cancel);

    std::vector<HWND> made = sweeper.New();
    ASSERT_EQ(made.size(), 1u);
    HWND graph = made[0];
    EXPECT_EQ(gui::WindowText(graph), "Plinkard Graph");
    EXPECT_TRUE(IsWindowVisible(graph));
    EXPECT_EQ(GetParent(graph), nullptr);
    // Asked separately because GetParent reports an owner only for popup windows; an overlapped
    // window with an owner would pass the check above.
    EXPECT_EQ(GetWindow(graph, GW_OWNER), nullptr);
    // The style is a group of bits (caption, system menu, sizing border, minimise and maximise
    // boxes), and comparing with the whole mask demands every one of them.
    EXPECT_EQ(GetWindowLongA(graph, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);

    ChartCopy chart = ReadChart(graph);
    // The list opens largest first: its first ten rows are the ten largest.
    EXPECT_EQ(chart, ExpectedChart(s.app, s.bytes, Range(0, 10), true, s.tree.Root()));
    EXPECT_EQ(chart.title, s.tree.Root());
    ASSERT_EQ(chart.slices.size(), 11u);
    EXPECT_EQ(chart.slices[10].name, "Others");
    // Every byte of the survey is in the chart once.
    uint64_t all = 0;
    for (const gui::FixtureEntry& entry : s.entries) all += entry.size;
    EXPECT_EQ(chart.total, all);
}

// The cases sit on both sides of the limit: ten selected rows are taken without a question, while
// 12 or 25 bring it up and are cut to the first ten in display order. Others appears whenever a
// row stays out of the chart, so it is missing only where all 7 rows are charted.
TEST(GraphRequestTest, RowsChosenBySelectionInDisplayOrder) {
    struct Case {
        const char* what;
        bool wide; // the 25-row tree, or the 7-row one
        std::vector<int> select;
        const char* question; // null: none may be asked
        std::vector<int> chartRows;
        bool others;
    };
    // clang-format off
    const Case cases[] = {
        {"3 of 25, selected out of order", true, {20, 2, 11}, nullptr, {2, 11, 20}, true},
        {"12 of 25: the first ten of them", true, {0, 1, 3, 5, 7, 8, 9, 12, 14, 17, 21, 24}, kFirstSelectedQuestion,
         {0, 1, 3, 5, 7, 8, 9, 12, 14, 17}, true},
        {"all 25", true, Range(0, 25), kFirstSelectedQuestion, Range(0, 10), true},
        {"10 of 25", true, Range(15, 25), nullptr, Range(15, 25), true},
        {"all 7", false, Range(0, 7), nullptr, Range(0, 7), false},
        {"one of 7", false, {4}, nullptr, {4}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphWindowSweeper sweeper;
        // A fresh window for each case, so no selection is left over from the one before.
        SurveyedApp s(c.wide ? WideTree() : SmallTree(), IDM_BYFOLDER);
        ASSERT_EQ(gui::RowCount(s.app), c.wide ? 25 : 7);
        s.Select(c.select);
        {
            gui::DialogWatcher watcher("Plinkard", IDYES);
            gui::Command(s.app, IDM_GRAPH);
            if (c.question == nullptr) {
                // The watcher would press Yes if a box came up, so an unwanted question shows as a
                // wrong count here.
                EXPECT_EQ(watcher.Count(), 0);
            } else {
                ASSERT_EQ(watcher.Count(), 1);
                EXPECT_EQ(watcher.LastText(), c.question);
            }
        }
        std::vector<HWND> made = sweeper.New();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(ReadChart(made[0]), ExpectedChart(s.app, s.bytes, c.chartRows, c.others, s.tree.Root()));
    }
}

// The question speaks of the 10 largest even when there are only four rows. Yes then charts all
// four, which leaves nothing for Others.
TEST(GraphRequestTest, FewRowsNoneSelectedHaveNoOthers) {
    GraphWindowSweeper sweeper;
    SurveyedApp s(SmallTree(), IDM_BYROOTFOLDER);
    ASSERT_EQ(gui::RowCount(s.app), 4);
    {
        gui::DialogWatcher watcher("Plinkard", IDYES);
        gui::Command(s.app, IDM_GRAPH);
        ASSERT_EQ(watcher.Count(), 1);
        EXPECT_EQ(watcher.LastText(), kFirstRowsQuestion);
    }
    std::vector<HWND> made = sweeper.New();
    ASSERT_EQ(made.size(), 1u);
    ChartCopy chart = ReadChart(made[0]);
    EXPECT_EQ(chart, ExpectedChart(s.app, s.bytes, Range(0, 4), false, s.tree.Root()));
    EXPECT_EQ(chart.slices.size(), 4u);
}

TEST(GraphRequestTest, OthersOfZeroBytesIsStillSent) {
    GraphWindowSweeper sweeper;
    SurveyedApp s(SmallTree(), IDM_BYFOLDER);
    std::vector<std::string> names = gui::Names(s.app);
    std::vector<int> withBytes;
    // Picks the four folders that have files and leaves out the three empty ones, so the rows not
    // charted add up to exactly zero. Four rows are below the limit, so no question comes up and
    // no watcher is needed.
    for (int row = 0; row < static_cast<int>(names.size()); ++row)
        if (BytesOf(s.bytes, names[row]) > 0) withBytes.push_back(row);
    ASSERT_EQ(withBytes.size(), 4u);
    s.Select(withBytes);
    gui::Command(s.app, IDM_GRAPH);
    std::vector<HWND> made = sweeper.New();
    ASSERT_EQ(made.size(), 1u);
    ChartCopy chart = ReadChart(made[0]);
    EXPECT_EQ(chart, ExpectedChart(s.app, s.bytes, withBytes, true, s.tree.Root()));
    ASSERT_EQ(chart.slices.size(), 5u);
    EXPECT_EQ(chart.slices[4].name, "Others");
    EXPECT_EQ(chart.slices[4].value, 0u);
    // A share of zero bytes takes no part of the circle, so the slice ends at the angle where it
    // starts.
    EXPECT_EQ(chart.slices[4].startAngle, chart.slices[4].endAngle);
}

TEST(GraphRequestTest, NoOrCancelLeavesNoWindow) {
    struct Case {
        const char* what;
        std::vector<int> select;
        int button;
        const char* question;
    };
    const Case cases[] = {
        {"none selected, No", {}, IDNO, kFirstRowsQuestion},
        {"none selected, Cancel", {}, IDCANCEL, kFirstRowsQuestion},
        {"12 selected, No", Range(3, 15), IDNO, kFirstSelectedQuestion},
        {"12 selected, Cancel", Range(3, 15), IDCANCEL, kFirstSelectedQuestion},
    };
    SurveyedApp s(WideTree(), IDM_BYFOLDER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cases share one surveyed window, so the selection of the case before has to be
        // cleared by hand; otherwise it would add to this one and could change the question.
        for (int row = 0; row < gui::RowCount(s.app); ++row) gui::SelectRow(s.app, row, false);
        s.Select(c.select);
        GraphWindowSweeper sweeper;
        {
            gui::DialogWatcher watcher("Plinkard", c.button);
            gui::Command(s.app, IDM_GRAPH);
            ASSERT_EQ(watcher.Count(), 1);
            EXPECT_EQ(watcher.LastText(), c.question);
        }
        // Handles whatever is still queued first, so a window that opened late would be caught as
        // well.
        gui::PumpPending();
        EXPECT_TRUE(sweeper.New().empty());
    }
}

// Sorted by name, the graph still takes the ten largest rows, in the order
// the list shows them.
TEST(GraphRequestTest, SortedListIsChartedInItsDisplayOrder) {
    GraphWindowSweeper sweeper;
    SurveyedApp s(WideTree(), IDM_BYFOLDER);
    std::vector<std::string> before = gui::Names(s.app);
    gui::ClickHeader(s.app, 0); // by name
    std::vector<std::string> after = gui::Names(s.app);
    // If the click changed nothing, the rest would pass without testing a sorted list.
    ASSERT_NE(before, after);
    std::vector<int> largest;
    // The first ten names of the old order are the largest folders. Walking the new order from the
    // top collects their present row numbers in rising order, which is the order the slices must
    // have.
    for (size_t row = 0; row < after.size(); ++row)
        if (std::find(before.begin(), before.begin() + 10, after[row]) != before.begin() + 10)
            largest.push_back(static_cast<int>(row));
    ASSERT_EQ(largest.size(), 10u);
    {
        gui::DialogWatcher watcher("Plinkard", IDYES);
        gui::Command(s.app, IDM_GRAPH);
        ASSERT_EQ(watcher.Count(), 1);
    }
    std::vector<HWND> made = sweeper.New();
    ASSERT_EQ(made.size(), 1u);
    ChartCopy chart = ReadChart(made[0]);
    EXPECT_EQ(chart, ExpectedChart(s.app, s.bytes, largest, true, s.tree.Root()));
    // Compares the names with the list directly, without going through ExpectedChart.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(chart.slices[i].name, after[largest[i]]);
}

TEST(GraphRequestTest, GraphOutlivesSortsViewsAndNewSurveys) {
    GraphWindowSweeper sweeper;
    SurveyedApp s(WideTree(), IDM_BYFOLDER);
    // Three rows without a question; together with Others they make the four slices checked below.
    s.Select({1, 4, 6});
    gui::Command(s.app, IDM_GRAPH);
    std::vector<HWND> made = sweeper.New();
    ASSERT_EQ(made.size(), 1u);
    HWND graph = made[0];
    // This copy is the yardstick for everything after it. ExpectedChart would not do, because it
    // reads the list, which the following steps change.
    ChartCopy first = ReadChart(graph);
    ASSERT_EQ(first.slices.size(), 4u);

    gui::ClickHeader(s.app, 1);
    EXPECT_EQ(ReadChart(graph), first);
    gui::Command(s.app, IDM_BYTYPE);
    EXPECT_EQ(ReadChart(graph), first);
    gui::Command(s.app, IDM_BYROOTFOLDER);
    EXPECT_EQ(ReadChart(graph), first);
    {
        // A new survey frees every tally the chart's rows came from.
        gui::FixtureTree other(SmallTree());
        ASSERT_TRUE(gui::RunSurvey(s.app, other.Root()));
    }
    EXPECT_EQ(ReadChart(graph), first);
    // RDW_UPDATENOW paints before the call returns, so the window has to draw itself after the old
    // survey's data is gone. The chart is read once more afterwards to see that painting left it
    // unchanged.
    RedrawWindow(graph, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    gui::PumpPending();
    EXPECT_TRUE(IsWindow(graph));
    EXPECT_EQ(ReadChart(graph), first);
}

TEST(GraphRequestTest, SeveralGraphWindowsAtOnce) {
    GraphWindowSweeper sweeper;
    SurveyedApp s(WideTree(), IDM_BYFOLDER);
    struct Made {
        HWND window;
        ChartCopy chart;
    };
    std::vector<Made> graphs;
    // The empty selection brings up the question, answered with Yes, and charts the first ten
    // rows; the others go straight to a graph. Each leaves some of the 25 rows out, so Others is
    // expected every time.
    const std::vector<std::vector<int>> selections = {{}, {1, 3}, {0}, {7, 8, 9}};
    for (const std::vector<int>& rows : selections) {
        for (int row = 0; row < gui::RowCount(s.app); ++row) gui::SelectRow(s.app, row, false);
        s.Select(rows);
        // Earlier graphs stay open and New() goes on listing them, so the new window is found as
        // the one handle that was not there before the command.
        std::vector<HWND> before = sweeper.New();
        {
            gui::DialogWatcher watcher("Plinkard", IDYES);
            gui::Command(s.app, IDM_GRAPH);
        }
        std::vector<HWND> now = sweeper.New();
        ASSERT_EQ(now.size(), before.size() + 1);
        for (HWND window : now) {
            if (std::find(before.begin(), before.end(), window) == before.end()) {
                std::vector<int> chartRows = rows.empty() ? Range(0, 10) : rows;
                ChartCopy chart = ReadChart(window);
                EXPECT_EQ(chart, ExpectedChart(s.app, s.bytes, chartRows, true, s.tree.Root()));
                graphs.push_back({window, chart});
            }
        }
    }
    // Makes sure each selection gave one graph, so that index 1 below exists and stands for the
    // rows 1 and 3.
    ASSERT_EQ(graphs.size(), selections.size());
    // Closing one leaves the others as they were.
    SendMessageA(graphs[1].window, WM_CLOSE, 0, 0);
    gui::PumpPending();
    EXPECT_FALSE(IsWindow(graphs[1].window));
    for (size_t i = 0; i < graphs.size(); ++i) {
        if (i == 1) continue;
        SCOPED_TRACE("graph " + std::to_string(i));
        ASSERT_TRUE(IsWindow(graphs[i].window));
        EXPECT_EQ(ReadChart(graphs[i].window), graphs[i].chart);
    }
}

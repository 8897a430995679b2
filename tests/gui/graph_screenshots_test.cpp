// Real graph windows made by View > Graph... and read back from the screen:
// eleven slices, a single slice, and a chart with zero-value slices. Each
// wedge shows its colour on its own middle ray, clockwise from 3 o'clock,
// with its label's ink beyond its rim. When PLINKARD_SHOTS names a folder
// (scripts/screenshots-in-process.sh), each window is also saved there.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph_layout.h"
#include "graph/pie_chart.h"
#include "tests/gui/graph_test_support.h"
#include "tests/gui/gui_support.h"

namespace {

using graphtest::Canvas;
using graphtest::ChartCopy;

void Shoot(HWND window, const char* name) {
    const char* folder = std::getenv("PLINKARD_SHOTS");
    if (folder == nullptr || *folder == '\0') return;
    EXPECT_TRUE(gui::SaveScreenshot(window, std::string(folder) + "\\" + name + ".bmp"));
}

// Places the window at (x, y) with a client area of width x height and waits
// for its paint.
void Place(HWND window, int x, int y, int width, int height) {
    SetWindowPos(window, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    SetWindowPos(window, HWND_TOP, x, y, width + (frame.right - frame.left) - client.right,
                 height + (frame.bottom - frame.top) - client.bottom, SWP_SHOWWINDOW);
    UpdateWindow(window);
    gui::PumpFor(200);
}

// Makes a graph with View > Graph... (answering Yes if asked) and returns it.
HWND RequestGraph(HWND main) {
    std::vector<HWND> before = graphtest::GraphWindows();
    {
        gui::DialogWatcher watcher("Plinkard", IDYES);
        gui::Command(main, IDM_GRAPH);
    }
    for (HWND window : graphtest::GraphWindows())
        if (std::find(before.begin(), before.end(), window) == before.end()) return window;
    return nullptr;
}

// Checks on the screen's pixels that each slice with a wedge of at least 15
// degrees shows its colour along its middle ray and its label outside the
// ellipse; a slice without a wedge has no pixel of its colour in the pie.
void CheckOnScreen(HWND window, const ChartCopy& chart) {
    RECT client;
    GetClientRect(window, &client);
    Canvas screen(client.right, client.bottom);
    gui::CaptureClient(window, screen);

    GraphAreas areas = ComputeAreas(client.right, client.bottom);
    const Box& pie = areas.pie;
    int measured = 0;
    for (size_t i = 0; i < chart.slices.size(); ++i) {
        const graphtest::SliceCopy& slice = chart.slices[i];
        SCOPED_TRACE("slice " + std::to_string(i) + " " + slice.name);
        WedgeGeometry g = ComputeWedge(pie, slice.startAngle, slice.endAngle, slice.percent);
        if (!g.drawn) {
            // A later wedge in the same colour does not exist: colours are unique.
            EXPECT_EQ(screen.Count(slice.colour, pie.left, pie.top, pie.right, pie.bottom), 0);
            continue;
        }
        if (slice.endAngle - slice.startAngle < 15) continue;
        ++measured;
        for (double fraction : {0.35, 0.65, 0.9}) {
            POINT p = graphtest::InsideWedge(g, slice.startAngle, slice.endAngle, fraction);
            EXPECT_EQ(screen.At(p.x, p.y), slice.colour) << "at (" << p.x << ", " << p.y << ")";
        }
        // Ink right at the label's anchor side, beyond the rim of the ellipse.
        int left = g.labelHorizontal == LabelHorizontal::Left ? g.labelAnchor.x : g.labelAnchor.x - 12;
        int top = g.labelVertical == LabelVertical::Top ? g.labelAnchor.y : g.labelAnchor.y - 10;
        int ink = 0;
        for (int y = top; y < top + 10; ++y) {
            for (int x = left; x < left + 12; ++x) {
                double hw = (g.ellipse.right - g.ellipse.left) / 2.0 + 1,
                       hh = (g.ellipse.bottom - g.ellipse.top) / 2.0 + 1;
                double dx = (x - g.centre.x) / hw, dy = (y - g.centre.y) / hh;
                if (dx * dx + dy * dy > 1.0 && screen.At(x, y) == 0) ++ink;
            }
        }
        EXPECT_GT(ink, 0) << "no label ink outside the ellipse near (" << g.labelAnchor.x << ", " << g.labelAnchor.y
                          << ")";
    }
    EXPECT_GT(measured, 0);
}

std::vector<gui::FixtureEntry> ElevenSliceTree() {
    std::vector<gui::FixtureEntry> entries;
    const char* names[] = {"Documents", "Music",   "Pictures", "Videos",  "Downloads", "Projects", "Games",
                           "Mail",      "Backups", "Fonts",    "Drivers", "Temp",      "Logs",     "Cache"};
    uint64_t size = 9000000;
    for (const char* name : names) {
        entries.push_back({std::string(name) + "/data.bin", size});
        size = size * 4 / 5;
    }
    return entries;
}

} // namespace

TEST(GraphScreenshotTest, ElevenSlices) {
    graphtest::GraphWindowSweeper sweeper;
    gui::FixtureTree tree(ElevenSliceTree());
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYROOTFOLDER);
    gui::ClickHeader(app, 2);
    gui::ClickHeader(app, 2); // largest first
    HWND graph = RequestGraph(app);
    ASSERT_NE(graph, nullptr);
    Place(graph, 0, 0, 640, 480);
    ChartCopy chart = graphtest::ReadChart(graph);
    ASSERT_EQ(chart.slices.size(), 11u);
    CheckOnScreen(graph, chart);
    Shoot(graph, "graph-eleven-slices");
}

TEST(GraphScreenshotTest, SingleSlice) {
    graphtest::GraphWindowSweeper sweeper;
    gui::FixtureTree tree({{"only.txt", 123456}});
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYROOTFOLDER);
    ASSERT_EQ(gui::RowCount(app), 1);
    HWND graph = RequestGraph(app);
    ASSERT_NE(graph, nullptr);
    Place(graph, 0, 0, 410, 310);
    ChartCopy chart = graphtest::ReadChart(graph);
    ASSERT_EQ(chart.slices.size(), 1u);
    EXPECT_EQ(chart.slices[0].startAngle, 0);
    EXPECT_EQ(chart.slices[0].endAngle, 360);
    CheckOnScreen(graph, chart);
    Shoot(graph, "graph-single-slice");
}

TEST(GraphScreenshotTest, ZeroValueSlices) {
    graphtest::GraphWindowSweeper sweeper;
    gui::FixtureTree tree(
        {{"alpha/a.txt", 1000}, {"beta/", 0}, {"gamma/g.txt", 3000}, {"delta/", 0}, {"epsilon/e.txt", 2000}});
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    ASSERT_EQ(gui::RowCount(app), 6);
    for (int row = 0; row < 6; ++row) gui::SelectRow(app, row);
    HWND graph = RequestGraph(app);
    ASSERT_NE(graph, nullptr);
    Place(graph, 0, 0, 500, 360);
    ChartCopy chart = graphtest::ReadChart(graph);
    ASSERT_EQ(chart.slices.size(), 6u);
    int zero = 0;
    for (const auto& slice : chart.slices) zero += slice.value == 0 ? 1 : 0;
    EXPECT_EQ(zero, 3); // the root, beta and delta
    CheckOnScreen(graph, chart);
    Shoot(graph, "graph-zero-value-slices");
}

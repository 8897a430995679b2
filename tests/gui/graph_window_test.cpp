// The graph window: its chart filled by the two private messages, the window
// without a chart, and what its paint puts where (into a memory bitmap and on
// the screen), with the fonts it asks for.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graph/graph_layout.h"
#include "ui/graph_window.h"
#include "graph/pie_chart.h"
#include "tests/gui/graph_test_support.h"
#include "tests/gui/gui_support.h"

namespace {

using graphtest::Canvas;
using graphtest::ChartCopy;
using graphtest::GraphWindowSweeper;
using graphtest::ReadChart;
using gui::CaptureClient;

// Outlines, labels, legend names and the title are all drawn in black, so a count of this colour
// says something only in a box where one of them alone can fall.
constexpr uint32_t kBlack = 0x000000;

uint32_t Colour(int index) { return SliceColour(index); }

// Takes the place of the real chart maker and acts like one that failed, which gives a window
// whose slot 0 stays null.
PieChart* NoChart() { return nullptr; }

// Restores the chart maker however the test ends.
class NoChartScope {
public:
    // The initialiser reads the maker before the body replaces it; the destructor then puts that
    // same pointer back, also when a failed ASSERT leaves the test early. CreateGraphChart is a
    // global, so without this the windows of later tests would get no chart either.
    NoChartScope() : saved(CreateGraphChart) { CreateGraphChart = NoChart; }
    ~NoChartScope() { CreateGraphChart = saved; }

private:
    PieChart* (*saved)();
};

// The background has to come first, since it would otherwise cover the chart.
// ScreenShowsWhatThePaintDraws relies on these two calls giving the same pixels as the window's
// own painting.
void PaintChart(const PieChart& chart, Canvas& canvas) {
    PaintBackground(canvas.dc, canvas.Client());
    Paint(chart, canvas.dc, canvas.Client());
}

// Scales the distance from the centre by the half sizes, each widened by margin, and compares its
// square with 1. For a box of 100 x 60 at the origin the half sizes are 50 and 30 and the centre
// is (50, 30): the point (101, 30) gives 51/50 with margin 0 and is outside, but 51/52 with margin
// 2 and is inside.
bool InsideEllipse(const Box& e, int x, int y, double margin) {
    double hw = (e.right - e.left) / 2.0, hh = (e.bottom - e.top) / 2.0;
    double cx = e.left + hw, cy = e.top + hh;
    double dx = (x - cx) / (hw + margin), dy = (y - cy) / (hh + margin);
    return dx * dx + dy * dy <= 1.0;
}

// Black pixels in a box that lie clearly outside the ellipse.
int BlackOutsideEllipse(const Canvas& canvas, const Box& e, int left, int top, int right, int bottom) {
    // The margin of 2 pixels keeps the black outline of the rim out of the count, so that what
    // remains is label ink. The box is half open: the column at right and the row at bottom are
    // not read.
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (canvas.At(x, y) == kBlack && !InsideEllipse(e, x, y, 2.0)) ++n;
    return n;
}

// Measures with the font that CreateLegendFont gives for this legend area. The tests hand the
// result to ComputeLegendLine as the text height, so it has to come from the same area as the
// painted legend or the expected squares would drift from the drawn ones.
int LegendTextHeight(const Canvas& canvas, const Box& legend, const char* name) {
    HFONT font = CreateLegendFont(legend);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    SIZE size{};
    GetTextExtentPoint32A(canvas.dc, name, lstrlenA(name), &size);
    // The font must leave the context before it is deleted, because GDI does not free a font that
    // is still selected.
    SelectObject(canvas.dc, old);
    DeleteObject(font);
    return size.cy;
}

} // namespace

TEST(GraphWindowTest, ChartStartsEmptyAndTakesSlicesAndTitle) {
    GraphWindowSweeper sweeper;
    HWND window = graphtest::MakeGraphWindow({}, nullptr, 410, 310);
    ASSERT_NE(window, nullptr);
    // Four extra bytes hold one 32-bit pointer: the chart pointer that ReadChart takes from slot
    // 0. This expectation ties the test to a 32-bit build.
    EXPECT_EQ(GetClassLongA(window, GCL_CBWNDEXTRA), 4);
    ChartCopy empty = ReadChart(window);
    ASSERT_TRUE(empty.present);
    // MakeGraphWindow was given a null title and so sent no GM_SETTITLE; this is the title a new
    // chart has by itself.
    EXPECT_EQ(empty.title, "Plinkard");
    EXPECT_TRUE(empty.slices.empty());

    // The record's value: eight bytes right after the name's buffer, least
    // significant first, written here byte by byte.
    unsigned char raw[PATH_TEXT_SIZE + 8] = {};
    // Filling a plain byte buffer goes round SliceRecord and SetSliceValue, so the message's
    // memory layout is checked by itself. The slices sent further down use those helpers, and both
    // ways have to agree.
    std::strcpy(reinterpret_cast<char*>(raw), "Bitmap Image");
    const unsigned char valueBytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    std::memcpy(raw + PATH_TEXT_SIZE, valueBytes, 8);
    EXPECT_EQ(SendMessageA(window, GM_ADDSLICE, 0, reinterpret_cast<LPARAM>(raw)), 0);

    // The second value is chosen so that the sum comes close to the 64-bit limit without wrapping:
    // the first two slices and "Text Document" add up to 0xFFFFFFFFFFFFFFF1, which is 14 below the
    // maximum. "Others" adds zero.
    const graphtest::NamedValue more[] = {
        {"Text Document", 1},
        {"C:\\Data\\Photos", 0xFFFFFFFFFFFFFFF0ull - 0x0807060504030201ull},
        {"Others", 0},
    };
    for (const auto& slice : more) graphtest::SendSlice(window, slice.name.c_str(), slice.value);
    const char title[] = "C:\\Data";
    EXPECT_EQ(SendMessageA(window, GM_SETTITLE, 0, reinterpret_cast<LPARAM>(title)), 0);

    // The same slices given to a chart directly are the reference.
    PieChart reference;
    // Angles and percentages are compared with a chart filled by direct calls, so this test shows
    // that the messages deliver the same data; it does not work the angles out independently.
    reference.AddSlice("Bitmap Image", 0x0807060504030201ull);
    for (const auto& slice : more) reference.AddSlice(slice.name.c_str(), slice.value);
    ChartCopy got = ReadChart(window);
    ASSERT_EQ(got.slices.size(), 4u);
    EXPECT_EQ(got.title, "C:\\Data");
    EXPECT_EQ(got.total, 0xFFFFFFFFFFFFFFF1ull);
    EXPECT_EQ(got.slices[0].name, "Bitmap Image");
    EXPECT_EQ(got.slices[0].value, 0x0807060504030201ull);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("slice " + std::to_string(i));
        EXPECT_EQ(got.slices[i].name, reference.slices[i]->name);
        EXPECT_EQ(got.slices[i].value, reference.slices[i]->value);
        EXPECT_EQ(got.slices[i].startAngle, reference.slices[i]->startAngle);
        EXPECT_EQ(got.slices[i].endAngle, reference.slices[i]->endAngle);
        EXPECT_EQ(got.slices[i].percent, reference.slices[i]->percent);
        EXPECT_EQ(got.slices[i].colour, Colour(i));
    }
    // The last slice has the value 0 and so no wedge, yet its end angle still closes the circle.
    EXPECT_EQ(got.slices[3].endAngle, 360);
}

TEST(GraphWindowTest, TwelfthSliceIsIgnored) {
    GraphWindowSweeper sweeper;
    HWND window = graphtest::MakeGraphWindow({}, nullptr, 300, 200);
    ASSERT_NE(window, nullptr);
    // Fills the chart up to its limit with the values 100 to 110, so that the next slice is the
    // first one too many.
    for (int i = 0; i < 11; ++i) graphtest::SendSlice(window, ("row " + std::to_string(i)).c_str(), 100 + i);
    ChartCopy eleven = ReadChart(window);
    ASSERT_EQ(eleven.slices.size(), 11u);
    graphtest::SendSlice(window, "twelfth", 5000);
    // The comparison covers title, total and every slice's angles, percentage and colour. A
    // twelfth slice that was dropped from the list but still added its 5000 to the total would
    // fail here.
    EXPECT_EQ(ReadChart(window), eleven);
}

TEST(GraphWindowTest, WithoutChartOpensAndPaintsOnlyItsBackground) {
    GraphWindowSweeper sweeper;
    HWND window;
    {
        // The scope ends as soon as the window is made, so the real maker is back for the messages
        // below. They show that a window which started without a chart does not get one later.
        NoChartScope noChart;
        window = graphtest::MakeGraphWindow({{"Text Document", 10}, {"Others", 30}}, "C:\\Data", 410, 310, 20, 20);
    }
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(ReadChart(window).present);

    // Every later message finds no chart and leaves it so.
    graphtest::SendSlice(window, "late", 7);
    const char title[] = "late title";
    SendMessageA(window, GM_SETTITLE, 0, reinterpret_cast<LPARAM>(title));
    SetWindowPos(window, HWND_TOP, 20, 20, 500, 400, SWP_SHOWWINDOW);
    // RDW_UPDATENOW paints before the call returns, so the path without a chart runs here at the
    // new size as well.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    gui::PumpFor(100);
    EXPECT_FALSE(ReadChart(window).present);

    RECT client;
    GetClientRect(window, &client);
    Canvas canvas(client.right, client.bottom);
    CaptureClient(window, canvas);
    // Not one client pixel may differ from the button face: the slices and titles sent above must
    // leave no trace.
    EXPECT_EQ(canvas.CountOther(graphtest::ButtonFace(), 0, 0, canvas.width, canvas.height), 0);

    // Destroys the window here instead of leaving it to the sweeper, so that closing without a
    // chart is part of what the test checks.
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
}

TEST(GraphWindowTest, WedgesRunClockwiseFromThreeOClockWithLabelsOutside) {
    PieChart chart;
    // The values 1, 1 and 2 of a total of 4 give 25%, 25% and 50%, that is the angles 0-90, 90-180
    // and 180-360.
    chart.AddSlice("first", 1);
    chart.AddSlice("second", 1);
    chart.AddSlice("third", 2);
    chart.SetTitle("C:\\Data");
    Canvas canvas(410, 310);
    PaintChart(chart, canvas);

    GraphAreas areas = ComputeAreas(410, 310);
    for (int i = 0; i < chart.sliceCount; ++i) {
        const PieSlice& slice = *chart.slices[i];
        SCOPED_TRACE(std::string("slice ") + slice.name);
        WedgeGeometry g = ComputeWedge(areas.pie, slice.startAngle, slice.endAngle, slice.percent);
        // The sample points stay clear of the centre and the rim, where the black outline would
        // hide the slice's colour.
        for (double fraction : {0.3, 0.6, 0.9}) {
            POINT p = graphtest::InsideWedge(g, slice.startAngle, slice.endAngle, fraction);
            EXPECT_EQ(canvas.At(p.x, p.y), slice.colour) << "at (" << p.x << ", " << p.y << ")";
        }
    }
    // Screen directions, independent of the geometry: 0-90 is the lower
    // right quarter, 90-180 the lower left, 180-360 the upper half.
    EXPECT_EQ(canvas.At(115 + 30, 185 + 30), Colour(0));
    EXPECT_EQ(canvas.At(115 - 30, 185 + 30), Colour(1));
    EXPECT_EQ(canvas.At(115, 185 - 50), Colour(2));
    // This point is 50 to the right and 5 up, about 354 degrees clockwise, so it shows that the
    // third wedge runs on almost to 3 o'clock.
    EXPECT_EQ(canvas.At(115 + 50, 185 - 5), Colour(2));
    // Outlined in black, the radii meet at the centre.
    EXPECT_EQ(canvas.At(115, 185), kBlack);
    // Outside the ellipse the pie area keeps the background.
    EXPECT_EQ(canvas.At(27, 82), graphtest::ButtonFace());
    EXPECT_EQ(canvas.At(200, 285), graphtest::ButtonFace());

    // Labels: 25% left and top at (168, 246); 25% right and top at (62,
    // 246); 50% right on its baseline at (115, 98). Each has ink beside its
    // anchor, outside the ellipse.
    Box e = ComputeWedge(areas.pie, 0, 90, 25).ellipse;
    // Each box starts at the anchor and extends the way its text runs: right and down for left and
    // top, left and down for right and top, left and up for right on the baseline. The first
    // wedge's ellipse serves for all three labels.
    EXPECT_GT(BlackOutsideEllipse(canvas, e, 168, 246, 168 + 30, 246 + 15), 10);
    EXPECT_GT(BlackOutsideEllipse(canvas, e, 62 - 30, 246, 62, 246 + 15), 10);
    EXPECT_GT(BlackOutsideEllipse(canvas, e, 115 - 30, 98 - 15, 115, 98), 10);
    EXPECT_EQ(canvas.Count(kBlack, 115, 98 - 15, 115 + 30, 98), 0); // right-aligned: nothing past the anchor

    // Legend: a square of the slice colour per line, the name in black beside it.
    int t = LegendTextHeight(canvas, areas.legend, "first");
    // The checks below take the square's corner as outline and the point t/2 further in as fill;
    // with a very small text height the two would meet.
    ASSERT_GT(t, 4);
    int32_t offset = 0;
    for (int i = 0; i < chart.sliceCount; ++i) {
        SCOPED_TRACE("legend line " + std::to_string(i));
        LegendLineGeometry line = ComputeLegendLine(areas.legend, offset, t);
        EXPECT_EQ(canvas.At(line.square.left, line.square.top), kBlack);
        EXPECT_EQ(canvas.At(line.square.left + t / 2, line.square.top + t / 2), Colour(i));
        EXPECT_GT(canvas.Count(kBlack, line.text.x, line.text.y, areas.legend.right, line.text.y + t), 5);
        // Lines are chained: each one's nextOffset is where the next starts, so they have to be
        // computed from the top in painting order.
        offset = line.nextOffset;
    }
    // Title: black ink around its anchor (205, 5), within the title area.
    EXPECT_GT(canvas.Count(kBlack, 150, 5, 260, 55), 20);
    EXPECT_EQ(canvas.Count(kBlack, 0, 0, 410, 5), 0);
}

TEST(GraphWindowTest, PaintLeavesTheContextAsItFoundIt) {
    PieChart chart;
    for (int i = 0; i < 5; ++i) chart.AddSlice("slice", 10 + i);
    Canvas canvas(640, 480);
    // These handles are taken before painting. Comparing them afterwards shows whether each object
    // was selected back, which matters because an object left selected cannot be deleted properly.
    HGDIOBJ font = GetCurrentObject(canvas.dc, OBJ_FONT);
    HGDIOBJ brush = GetCurrentObject(canvas.dc, OBJ_BRUSH);
    HGDIOBJ pen = GetCurrentObject(canvas.dc, OBJ_PEN);
    UINT align = GetTextAlign(canvas.dc);
    int mode = GetBkMode(canvas.dc);

    PaintChart(chart, canvas);

    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_FONT), font);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetTextAlign(canvas.dc), align);
    EXPECT_EQ(GetBkMode(canvas.dc), mode);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    // GetClipRgn returns 0 when the context has no clip region, 1 when it has one and -1 on an
    // error, so 0 is the one good answer. The region passed in must already exist, as it would
    // receive a copy.
    EXPECT_EQ(GetClipRgn(canvas.dc, region), 0) << "a clip region is left selected";
    DeleteObject(region);
}

TEST(GraphWindowTest, RepeatedPaintsLeakNoObjects) {
    PieChart chart;
    for (int i = 0; i < MAX_SLICES; ++i) chart.AddSlice(("slice " + std::to_string(i)).c_str(), 10);
    Canvas canvas(410, 310);
    GraphAreas areas = ComputeAreas(410, 310);

    // Fill the process's object table but for 100 places: a paint that kept
    // even one of its fonts, regions or brushes would run out within 100
    // paints, and the later ones would lose their colours.
    std::vector<HBRUSH> filler;
    while (HBRUSH brush = CreateSolidBrush(0x010203)) filler.push_back(brush);
    // The loop above ends when no further brush can be made. This makes sure that it got far
    // enough to be a real limit and that there are 100 brushes to give back.
    ASSERT_GT(filler.size(), 1000u);
    for (int i = 0; i < 100; ++i) {
        DeleteObject(filler.back());
        filler.pop_back();
    }
    // With 300 paints and 100 free places, a single object lost per paint would use up the room in
    // the first third.
    for (int paint = 0; paint < 300; ++paint) PaintChart(chart, canvas);
    int wrong = 0;
    for (int i = 0; i < chart.sliceCount; ++i) {
        const PieSlice& slice = *chart.slices[i];
        WedgeGeometry g = ComputeWedge(areas.pie, slice.startAngle, slice.endAngle, slice.percent);
        POINT p = graphtest::InsideWedge(g, slice.startAngle, slice.endAngle, 0.6);
        if (canvas.At(p.x, p.y) != slice.colour) ++wrong;
    }
    // The probe has to be made while the filler still occupies the table. After the next line
    // there would be plenty of room and it would succeed whatever the paints had kept.
    HBRUSH probe = CreateSolidBrush(0x123456);
    for (HBRUSH brush : filler) DeleteObject(brush);
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(probe, nullptr) << "the paints used up the object table";
    DeleteObject(probe);
}

TEST(GraphWindowTest, ZeroValueSlicesKeepTheirLegendLinesOnly) {
    struct Case {
        const char* what;
        std::vector<graphtest::NamedValue> slices;
    };
    // These cover a total of zero, a zero slice with wedges on both sides of it, and a zero slice
    // in last place.
    const Case cases[] = {
        {"every value zero", {{"empty", 0}, {"also empty", 0}}},
        {"zero between two", {{"left", 5}, {"empty", 0}, {"right", 5}}},
        {"Others of zero", {{"Text Document", 9}, {"Others", 0}}},
    };
    GraphAreas areas = ComputeAreas(410, 310);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PieChart chart;
        for (const auto& slice : c.slices) chart.AddSlice(slice.name.c_str(), slice.value);
        Canvas canvas(410, 310);
        PaintChart(chart, canvas);
        // One height serves every line, since the measured height depends on the font and not on
        // the letters of the name.
        int t = LegendTextHeight(canvas, areas.legend, "empty");
        int32_t offset = 0;
        for (int i = 0; i < chart.sliceCount; ++i) {
            SCOPED_TRACE(chart.slices[i]->name);
            const Box& p = areas.pie;
            // Slice colours differ and labels are black, so pixels of this colour inside the pie
            // area belong to this slice's wedge alone.
            int inPie = canvas.Count(Colour(i), p.left, p.top, p.right, p.bottom);
            if (chart.slices[i]->value == 0) {
                EXPECT_EQ(inPie, 0);
            } else {
                // The smallest wedge among these cases is 5 of 10, half the ellipse, which is well
                // over 1000 pixels at this size.
                EXPECT_GT(inPie, 1000);
            }
            LegendLineGeometry line = ComputeLegendLine(areas.legend, offset, t);
            EXPECT_EQ(canvas.At(line.square.left + t / 2, line.square.top + t / 2), Colour(i));
            offset = line.nextOffset;
        }
        // With a total of zero the pie area must be bare background, with no outline and no label.
        if (chart.total == 0) {
            const Box& p = areas.pie;
            EXPECT_EQ(canvas.CountOther(graphtest::ButtonFace(), p.left, p.top, p.right, p.bottom), 0);
        }
    }
}

TEST(GraphWindowTest, SingleSliceIsTheWholeEllipse) {
    PieChart chart;
    chart.AddSlice("only", 42);
    Canvas canvas(410, 310);
    PaintChart(chart, canvas);
    GraphAreas areas = ComputeAreas(410, 310);
    WedgeGeometry g = ComputeWedge(areas.pie, 0, 360, 100);
    // The same angle is passed as start and end, so the middle ray is that angle itself: 15, 45
    // and so on up to 345, twelve rays in all.
    for (int degrees = 15; degrees < 360; degrees += 30) { // off the radius drawn at 0
        POINT p = graphtest::InsideWedge(g, degrees, degrees, 0.7);
        EXPECT_EQ(canvas.At(p.x, p.y), Colour(0)) << degrees << " degrees";
    }
    // "100%" ends at (40, 185) and stands on that line.
    EXPECT_GT(canvas.Count(kBlack, 40 - 40, 185 - 15, 40, 185), 10);
    // Digits and the percent sign do not reach below the baseline, so any ink in these rows would
    // mean that the label is not standing on it.
    EXPECT_EQ(canvas.Count(kBlack, 40 - 40, 186, 40, 200), 0);
}

TEST(GraphWindowTest, LegendAndTitleAreClippedToTheirAreas) {
    PieChart chart;
    std::string longName(250, 'W');
    // Eleven lines of 250 wide letters press against the right edge and the bottom of the legend
    // alike.
    for (int i = 0; i < 11; ++i) chart.AddSlice(longName.c_str(), 1 + i);
    chart.SetTitle(longName.c_str());
    for (auto size : {std::pair<int, int>{410, 310}, {640, 480}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        Canvas canvas(size.first, size.second);
        PaintChart(chart, canvas);
        GraphAreas areas = ComputeAreas(size.first, size.second);
        uint32_t face = graphtest::ButtonFace();
        // Right of the legend, below it, and outside the title's area.
        EXPECT_EQ(canvas.CountOther(face, areas.legend.right, areas.legend.top, size.first, size.second), 0);
        // This strip starts at the legend's left edge, because the pie to its left has pixels of
        // its own that differ from the background.
        EXPECT_EQ(canvas.CountOther(face, areas.legend.left, areas.legend.bottom, size.first, size.second), 0);
        EXPECT_EQ(canvas.CountOther(face, 0, 0, size.first, areas.title.top), 0);
        // The strips beside the title stop at the top of the pie on the left and of the legend on
        // the right, where other drawing may begin.
        EXPECT_EQ(canvas.CountOther(face, 0, 0, areas.title.left, areas.pie.top), 0);
        EXPECT_EQ(canvas.CountOther(face, areas.title.right, 0, size.first, areas.legend.top), 0);
        // The long names do reach the legend's right edge.
        EXPECT_GT(
            canvas.Count(kBlack, areas.legend.right - 10, areas.legend.top, areas.legend.right, areas.legend.top + 40),
            0);
    }
}

TEST(GraphWindowTest, FontsAreAskedForAsDescribed) {
    GraphAreas areas = ComputeAreas(410, 310);
    struct Case {
        const char* what;
        HFONT font;
        LONG height;
        LONG weight;
        BYTE italic;
        BYTE pitchAndFamily;
        const char* face;
        const char* substitute; // what fonts-liberation gives for it
    };
    // The fonts are created while this table is built, and the loop below owns them: each is
    // deleted at the end of its checks.
    const Case cases[] = {
        {"title", CreateTitleFont(areas.title), -37, 700, 1, 0x12, "Times New Roman", "Liberation Serif"},
        {"label", CreateLabelFont(areas.pie), -14, 400, 0, 0x22, "Arial", "Liberation Sans"},
        {"legend", CreateLegendFont(areas.legend), 12, 400, 0, 0x22, "Arial", "Liberation Sans"},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.font, nullptr);
        LOGFONTA font{};
        // GetObjectA returns the number of bytes it stored, so this confirms that the whole
        // structure was filled before its fields are read.
        ASSERT_EQ(GetObjectA(c.font, sizeof font, &font), static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWidth, 0);
        EXPECT_EQ(font.lfEscapement, 0);
        EXPECT_EQ(font.lfOrientation, 0);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfUnderline, 0);
        EXPECT_EQ(font.lfStrikeOut, 0);
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
        EXPECT_EQ(font.lfOutPrecision, OUT_TT_PRECIS);
        EXPECT_EQ(font.lfClipPrecision, CLIP_DEFAULT_PRECIS);
        EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
        EXPECT_EQ(font.lfPitchAndFamily, c.pitchAndFamily);
        EXPECT_STREQ(font.lfFaceName, c.face);

        // The fields above are what was asked for. Selecting the font makes GDI choose a real one,
        // and the metrics and face read next describe that choice, which may be a substitute where
        // the named face is not installed.
        HGDIOBJ old = SelectObject(dc, c.font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        char face[LF_FACESIZE] = "";
        GetTextFaceA(dc, sizeof face, face);
        SelectObject(dc, old);
        DeleteObject(c.font);
        // Negative: the character height; positive: the whole cell.
        if (c.height < 0) {
            // For the title this is the cell height less the internal leading, which must be 37;
            // the legend's positive 12 is compared with the full cell height below.
            EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, -c.height);
        } else {
            EXPECT_EQ(metrics.tmHeight, c.height);
        }
        EXPECT_TRUE(std::string(face) == c.face || std::string(face) == c.substitute) << face;
        EXPECT_EQ(metrics.tmWeight, c.weight);
        EXPECT_EQ(metrics.tmItalic != 0, c.italic != 0);
    }
    DeleteDC(dc);
}

TEST(GraphWindowTest, ResizeAsksForAWholeRepaint) {
    GraphWindowSweeper sweeper;
    HWND window = graphtest::MakeGraphWindow({{"a", 1}, {"b", 2}}, "C:\\Data", 410, 310);
    ASSERT_NE(window, nullptr);
    gui::PumpFor(50);
    // Clears whatever is still waiting to be painted, so that an update area found later can come
    // from the size message alone.
    ValidateRect(window, nullptr);
    RECT none;
    ASSERT_FALSE(GetUpdateRect(window, &none, FALSE));

    // The message is sent by hand with the size the window already has. Nothing really changes, so
    // the system has no reason of its own to invalidate anything. No messages may be pumped before
    // the check, since a paint would empty the update area again.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(410, 310));
    RECT update, client;
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    GetClientRect(window, &client);
    EXPECT_TRUE(EqualRect(&update, &client));
}

TEST(GraphWindowTest, ScreenShowsWhatThePaintDraws) {
    struct Case {
        const char* what;
        std::vector<graphtest::NamedValue> slices;
        int width;
        int height;
    };
    // clang-format off
    const Case cases[] = {
        {"three slices, 410 x 310", {{"Text Document", 100}, {"Bitmap Image", 300}, {"Others", 600}}, 410, 310},
        {"eleven slices, 640 x 480",
         {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}, {"g", 7}, {"h", 8}, {"i", 9}, {"j", 10},
          {"Others", 11}},
         640, 480},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the first window is gone before the second is shown and
        // captured.
        GraphWindowSweeper sweeper;
        HWND window = graphtest::MakeGraphWindow(c.slices, "C:\\Data", c.width, c.height, 10, 10);
        ASSERT_NE(window, nullptr);
        RECT client;
        GetClientRect(window, &client);
        // The client area must match the canvas exactly, or the pixel by pixel comparison below
        // would set different layouts against each other.
        ASSERT_EQ(client.right, c.width);
        ASSERT_EQ(client.bottom, c.height);
        Canvas screen(c.width, c.height);
        CaptureClient(window, screen);

        // A separate chart with the same slices and title, painted into memory, is the reference
        // for what the window shows.
        PieChart chart;
        for (const auto& slice : c.slices) chart.AddSlice(slice.name.c_str(), slice.value);
        chart.SetTitle("C:\\Data");
        Canvas painted(c.width, c.height);
        PaintChart(chart, painted);

        int differing = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (screen.At(x, y) != painted.At(x, y)) ++differing;
        // There is no tolerance: text has to match to the pixel as well as wedges. Differences are
        // counted first, so a mismatch gives one failure with its extent instead of one per pixel.
        EXPECT_EQ(differing, 0);
    }
}

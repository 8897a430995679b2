// Names in every script on screen: the glyphs that the program's fonts draw
// (not the box of a missing character), and the graph of folders named in
// several scripts.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/gui/graph_test_support.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/wine/wine_fixture.h"

namespace {

// The pixels of `text` drawn black on white in `font`, 48 by 48.
std::vector<COLORREF> Drawn(HFONT font, const wchar_t* text) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 48);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, 48, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 8, 8, text, lstrlenW(text));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

} // namespace

TEST(NamesOnScreen, TheListAndTheGraphDrawGlyphsNotBoxes) {
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    HFONT listFont = reinterpret_cast<HFONT>(SendMessageA(gui::ListWindow(app), WM_GETFONT, 0, 0));
    LOGFONTA legend{};
    legend.lfHeight = -14;
    legend.lfCharSet = ANSI_CHARSET;
    lstrcpyA(legend.lfFaceName, "Arial"); // the graph's legend face
    HFONT legendFont = CreateFontIndirectA(&legend);
    for (HFONT font : {listFont, legendFont}) {
        // No font has U+0378: what a missing character looks like.
        const std::vector<COLORREF> missing = Drawn(font, L"\x0378");
        const std::vector<COLORREF> sun = Drawn(font, L"\x65E5");
        EXPECT_NE(sun, missing) << "日 is drawn";
        EXPECT_NE(Drawn(font, L"\x672C"), sun) << "本 is drawn, and differently";
        EXPECT_NE(Drawn(font, L"\x30E1"), missing) << "メ is drawn";
        EXPECT_NE(Drawn(font, L"\x03BB"), missing) << "λ is drawn";
        EXPECT_NE(Drawn(font, L"\x0436"), missing) << "ж is drawn";
        EXPECT_NE(Drawn(font, L"e\x0301"), Drawn(font, L"e\x0378")) << "the combining accent is drawn";
    }
    DeleteObject(legendFont);
}

TEST(NamesOnScreen, TheGraphOfFoldersInEveryScriptCarriesTheirNames) {
    graphtest::GraphWindowSweeper sweeper;
    win32test::NamesFixture tree;
    // By its short name, so that the legend has room for the names below it.
    wchar_t shortRoot[MAX_PATH] = L"";
    ASSERT_GT(GetShortPathNameW(tree.root.c_str(), shortRoot, MAX_PATH), 0u);
    const std::string root = win32test::Ansi(shortRoot);
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, root));
    gui::Command(app, IDM_BYROOTFOLDER);
    std::vector<std::string> rows;
    for (int row = 0; row < gui::RowCount(app); ++row) {
        gui::SelectRow(app, row);
        rows.push_back(gui::Cell(app, row, 0));
    }
    ASSERT_LE(rows.size(), 10u);
    gui::Command(app, IDM_GRAPH);
    ASSERT_EQ(sweeper.New().size(), 1u);
    HWND graph = sweeper.New().front();
    const graphtest::ChartCopy chart = graphtest::ReadChart(graph);
    EXPECT_EQ(chart.title, root);
    std::vector<std::string> slices;
    for (const graphtest::SliceCopy& slice : chart.slices) slices.push_back(slice.name);
    EXPECT_EQ(slices, rows) << "every name whole, the one past 259 bytes too";
    SetWindowPos(graph, HWND_TOP, 0, 0, 1020, 600, SWP_SHOWWINDOW);
    items::Shoot(graph, "graph-names");
}

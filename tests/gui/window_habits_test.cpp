// What a user who knows other desktop tools expects of the window: a folder
// dropped on it is surveyed, it does not shrink past its columns, a
// comparison keeps its order across the views, the graph takes the largest
// rows, Esc closes Help. Real input where a user's hand is.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/compare_commands.h"
#include "app/help.h"
#include "app/main_window.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/wide_text.h"
#include "graph/pie_chart.h"
#include "res/resource.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/survey_document.h"
#include "results/view_mode.h"
#include "ui/graph_window.h"
#include "ui/results_list.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"
#include "tests/gui/survey_reference.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

// A drop of `path` as the shell hands one over: a movable block with the
// DROPFILES header and the wide path, doubly terminated. The window frees it.
HDROP MakeDrop(const std::string& path) {
    const std::wstring wide = WideText(path.c_str());
    const size_t bytes = sizeof(DROPFILES) + (wide.size() + 2) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::wmemcpy(reinterpret_cast<wchar_t*>(header + 1), wide.c_str(), wide.size());
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

int SortArrow(HWND main, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(gui::ListWindow(main), LVM_GETHEADER, 0, 0));
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
    return (item.fmt & HDF_SORTUP) ? 1 : ((item.fmt & HDF_SORTDOWN) ? -1 : 0);
}

TEST(WindowHabits, AFolderDroppedOnTheWindowIsSurveyedAndAFileIsNot) {
    FixtureTree tree({{"a.txt", 5}, {"b/c.txt", 6}, {"b/d.log", 7}});
    AppWindow app;
    ASSERT_TRUE(app.Created());
    // A file: nothing starts.
    PostMessageA(app, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(tree.Path("a.txt"))), 0);
    gui::PumpFor(300);
    EXPECT_EQ(gui::WorkersRunning(), 0);
    EXPECT_EQ(gui::WindowText(app), "Plinkard");

    PostMessageA(app, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(tree.Path("b"))), 0);
    ASSERT_TRUE(gui::PumpUntil([] { return gui::WorkersRunning() > 0 || gui::SurveyBusy() == 0; }, 5000));
    ASSERT_TRUE(gui::WaitForSurveys());
    gui::PumpFor(200);
    EXPECT_EQ(gui::WindowText(app), tree.Path("b") + " - Plinkard");
    EXPECT_EQ(gui::RowCount(app), 2) << "the two types of b";
    EXPECT_EQ(gui::StatusText(app, 1), "2 files");
    EXPECT_NE(GetWindowLongA(app, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "the window takes drops";
}

TEST(WindowHabits, TheWindowKeepsItsMenuOnOneLineAndEveryColumnInSight) {
    AppWindow app;
    ASSERT_TRUE(app.Created());
    SetWindowPos(app, nullptr, 0, 0, 120, 90, SWP_NOZORDER | SWP_NOMOVE);
    gui::PumpFor(100);
    RECT window{};
    GetWindowRect(app, &window);
    EXPECT_GE(window.right - window.left, MainResults(app)->MinimumWidth());
    EXPECT_GE(window.bottom - window.top, 200);
    // Every column within the list's client area.
    RECT client{};
    GetClientRect(gui::ListWindow(app), &client);
    int columns = 0;
    for (int column = 0; column < gui::ColumnCount(app); ++column) columns += gui::Column(app, column).width;
    EXPECT_LE(columns, client.right + GetSystemMetrics(SM_CXVSCROLL));
    // The menu bar's items on one line: File and Help at the same height.
    RECT first{}, last{};
    HMENU bar = GetMenu(app);
    ASSERT_TRUE(GetMenuItemRect(app, bar, 0, &first));
    ASSERT_TRUE(GetMenuItemRect(app, bar, GetMenuItemCount(bar) - 1, &last));
    EXPECT_EQ(first.top, last.top);
}

// A comparison opens by its Change, largest growth first, and keeps that
// order through Ctrl+1 and Ctrl+2 until the user sorts by another column.
TEST(WindowHabits, AComparisonKeepsItsOrderByChangeAcrossTheViews) {
    FixtureTree tree({{"a/x.txt", 1000}, {"b/y.log", 5000}, {"c/z.ini", 200}, {"c/w.txt", 50}});
    FixtureTree out({});
    AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    Survey* survey = MainSurvey(app);
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
        views.push_back(ViewOf(mode, TalliesOf(*survey, mode)));
    const std::string saved = out.Path("then.json");
    std::ofstream(saved, std::ios::binary) << JsonText(DocumentOf(*survey, std::move(views)));
    // a grows most, b shrinks, c a little.
    tree.Add({"a/more.txt", 9000});
    tree.Add({"b/y.log", 100});
    tree.Add({"c/z.ini", 300});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    OpenComparison(*MainControllerOf(app), saved);
    ASSERT_NE(MainResults(app)->Model().Comparison(), nullptr);

    auto changes = [&] {
        std::vector<int64_t> shown;
        const ListComparison* comparison = MainResults(app)->Model().Comparison();
        for (TallyNode* node : gui::RowTallies(gui::ListWindow(app))) shown.push_back(comparison->ChangeOf(*node));
        return shown;
    };
    auto byChange = [&] {
        const std::vector<int64_t> shown = changes();
        return std::is_sorted(shown.rbegin(), shown.rend()) && !shown.empty();
    };
    EXPECT_TRUE(byChange());
    EXPECT_EQ(SortArrow(app, CHANGE_COLUMN), -1);
    ASSERT_TRUE(input::BringToFront(app));
    for (WORD key : {'1', '2', '3', '2'}) {
        SCOPED_TRACE(std::string("Ctrl+") + static_cast<char>(key));
        input::PressAndPump(key, {VK_CONTROL}, 300);
        EXPECT_TRUE(byChange());
        EXPECT_EQ(SortArrow(app, CHANGE_COLUMN), -1);
        EXPECT_EQ(SortArrow(app, 2), 0);
    }
    // Sorted by Size, it keeps that order across views while compared.
    gui::ClickHeader(app, 2);
    input::PressAndPump('1', {VK_CONTROL}, 300);
    std::vector<uint64_t> sizes;
    for (TallyNode* node : gui::RowTallies(gui::ListWindow(app))) sizes.push_back(node->totalBytes);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend()));
    EXPECT_EQ(SortArrow(app, 2), -1);
    // Without the comparison, by Size as every view opens.
    HideComparison(*MainControllerOf(app));
    EXPECT_EQ(gui::RowTallies(gui::ListWindow(app)), gui::LargestFirst(survey, VIEW_BYTYPE));
}

// Graph... with nothing selected charts the ten largest rows, whatever the
// list is sorted by, and the legend gives each slice's size and share.
TEST(WindowHabits, GraphWithNothingSelectedTakesTheLargestRows) {
    std::vector<gui::FixtureEntry> entries;
    for (int i = 0; i < 14; ++i)
        entries.push_back({"f" + std::to_string(i) + "/x.txt", static_cast<uint64_t>(100 + 37 * i * i)});
    FixtureTree tree(entries);
    AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    gui::ClickHeader(app, 0); // by name: the largest are not the first rows
    items::Shoot(app, "main-sorted-by-name");
    std::vector<TallyNode*> largest = gui::LargestFirst(MainSurvey(app), VIEW_BYFOLDER);
    largest.resize(10);
    gui::DialogWatcher yes("Plinkard", IDYES);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('G', {VK_CONTROL}, 600);
    EXPECT_EQ(yes.LastText(), "You have not selected any items to graph. Graph the 10 largest?");
    HWND graph = FindWindowA("PlinkardGraphWindow", nullptr);
    ASSERT_NE(graph, nullptr);
    PieChart* chart = GraphChart(graph);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->sliceCount, 11);
    std::vector<std::string> charted, expected;
    for (int i = 0; i < 10; ++i) charted.push_back(chart->slices[i]->name);
    for (TallyNode* node : largest) expected.push_back(node->name->Text());
    std::sort(charted.begin(), charted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(charted, expected);
    EXPECT_STREQ(chart->slices[10]->name, "Others");
    EXPECT_EQ(chart->slices[10]->colour, OTHERS_COLOUR);
    items::Shoot(graph, "graph-of-the-largest");
    // Two thirds of the main window, not over all of it.
    RECT main{}, shown{};
    GetWindowRect(app, &main);
    GetWindowRect(graph, &shown);
    EXPECT_LT(shown.right - shown.left, main.right - main.left);
    EXPECT_LT(shown.bottom - shown.top, main.bottom - main.top);
    DestroyWindow(graph);
}

// A legend line too long for its room keeps the size and share and the end
// of the name; one that fits is left whole.
TEST(WindowHabits, ALegendLineTooLongKeepsItsSizeAndTheEndOfItsName) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateLegendFont(Box{0, 0, 200, 200});
    HGDIOBJ old = SelectObject(dc, font);
    auto width = [dc](const std::wstring& text) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    PieSlice slice("C:\\Users\\ann\\Documents\\Projects\\2026\\Reports\\final", 1536, 0);
    const std::wstring whole = FittedLegendText(dc, slice, 3072, 2000);
    EXPECT_EQ(whole, L"C:\\Users\\ann\\Documents\\Projects\\2026\\Reports\\final (1.50 KB, 50 %)");
    const std::wstring sizes = L" (1.50 KB, 50 %)";
    const int least = width(L"...\\final" + sizes);
    for (int room : {width(whole) - 1, least + 40, least}) {
        SCOPED_TRACE(room);
        const std::wstring fitted = FittedLegendText(dc, slice, 3072, room);
        EXPECT_LE(width(fitted), room);
        EXPECT_EQ(fitted.substr(0, 3), L"...");
        EXPECT_EQ(fitted.substr(fitted.size() - 22), L"\\final" + sizes) << "the end of the name and its numbers";
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(WindowHabits, EscClosesHelp) {
    AppWindow app;
    ASSERT_TRUE(app.Created());
    gui::Command(app, IDM_HELPTOPICS);
    HWND help = FindWindowA(nullptr, "Plinkard Help");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(input::BringToFront(help));
    input::PressAndPump(VK_DOWN, {}, 200); // a topic chosen from the contents
    items::Shoot(help, "help-contents");
    input::PressAndPump(VK_ESCAPE, {}, 300);
    EXPECT_FALSE(IsWindow(help)) << "Esc left the help open";
    // And from the topic's text too.
    gui::Command(app, IDM_HELPTOPICS);
    help = FindWindowA(nullptr, "Plinkard Help");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(input::BringToFront(help));
    input::Click(input::CentreOf(GetDlgItem(help, HELP_TOPIC_ID)));
    gui::PumpFor(200);
    ASSERT_EQ(GetFocus(), GetDlgItem(help, HELP_TOPIC_ID));
    input::PressAndPump(VK_ESCAPE, {}, 300);
    EXPECT_FALSE(IsWindow(help));
}

} // namespace

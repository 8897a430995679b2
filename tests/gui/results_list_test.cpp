// The results list in the real main window: columns, cells against an
// independent walk of the fixture, icons, the status bar's totals, sorting
// by header clicks, the context menu of each view and big fills.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/main_controller.h"
#include "app/process_state.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "res/resource.h"
#include "results/column_titles.h"
#include "results/format.h"
#include "results/view_mode.h"
#include "ui/results_list.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/survey_reference.h"
#include "tests/native/forwarding_platform.h"
#include "tests/wine/wine_fixture.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

std::string Grouped(uint64_t value) { return FormatGrouped(value); }
std::string Size(uint64_t value) { return FormatAutomaticSize(value); }
std::string Kilobytes(uint64_t value) { return FormatKilobytes(value); }

// The sort arrow a header item shows: 1 up, -1 down, 0 none.
int SortArrow(HWND main, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(gui::ListWindow(main), LVM_GETHEADER, 0, 0));
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
    return (item.fmt & HDF_SORTUP) ? 1 : ((item.fmt & HDF_SORTDOWN) ? -1 : 0);
}

// The one column with an arrow and which way it points; -1 and 0 for none.
std::pair<int, int> ArrowShown(HWND main) {
    std::pair<int, int> shown{-1, 0};
    for (int column = 0; column < gui::ColumnCount(main); ++column) {
        const int arrow = SortArrow(main, column);
        if (arrow == 0) continue;
        EXPECT_EQ(shown.first, -1) << "a second arrow on column " << column;
        shown = {column, arrow};
    }
    return shown;
}

bool Increasing(const std::vector<int>& edges) {
    for (size_t i = 1; i < edges.size(); ++i)
        if (edges[i] <= edges[i - 1]) return false;
    return !edges.empty() && edges[0] > 0;
}
std::string Share(uint64_t numerator, uint64_t denominator) { return FormatShare(numerator, denominator); }

uint64_t DriveCapacity(const std::string& root) {
    ULARGE_INTEGER total{};
    std::string drive = root.substr(0, 2) + "\\";
    if (!GetDiskFreeSpaceExA(drive.c_str(), nullptr, &total, nullptr)) return 0;
    return total.QuadPart;
}

// Odd sizes, a name without extension, a dot file, a dot folder, the same
// name in two folders, blanks and punctuation, a deep chain, an empty folder.
std::vector<gui::FixtureEntry> MixedTree() {
    return {
        {"a.txt", 1023},
        {"b.TXT", 1},
        {"README", 0},
        {".profile", 65537},
        {"Sub One/c.txt", 1024},
        {"Sub One/d.log", 1025},
        {"Sub One/Deep/e.txt", 5},
        {"Sub One/Deep/Deeper/f.log", 7},
        {"Two, & more/a.txt", 3},
        {"Two, & more/g.ini", 4096},
        {"Empty/", 0},
        {".hidden/h.txt", 100},
    };
}

class ResultsListTest : public ::testing::Test {
protected:
    AppWindow app;
};

TEST_F(ResultsListTest, StartsWithSevenColumnsAndNoRows) {
    ASSERT_TRUE(app.Created());
    struct Expected {
        const char* text;
        int format;
        int width;
    };
    const Expected columns[] = {
        {"Type", LVCFMT_LEFT, 150},    {"Files", LVCFMT_RIGHT, 90},   {"Size", LVCFMT_RIGHT, 90},
        {"Average", LVCFMT_RIGHT, 90}, {"% Total", LVCFMT_RIGHT, 90}, {"% Disk", LVCFMT_RIGHT, 90},
        {"On Disk", LVCFMT_RIGHT, 90},
    };
    ASSERT_EQ(gui::ColumnCount(app), 7);
    for (int i = 0; i < 7; ++i) {
        gui::ColumnInfo column = gui::Column(app, i);
        EXPECT_EQ(column.text, columns[i].text) << "column " << i;
        EXPECT_EQ(column.format, columns[i].format) << "column " << i;
        // Column 0 is as wide as the window leaves it, never narrower than 150.
        int width = i == 0 ? std::max(columns[i].width, gui::SpareWidth(app)) : columns[i].width;
        EXPECT_EQ(column.width, width) << "column " << i;
    }
    EXPECT_EQ(gui::RowCount(app), 0);
    EXPECT_EQ(gui::ImageCount(app, LVSIL_SMALL), 1);
    EXPECT_EQ(gui::ImageCount(app, LVSIL_NORMAL), 1);
    // The rows are the program's: the list view asks for each cell it shows.
    // No LVS_EDITLABELS: a name is never edited in place.
    const LONG style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA;
    EXPECT_EQ(GetWindowLongA(gui::ListWindow(app), GWL_STYLE) & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN), style);
}

TEST_F(ResultsListTest, ViewBeforeAnySurveyShowsZeroTotalsAndNoRows) {
    gui::Command(app, IDM_BYFOLDER);
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    EXPECT_EQ(gui::RowCount(app), 0);
    // Each part as wide as its text, in the bar's font.
    const std::vector<int> edges = gui::StatusEdges(app);
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_TRUE(Increasing(edges));
    const char* texts[] = {"0 directories", "0 files", "0 bytes", "0 bytes on disk", "0.0 s"};
    for (int part = 0; part < 5; ++part) EXPECT_EQ(gui::StatusText(app, part), texts[part]) << "part " << part;
    EXPECT_LT(edges[4], 540) << "narrower than parts of 100 pixels";
    EXPECT_TRUE(GetWindowLongA(gui::StatusWindow(app), GWL_STYLE) & SBARS_SIZEGRIP) << "a size grip";
    gui::Command(app, IDM_BYTYPE);
    EXPECT_EQ(gui::Header(app, 0), "Type");
}

TEST_F(ResultsListTest, EveryViewShowsTheTalliesOfAnIndependentWalk) {
    FixtureTree tree(MixedTree());
    gui::SurveyReference reference = gui::ReferenceSurvey(tree.Root());
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    Survey* survey = MainSurvey(app);
    ASSERT_NE(survey, nullptr);
    uint64_t capacity = DriveCapacity(tree.Root());
    ASSERT_NE(capacity, 0u);

    struct View {
        UINT command;
        int mode;
        const char* header;
        const std::map<std::string, gui::ReferenceTally, gui::NoCaseLess> expected;
    };
    auto noCase = [](const std::map<std::string, gui::ReferenceTally>& plain) {
        return std::map<std::string, gui::ReferenceTally, gui::NoCaseLess>(plain.begin(), plain.end());
    };
    const View views[] = {
        {IDM_BYTYPE, VIEW_BYTYPE, "Type", reference.byType},
        {IDM_BYFOLDER, VIEW_BYFOLDER, "Folder", noCase(reference.byFolder)},
        {IDM_BYROOTFOLDER, VIEW_BYROOTFOLDER, "Folder", noCase(reference.byRootFolder)},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.header + std::string(" view, mode ") + std::to_string(view.mode));
        gui::Command(app, view.command);
        EXPECT_EQ(gui::Header(app, 0), view.header);
        std::vector<std::vector<std::string>> rows = gui::Rows(app);
        ASSERT_EQ(rows.size(), view.expected.size());
        // One row per tally, largest first, with the arrow down on Size.
        EXPECT_EQ(gui::RowTallies(gui::ListWindow(app)), gui::LargestFirst(survey, view.mode));
        EXPECT_EQ(ArrowShown(app), std::make_pair(2, -1));
        for (const std::vector<std::string>& row : rows) {
            auto found = view.expected.find(row[0]);
            ASSERT_NE(found, view.expected.end()) << "unexpected row " << row[0];
            const gui::ReferenceTally& tally = found->second;
            EXPECT_EQ(row[1], Grouped(tally.files)) << row[0];
            EXPECT_EQ(row[2], Size(tally.bytes)) << row[0];
            EXPECT_EQ(row[3], Size(tally.files ? tally.bytes / tally.files : 0)) << row[0];
            EXPECT_EQ(row[4], Share(tally.bytes, reference.bytes)) << row[0];
            EXPECT_EQ(row[5], Share(tally.bytes, capacity)) << row[0];
            EXPECT_EQ(row[6], Size(tally.bytesOnDisk)) << row[0];
        }
    }
    // Small files take whole clusters, an empty one none: the two sizes differ.
    EXPECT_NE(Size(reference.bytesOnDisk), Size(reference.bytes));

    // The totals, each part as wide as its text, and then what the survey
    // left out, to the bar's end.
    std::vector<int> edges = gui::StatusEdges(app);
    ASSERT_EQ(edges.size(), 6u);
    EXPECT_EQ(edges.back(), -1);
    edges.pop_back();
    EXPECT_TRUE(Increasing(edges));
    EXPECT_EQ(gui::StatusText(app, 0), CountText(reference.folders.size(), "directory", "directories"));
    EXPECT_EQ(gui::StatusText(app, 1), CountText(reference.files, "file", "files"));
    EXPECT_EQ(gui::StatusText(app, 2), Size(reference.bytes));
    EXPECT_EQ(gui::StatusText(app, 3), Size(reference.bytesOnDisk) + " on disk");
    EXPECT_EQ(gui::StatusText(app, 4), FormatElapsed(survey->elapsedMilliseconds));
    EXPECT_EQ(gui::StatusText(app, 5), "1 folder starting with '.' not surveyed");
}

// How many different pictures the shell shows for these names' types (by
// their places in its own image list).
int ShellPictures(std::initializer_list<const char*> names) {
    std::set<int> pictures;
    for (const char* name : names) {
        SHFILEINFOA info = {};
        if (SHGetFileInfoA(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                           SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES) != 0) {
            pictures.insert(info.iIcon);
        }
    }
    return static_cast<int>(pictures.size());
}

TEST_F(ResultsListTest, TypesShowTheirShellIconsAndFoldersTheDefaultIcon) {
    FixtureTree tree({{"one.txt", 10}, {"two.txt", 20}, {"three.ini", 30}, {"four.html", 40}, {"sub/five.ini", 5}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYTYPE);
    int types = gui::RowCount(app);
    ASSERT_EQ(types, 3);
    // One image per different picture of the types was added after the
    // default one, in both lists, and every type row shows one of them.
    const int pictures = ShellPictures({"x.txt", "x.ini", "x.html"});
    EXPECT_EQ(gui::ImageCount(app, LVSIL_SMALL), pictures + 1);
    EXPECT_EQ(gui::ImageCount(app, LVSIL_NORMAL), pictures + 1);
    std::set<int> images;
    for (int row = 0; row < types; ++row) images.insert(gui::RowImage(app, row));
    std::set<int> added;
    for (int image = 1; image <= pictures; ++image) added.insert(image);
    EXPECT_EQ(images, added);

    for (UINT view : {IDM_BYFOLDER, IDM_BYROOTFOLDER}) {
        gui::Command(app, view);
        ASSERT_EQ(gui::RowCount(app), 2);
        for (int row = 0; row < 2; ++row) EXPECT_EQ(gui::RowImage(app, row), 0) << "view " << view << " row " << row;
    }

    // A new survey starts the image lists again from the default icon.
    FixtureTree other({{"only.txt", 1}});
    ASSERT_TRUE(gui::RunSurvey(app, other.Root()));
    EXPECT_EQ(gui::ImageCount(app, LVSIL_SMALL), 1) << "no type is shown yet";
    gui::Command(app, IDM_BYTYPE);
    EXPECT_EQ(gui::ImageCount(app, LVSIL_SMALL), 2);
    EXPECT_EQ(gui::ImageCount(app, LVSIL_NORMAL), 2);
}

// Whether a 16 x 16 image of a list draws anything on a white ground.
bool DrawsSomething(HIMAGELIST list, int index) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 16, 16};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list, index, memory, 0, 0, ILD_NORMAL);
    int inked = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) inked += GetPixel(memory, x, y) != RGB(255, 255, 255);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return inked > 0;
}

// The image lists keep pictures of their own: they still draw once the
// survey has given the shell's handles back.
TEST_F(ResultsListTest, ImageListsKeepTheirOwnCopiesOfTheIcons) {
    FixtureTree tree({{"one.txt", 10}, {"two.ini", 20}, {"three.html", 30}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(
        SendMessageA(gui::ListWindow(app), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    // One image for each different picture the shell shows for the three
    // types, beside the default one.
    const int images = 1 + ShellPictures({"x.txt", "x.ini", "x.html"});
    ASSERT_EQ(ImageList_GetImageCount(small), images);
    MainControllerOf(app)->Icons().Clear();
    for (int i = 0; i < images; ++i) EXPECT_TRUE(DrawsSomething(small, i)) << "image " << i;
}

// Icons that the image lists refuse show no picture, and the two lists stay
// in step: neither keeps a pair the other refused.
class RefusedIconsPlatform : public ForwardingPlatform {
public:
    RefusedIconsPlatform() : ForwardingPlatform(DefaultPlatform()) {}
    void GetIcons(const char*, IconHandle* large, IconHandle* small) override {
        *large = reinterpret_cast<IconHandle>(static_cast<uintptr_t>(0x7fff0001));
        *small = reinterpret_cast<IconHandle>(static_cast<uintptr_t>(0x7fff0003));
    }
    void DestroyIcon(IconHandle) override {}
};

TEST(ResultsListIconsTest, IconsTheImageListsRefuseShowNoPicture) {
    FixtureTree tree({{"one.txt", 10}, {"sub/two.ini", 20}});
    RefusedIconsPlatform platform;
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    ASSERT_EQ(gui::RowCount(app), 2);
    for (int row = 0; row < 2; ++row) EXPECT_EQ(gui::RowImage(app, row), -1) << "row " << row;
    EXPECT_EQ(gui::ImageCount(app, LVSIL_SMALL), 1) << "the default picture only";
    EXPECT_EQ(gui::ImageCount(app, LVSIL_NORMAL), 1);
    gui::Command(app, IDM_BYFOLDER);
    for (int row = 0; row < 2; ++row) EXPECT_EQ(gui::RowImage(app, row), 0) << "a folder's default picture";
}

// The WM_SETREDRAW messages the list received, recorded by a subclass.
std::vector<WPARAM> RedrawLog;
WNDPROC ListProc = nullptr;
LRESULT CALLBACK RecordRedraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETREDRAW) RedrawLog.push_back(wParam);
    return CallWindowProcA(ListProc, window, message, wParam, lParam);
}

// Showing rows suspends the list's redrawing and resumes it, with one
// repaint, once they are all in place.
TEST_F(ResultsListTest, ShowingRowsRedrawsOnceAndEndsWithRedrawingOn) {
    ResultsList* results = MainResults(app);
    HWND list = gui::ListWindow(app);
    RedrawLog.clear();
    ListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordRedraw)));
    UpdateWindow(list);
    TallyNode one(TextString("C:\\one"), nullptr), two(TextString("C:\\two"), nullptr);
    results->Show(VIEW_BYFOLDER, {&one, &two});
    EXPECT_EQ(RedrawLog, (std::vector<WPARAM>{FALSE, TRUE}));
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(list, &update, FALSE)) << "no repaint asked for";
    EXPECT_EQ(gui::RowCount(app), 2);
    RedrawLog.clear();
    results->ForgetSurvey();
    EXPECT_EQ(RedrawLog, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_EQ(gui::RowCount(app), 0);

    // A survey's reset and fill, and a view switch, each bracket once.
    FixtureTree tree({{"a.txt", 1}, {"b/c.txt", 2}});
    RedrawLog.clear();
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    EXPECT_EQ(RedrawLog, (std::vector<WPARAM>{FALSE, TRUE, FALSE, TRUE}));
    RedrawLog.clear();
    gui::Command(app, IDM_BYFOLDER);
    EXPECT_EQ(RedrawLog, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_EQ(gui::RowCount(app), 2);
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ListProc));
}

// The sizes of the tallies behind the rows, top to bottom, for one column.
std::vector<uint64_t> ColumnValues(HWND main, int column) {
    std::vector<uint64_t> values;
    for (TallyNode* node : gui::RowTallies(gui::ListWindow(main)))
        values.push_back(column == 1                ? node->fileCount
                         : column == ON_DISK_COLUMN ? node->bytesOnDisk
                                                    : node->totalBytes);
    return values;
}

// Every fill opens largest first with the arrow down on Size; the first
// click on a number sorts it largest first, on the name A to Z, the next
// click the other way, and the arrow follows.
TEST_F(ResultsListTest, RowsOpenLargestFirstAndHeaderClicksSortWithTheArrow) {
    FixtureTree tree({
        {"Apple/x.txt", 300},
        {"banana/x.txt", 100},
        {"banana/y.txt", 1},
        {"Cherry/x.txt", 200},
        {"Cherry/y.txt", 2},
        {"Cherry/z.txt", 3},
        {"root.txt", 50},
    });
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    Survey* survey = MainSurvey(app);
    HWND list = gui::ListWindow(app);
    EXPECT_EQ(gui::RowTallies(list), gui::LargestFirst(survey, VIEW_BYTYPE)) << "the survey's own fill";
    gui::Command(app, IDM_BYFOLDER);
    EXPECT_EQ(gui::Names(app),
              (std::vector<std::string>{tree.Path("Apple"), tree.Path("Cherry"), tree.Path("banana"), tree.Root()}));
    EXPECT_EQ(ArrowShown(app), std::make_pair(2, -1));

    struct Click {
        int column;
        bool ascending;
    };
    // Files: largest first, then the other way; Size and On Disk likewise.
    const Click clicks[] = {{1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {ON_DISK_COLUMN, false}};
    for (const Click& click : clicks) {
        SCOPED_TRACE("column " + std::to_string(click.column) + (click.ascending ? " ascending" : " descending"));
        gui::ClickHeader(app, click.column);
        std::vector<uint64_t> values = ColumnValues(app, click.column);
        if (click.column != 3) {
            std::vector<uint64_t> sorted = values;
            if (click.ascending) std::sort(sorted.begin(), sorted.end());
            else std::sort(sorted.rbegin(), sorted.rend());
            EXPECT_EQ(values, sorted);
        }
        EXPECT_EQ(MainResults(app)->Model().SortColumn(), click.column);
        EXPECT_EQ(MainResults(app)->Model().SortAscending(), click.ascending);
        EXPECT_EQ(ArrowShown(app), std::make_pair(click.column, click.ascending ? 1 : -1));
        EXPECT_EQ(gui::RowCount(app), 4);
    }
    // Three small files take more room than one of more bytes.
    EXPECT_EQ(gui::Names(app)[0], tree.Path("Cherry")) << "the most on disk first";

    // Names from A to Z on the first click, ignoring case: the lower-case b
    // stands between A and C.
    gui::ClickHeader(app, 0);
    EXPECT_EQ(gui::Names(app),
              (std::vector<std::string>{tree.Root(), tree.Path("Apple"), tree.Path("banana"), tree.Path("Cherry")}));
    EXPECT_EQ(ArrowShown(app), std::make_pair(0, 1));

    // A view switch and a new survey open largest first again.
    gui::Command(app, IDM_BYROOTFOLDER);
    EXPECT_EQ(gui::RowTallies(list), gui::LargestFirst(survey, VIEW_BYROOTFOLDER));
    EXPECT_EQ(ArrowShown(app), std::make_pair(2, -1));
    gui::ClickHeader(app, 0);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    EXPECT_EQ(gui::RowTallies(list), gui::LargestFirst(survey, VIEW_BYROOTFOLDER));
    EXPECT_EQ(ArrowShown(app), std::make_pair(2, -1));
    gui::ClickHeader(app, 2);
    std::vector<uint64_t> values = ColumnValues(app, 2);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "the next click on Size: smallest first";
    EXPECT_EQ(ArrowShown(app), std::make_pair(2, 1));
}

// The tallies of the selected rows and of the focused one and the anchor of
// a Shift selection, as the list view has them.
struct ShownSelection {
    std::set<TallyNode*> selected;
    TallyNode* focused = nullptr;
    TallyNode* mark = nullptr;
    bool operator==(const ShownSelection& other) const {
        return selected == other.selected && focused == other.focused && mark == other.mark;
    }
};
ShownSelection SelectionOf(HWND main) {
    ShownSelection shown;
    HWND list = gui::ListWindow(main);
    for (int row = 0, count = gui::RowCount(main); row < count; ++row)
        if (gui::IsRowSelected(main, row)) shown.selected.insert(gui::RowTally(main, row));
    shown.focused = gui::RowTally(
        main, static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
    shown.mark = gui::RowTally(main, static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0)));
    return shown;
}

void FocusRow(HWND main, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendMessageA(gui::ListWindow(main), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The rows move under the selection: what was selected and focused stays
// so, wherever its row goes; a new fill starts with nothing chosen, at the top.
TEST_F(ResultsListTest, ASortKeepsTheSelectionWithItsTalliesAndAFillClearsIt) {
    std::vector<gui::FixtureEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({"f" + std::to_string(i) + "/x.txt", static_cast<uint64_t>((i * 7919) % 97) * 100});
    FixtureTree tree(entries);
    SetWindowPos(app, nullptr, 0, 0, 700, 300, SWP_NOZORDER | SWP_NOMOVE);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    HWND list = gui::ListWindow(app);
    for (int row : {3, 11, 12, 30}) gui::SelectRow(app, row);
    FocusRow(app, 11);
    SendMessageA(list, LVM_SETSELECTIONMARK, 0, 3);
    const ShownSelection chosen = SelectionOf(app);
    ASSERT_EQ(chosen.selected.size(), 4u);
    ASSERT_NE(chosen.focused, nullptr);
    ASSERT_NE(chosen.mark, nullptr);
    const std::vector<TallyNode*> unsorted = gui::RowTallies(list);

    for (int column : {2, 2, 0, 1, 4}) {
        SCOPED_TRACE("a sort by column " + std::to_string(column));
        gui::ClickHeader(app, column);
        EXPECT_EQ(SelectionOf(app), chosen);
        EXPECT_EQ(static_cast<int>(MainResults(app)->Model().SelectedCount()), 4);
    }
    EXPECT_NE(gui::RowTallies(list), unsorted) << "the rows did not move";

    // Every row selected stays every row selected.
    for (int row = 0; row < gui::RowCount(app); ++row) gui::SelectRow(app, row);
    gui::ClickHeader(app, 2);
    EXPECT_EQ(static_cast<int>(MainResults(app)->Model().SelectedCount()), gui::RowCount(app));
    EXPECT_EQ(SelectionOf(app).focused, chosen.focused);

    // Scrolled down with rows chosen, a view comes at the top with none.
    SendMessageA(list, LVM_ENSUREVISIBLE, gui::RowCount(app) - 1, FALSE);
    ASSERT_GT(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
    for (UINT view : {IDM_BYROOTFOLDER, IDM_BYFOLDER}) {
        gui::Command(app, view);
        EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0) << "view " << view;
        EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1) << "view " << view;
        EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0) << "view " << view;
    }
}

// The rows sorted by name, as the program compares names, keeping the order
// of names that compare equal.
std::vector<TallyNode*> SortedByName(std::vector<TallyNode*> rows, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [ascending](TallyNode* a, TallyNode* b) {
        int order = CompareNoCase(a->name->Text(), b->name->Text());
        return ascending ? order < 0 : order > 0;
    });
    return rows;
}

// A sort by name puts the rows in the order of the program's comparison of
// names (the system's, case ignored), for names of every kind: punctuation
// that the system weighs apart, accents, other scripts, digits, names equal
// but for case.
TEST_F(ResultsListTest, ASortByNameFollowsTheComparisonOfNames) {
    std::vector<gui::FixtureEntry> entries;
    const char* names[] = {"a-b",
                           "ab",
                           "a b",
                           "a_b",
                           "a'b",
                           "A.b",
                           "AB",
                           "r\xc3\xa9sum\xc3\xa9",
                           "Resume",
                           "resume",
                           "\xc3\xa9"
                           "cole",
                           "Ecole",
                           "Zebra",
                           "z\xc3\xa8"
                           "bre",
                           "a1",
                           "a10",
                           "a2",
                           "\xe6\x97\xa5\xe6\x9c\xac",
                           "\xce\xa9mega",
                           "omega",
                           "stra\xc3\x9f"
                           "e",
                           "strasse",
                           "x~",
                           "[x]",
                           "-x",
                           "co-op",
                           "coop"};
    for (const char* name : names) entries.push_back({std::string(name) + "/f." + std::string(name), 1});
    FixtureTree tree(entries);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    HWND list = gui::ListWindow(app);
    for (UINT view : {IDM_BYFOLDER, IDM_BYROOTFOLDER, IDM_BYTYPE}) {
        SCOPED_TRACE("view " + std::to_string(view));
        gui::Command(app, view);
        for (bool ascending : {true, false}) {
            std::vector<TallyNode*> expected = SortedByName(gui::RowTallies(list), ascending);
            gui::ClickHeader(app, 0);
            EXPECT_EQ(gui::RowTallies(list), expected) << (ascending ? "ascending" : "descending");
        }
    }

    // Rows whose order nobody learnt are learnt when sorted; they share a
    // first stretch that ends inside a name. What was learnt of them goes
    // with them: new tallies at their addresses (here the same ones renamed)
    // are learnt anew.
    ResultsList* results = MainResults(app);
    const std::vector<std::vector<const char*>> batches = {
        {"C:\\x\\b", "C:\\x\\A", "C:\\x\\a-b", "C:\\x\\a", "C:\\x\\ab", "C:\\x\\a b", "C:\\x\\B"},
        {"C:\\x\\g", "C:\\x\\f", "C:\\x\\e", "C:\\x\\d", "C:\\x\\c", "C:\\x\\b", "C:\\x\\a"},
    };
    std::vector<std::unique_ptr<TallyNode>> made;
    for (size_t i = 0; i < batches[0].size(); ++i) made.push_back(std::make_unique<TallyNode>(TextString(""), nullptr));
    for (const std::vector<const char*>& batch : batches) {
        results->Show(VIEW_BYFOLDER, {});
        for (size_t i = 0; i < made.size(); ++i) made[i]->name->Assign(TextString(batch[i]));
        std::vector<TallyNode*> rows;
        for (const auto& node : made) rows.push_back(node.get());
        results->Show(VIEW_BYFOLDER, rows);
        gui::ClickHeader(app, 2);
        for (bool ascending : {true, false}) {
            std::vector<TallyNode*> expected = SortedByName(gui::RowTallies(list), ascending);
            gui::ClickHeader(app, 0);
            EXPECT_EQ(gui::RowTallies(list), expected) << batch[0] << (ascending ? " ascending" : " descending");
        }
    }
    results->Show(VIEW_BYFOLDER, {}); // before the tallies go
}

// Typing a name's first letters asks the program for the row (the list view
// holds no texts of its own): the next row from the start whose name begins
// so, ignoring case, round to the top when asked.
TEST_F(ResultsListTest, AFindRequestGivesTheRowWhoseNameBeginsSo) {
    TallyNode apple(TextString("Apple"), nullptr), apricot(TextString("apricot"), nullptr),
        banana(TextString("Banana"), nullptr), berry(TextString("berry"), nullptr),
        cherry(TextString("cherry"), nullptr);
    ResultsList* results = MainResults(app);
    results->Show(VIEW_BYFOLDER, {&apple, &apricot, &banana, &berry, &cherry});
    ASSERT_EQ(gui::RowCount(app), 5);
    struct Case {
        int start;
        const wchar_t* text;
        UINT flags;
        int row;
    };
    const UINT partial = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    const Case cases[] = {
        {0, L"ap", partial, 0},          {1, L"AP", partial, 1},
        {2, L"ap", partial, 0},          {2, L"ap", LVFI_STRING | LVFI_PARTIAL, -1},
        {0, L"b", partial, 2},           {3, L"B", partial, 3},
        {0, L"berry", LVFI_STRING, 3},   {0, L"ber", LVFI_STRING, -1},
        {0, L"z", partial, -1},          {9, L"c", partial, 4},
        {0, L"cherry pie", partial, -1}, {0, L"ch", LVFI_PARTIAL | LVFI_WRAP, 4},
        {0, nullptr, LVFI_PARAM, -1},    {0, nullptr, partial, -1},
    };
    for (const Case& c : cases) {
        NMLVFINDITEMW request{};
        request.hdr.hwndFrom = gui::ListWindow(app);
        request.hdr.idFrom = IDC_RESULTS;
        request.hdr.code = LVN_ODFINDITEMW;
        request.iStart = c.start;
        request.lvfi.flags = c.flags;
        request.lvfi.psz = c.text;
        EXPECT_EQ(SendMessageA(app, WM_NOTIFY, IDC_RESULTS, reinterpret_cast<LPARAM>(&request)), c.row)
            << "from " << c.start << ", flags " << c.flags;
    }
    results->Show(VIEW_BYFOLDER, {}); // before the tallies go
}

TEST_F(ResultsListTest, RightClickOpensThePopupOfTheView) {
    FixtureTree tree({{"a.txt", 1}, {"sub/b.txt", 2}});
    struct Case {
        UINT command; // 0: before any survey and view
        std::vector<std::string> texts;
        DWORD helpId;
        std::vector<UINT> grayed;
    };
    const Case cases[] = {
        // Before a survey there is nothing to show the folders of.
        {0, {"Show F&olders", "&Find"}, HELPID_TYPESMENU, {IDM_SHOWFOLDERS}},
        {IDM_BYFOLDER, {"Show &Types", "&Open", "&Start from here"}, HELPID_FOLDERSMENU, {}},
        {IDM_BYROOTFOLDER, {"Show &Types", "&Open", "&Start from here"}, HELPID_FOLDERSMENU, {}},
        {IDM_BYTYPE, {"Show F&olders", "&Find"}, HELPID_TYPESMENU, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after command " + std::to_string(c.command));
        if (c.command == IDM_BYFOLDER) {
            ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        }
        if (c.command != 0) gui::Command(app, c.command);
        gui::PopupMenuWatcher watcher;
        gui::RightClickList(app);
        EXPECT_EQ(watcher.Count(), 1);
        EXPECT_EQ(watcher.Texts(), c.texts);
        EXPECT_EQ(watcher.HelpId(), c.helpId);
        EXPECT_EQ(watcher.Grayed(), c.grayed);
    }
}

TEST_F(ResultsListTest, SixtyFourBitSizesReachEveryCellAndTheStatusBar) {
    const uint64_t fiveGigabytes = 5ull << 30;
    FixtureTree tree({{"big.txt", fiveGigabytes}, {"small.txt", 1}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYTYPE);
    ASSERT_EQ(gui::RowCount(app), 1);
    std::vector<std::string> row = gui::Rows(app)[0];
    EXPECT_EQ(row[1], "2");
    EXPECT_EQ(row[2], "5.00 GB"); // 5 GB and one byte, cut
    EXPECT_EQ(row[3], "2.50 GB"); // the whole-byte average
    EXPECT_EQ(row[4], "100 %");
    EXPECT_EQ(row[5], Share(fiveGigabytes + 1, DriveCapacity(tree.Root())));
    // The big file is made by setting its end, so it holds no data blocks.
    const uint64_t onDisk = gui::AllocationOf(tree.Path("big.txt")) + gui::AllocationOf(tree.Path("small.txt"));
    EXPECT_LT(onDisk, fiveGigabytes);
    EXPECT_EQ(row[6], Size(onDisk));
    EXPECT_EQ(gui::StatusText(app, 2), "5.00 GB");
    EXPECT_EQ(gui::StatusText(app, 3), Size(onDisk) + " on disk");
    // View > Sizes in Kb: the kilobytes as they always read, and back.
    gui::Command(app, IDM_SIZESINKB);
    EXPECT_TRUE(gui::IsChecked(app, IDM_SIZESINKB));
    row = gui::Rows(app)[0];
    EXPECT_EQ(row[2], "5,242,881 Kb"); // rounded up
    EXPECT_EQ(row[3], "2,621,440 Kb");
    EXPECT_EQ(row[4], "100 %");
    EXPECT_EQ(row[6], Kilobytes(onDisk));
    EXPECT_EQ(gui::StatusText(app, 2), "5,242,881 Kb");
    EXPECT_EQ(gui::StatusText(app, 3), Kilobytes(onDisk) + " on disk");
    // Turned off inside a drill-down, the sizes read in units there and
    // after Back, in the rows and the totals alike.
    gui::SelectRow(app, 0);
    gui::Command(app, IDM_SHOWFOLDERS);
    ASSERT_TRUE(MainControllerOf(app)->InDrillDown());
    EXPECT_EQ(gui::Rows(app)[0][2], "5,242,881 Kb");
    gui::Command(app, IDM_SIZESINKB);
    EXPECT_FALSE(gui::IsChecked(app, IDM_SIZESINKB));
    EXPECT_EQ(gui::Rows(app)[0][2], "5.00 GB");
    EXPECT_EQ(gui::StatusText(app, 2), "5.00 GB");
    gui::Command(app, IDM_BACK);
    ASSERT_FALSE(MainControllerOf(app)->InDrillDown());
    EXPECT_EQ(gui::Rows(app)[0][2], "5.00 GB");
    EXPECT_EQ(gui::StatusText(app, 2), "5.00 GB");
}

// The list asks for each cell of a row in UTF-16 with a buffer of its own
// size; the answer never runs past it, nor splits a character.
TEST_F(ResultsListTest, CellTextsAreCutToTheBufferOfTheRequest) {
    FixtureTree tree({{"a.txt", 123456789}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    ResultsList* results = MainResults(app);
    ASSERT_EQ(gui::RowCount(app), 1);
    // A name in other scripts, as a folder tally holds it, in the row after the root's.
    TallyNode named(TextString("C:\\\xe6\x97\xa5\xe6\x9c\xac\\\xf0\x9f\x98\x80"), nullptr);
    std::vector<TallyNode*> rows = results->Model().Rows();
    rows.push_back(&named);
    results->Show(VIEW_BYFOLDER, rows);
    ASSERT_EQ(gui::RowCount(app), 2);
    const std::wstring name = win32test::Wide(tree.Root());
    const std::wstring size = win32test::Wide(Size(123456789));
    const std::wstring onDisk = win32test::Wide(Size(gui::AllocationOf(tree.Path("a.txt"))));
    struct Case {
        int row;
        int column;
        int capacity;
        std::wstring expected;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 1, L""}, {0, 0, 5, name.substr(0, 4)}, {0, 0, 260, name}, {0, 2, 4, size.substr(0, 3)},
        {0, 2, 64, size}, {0, 1, 2, L"1"}, {0, 4, 3, L"10"}, {0, 6, 64, onDisk},
        {0, 7, 10, L""},
        {1, 0, 260, L"C:\\\u65e5\u672c\\\U0001F600"},
        {1, 0, 7, L"C:\\\u65e5\u672c\\"},
        {1, 0, 8, L"C:\\\u65e5\u672c\\"}, // the emoji takes two units: both or none
    };
    // clang-format on
    for (const Case& c : cases) {
        wchar_t buffer[300];
        std::fill(buffer, buffer + 300, L'x');
        buffer[0] = L'\0';
        NMLVDISPINFOW request{};
        request.hdr.hwndFrom = gui::ListWindow(app);
        request.hdr.idFrom = IDC_RESULTS;
        request.hdr.code = LVN_GETDISPINFOW;
        request.item.mask = LVIF_TEXT | LVIF_IMAGE;
        request.item.iItem = c.row;
        request.item.iSubItem = c.column;
        request.item.pszText = buffer;
        request.item.cchTextMax = c.capacity;
        request.item.iImage = -7;
        EXPECT_EQ(SendMessageA(app, WM_NOTIFY, IDC_RESULTS, reinterpret_cast<LPARAM>(&request)), 0);
        EXPECT_EQ(std::wstring(buffer), c.expected)
            << "row " << c.row << " column " << c.column << ", capacity " << c.capacity;
        EXPECT_EQ(buffer[c.capacity], L'x') << "column " << c.column << ": written past the capacity";
        EXPECT_EQ(request.item.iImage, 0) << "a folder row's image";
    }
    // A request for a row that is not there, or from another control, is left alone.
    struct Other {
        UINT_PTR control;
        int row;
    };
    for (const Other& other : {Other{IDC_RESULTS, 2}, Other{IDC_RESULTS, -1}, Other{IDC_STATUS, 0}}) {
        wchar_t buffer[16] = L"untouched";
        NMLVDISPINFOW request{};
        request.hdr.idFrom = other.control;
        request.hdr.code = LVN_GETDISPINFOW;
        request.item.mask = LVIF_TEXT | LVIF_IMAGE;
        request.item.iItem = other.row;
        request.item.pszText = buffer;
        request.item.cchTextMax = 16;
        request.item.iImage = -7;
        EXPECT_EQ(SendMessageA(app, WM_NOTIFY, other.control, reinterpret_cast<LPARAM>(&request)), 0);
        EXPECT_STREQ(buffer, L"untouched") << "control " << other.control << ", row " << other.row;
        EXPECT_EQ(request.item.iImage, -7);
    }
    // The list is told to ask so.
    EXPECT_NE(SendMessageA(gui::ListWindow(app), LVM_GETUNICODEFORMAT, 0, 0), 0);
    results->Show(VIEW_BYFOLDER, {}); // before the tally goes
}

// What the program reads of the rows is the model the list draws: a
// selection made on the list view is the model's at once.
TEST_F(ResultsListTest, RowQueriesGiveSelectionAndTally) {
    FixtureTree tree({{"a.txt", 1}, {"one/b.txt", 2}, {"two/c.txt", 3}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    ResultsList* results = MainResults(app);
    const ShownList& shown = results->Model();
    ASSERT_EQ(shown.Size(), 3u);
    gui::SelectRow(app, 0, false);
    gui::SelectRow(app, 2);
    gui::SelectRow(app, 1);
    EXPECT_EQ(shown.SelectedCount(), 2u);
    std::vector<TallyNode*> tallies = gui::RowTallies(gui::ListWindow(app));
    ASSERT_EQ(tallies.size(), 3u);
    for (size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(shown.IsSelected(row), row != 0) << "row " << row;
        EXPECT_EQ(&shown.Row(row), tallies[row]) << "row " << row;
    }
    EXPECT_FALSE(shown.IsSelected(3));
    EXPECT_EQ(shown.SelectedTallies(), (std::vector<const TallyNode*>{tallies[1], tallies[2]}));
    EXPECT_EQ(shown.FirstSelected(), tallies[1]);
    // No row is made without a tally, so every row has one to show and sort by.
    std::vector<TallyNode*> withNull = tallies;
    withNull.insert(withNull.begin(), nullptr);
    results->Show(VIEW_BYFOLDER, withNull);
    EXPECT_EQ(gui::RowCount(app), 3);
    EXPECT_EQ(gui::RowTallies(gui::ListWindow(app)), tallies);
}

TEST_F(ResultsListTest, AWorkerSurveyOfThousandsOfFoldersFillsEveryRowLargestFirst) {
    std::vector<gui::FixtureEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back({"f" + std::to_string(i % 60) + "/g" + std::to_string(i) + "/x.txt", 1});
    FixtureTree tree(entries);
    gui::SurveyReference reference = gui::ReferenceSurvey(tree.Root());
    // The view is chosen first, so the rows are those of the worker's own fill.
    gui::Command(app, IDM_BYFOLDER);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root(), 300000));
    Survey* survey = MainSurvey(app);
    ASSERT_EQ(gui::RowCount(app), static_cast<int>(reference.folders.size()));
    // The folders with a file first, each group in the walk's order.
    EXPECT_EQ(gui::RowTallies(gui::ListWindow(app)), gui::LargestFirst(survey, VIEW_BYFOLDER));
    std::vector<std::string> names = gui::Names(app);
    std::vector<std::string> sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::vector<std::string> expected = reference.folders;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedNames, expected);
}

} // namespace

// The results list in the real main window: columns, cells against an
// independent walk of the fixture, icons, the status bar's totals, sorting
// by header clicks, the context menu of each view and big fills.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/process_state.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/format.h"
#include "results/results_list.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/survey_reference.h"
#include "tests/wine/wine_fixture.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

std::string Grouped(uint64_t value) {
    char text[40];
    FormatGrouped(text, value);
    return text;
}
std::string Kilobytes(uint64_t value) {
    char text[40];
    FormatKilobytes(text, value);
    return text;
}
std::string Share(uint64_t numerator, uint64_t denominator) {
    char text[40];
    FormatShare(text, numerator, denominator);
    return text;
}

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

TEST_F(ResultsListTest, StartsWithSixColumnsAndNoRows) {
    ASSERT_TRUE(app.Created());
    struct Expected {
        const char* text;
        int format;
        int width;
    };
    const Expected columns[] = {
        {"Type", LVCFMT_LEFT, 150},     {"Files", LVCFMT_RIGHT, 90},   {"Size", LVCFMT_RIGHT, 90},
        {"Average", LVCFMT_RIGHT, 90},  {"% Total", LVCFMT_RIGHT, 90}, {"% Disk", LVCFMT_RIGHT, 90},
    };
    ASSERT_EQ(gui::ColumnCount(app), 6);
    for (int i = 0; i < 6; ++i) {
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
    const LONG style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_EDITLABELS | LVS_REPORT;
    EXPECT_EQ(GetWindowLongA(gui::ListWindow(app), GWL_STYLE) & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN), style);
}

TEST_F(ResultsListTest, ViewBeforeAnySurveyShowsZeroTotalsAndNoRows) {
    gui::Command(app, IDM_BYFOLDER);
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    EXPECT_EQ(gui::RowCount(app), 0);
    EXPECT_EQ(gui::StatusEdges(app), (std::vector<int>{100, 200, 300, 400}));
    const char* texts[] = {"0 directories", "0 files", "0 Kb", "0 m, 0 s"};
    for (int part = 0; part < 4; ++part) EXPECT_EQ(gui::StatusText(app, part), texts[part]) << "part " << part;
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
        // Rows come in the collection's order, one per tally.
        EXPECT_EQ(gui::RowTallies(gui::ListWindow(app)), gui::CollectionOrder(survey, view.mode));
        for (const std::vector<std::string>& row : rows) {
            auto found = view.expected.find(row[0]);
            ASSERT_NE(found, view.expected.end()) << "unexpected row " << row[0];
            const gui::ReferenceTally& tally = found->second;
            EXPECT_EQ(row[1], Grouped(tally.files)) << row[0];
            EXPECT_EQ(row[2], Kilobytes(tally.bytes)) << row[0];
            EXPECT_EQ(row[3], Kilobytes(tally.files ? tally.bytes / tally.files : 0)) << row[0];
            EXPECT_EQ(row[4], Share(tally.bytes, reference.bytes)) << row[0];
            EXPECT_EQ(row[5], Share(tally.bytes, capacity)) << row[0];
        }
    }

    // The totals: four parts of 100 pixels.
    EXPECT_EQ(gui::StatusEdges(app), (std::vector<int>{100, 200, 300, 400}));
    EXPECT_EQ(gui::StatusText(app, 0), Grouped(reference.folders.size()) + " directories");
    EXPECT_EQ(gui::StatusText(app, 1), Grouped(reference.files) + " files");
    EXPECT_EQ(gui::StatusText(app, 2), Kilobytes(reference.bytes));
    char elapsed[40];
    FormatElapsed(elapsed, survey->elapsedSeconds);
    EXPECT_EQ(gui::StatusText(app, 3), elapsed);
}

// How many different pictures the shell shows for these names' types (by
// their places in its own image list).
int ShellPictures(std::initializer_list<const char*> names) {
    std::set<int> pictures;
    for (const char* name : names) {
        SHFILEINFOA info = {};
        if (SHGetFileInfoA(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES) != 0) {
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

// The walk destroys the shell's icon handles once the list has them; the
// image lists keep pictures of their own.
TEST_F(ResultsListTest, ImageListsKeepTheirOwnCopiesOfTheIcons) {
    ResultsList* results = MainResults(app);
    HICON icon = static_cast<HICON>(LoadImageA(AppInstance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(icon, nullptr);
    int index = results->AddIcon(icon, 0);
    EXPECT_EQ(index, 1);
    DestroyIcon(icon);
    EXPECT_TRUE(DrawsSomething(results->smallImages, index));

    FixtureTree tree({{"one.txt", 10}, {"two.ini", 20}, {"three.html", 30}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(SendMessageA(gui::ListWindow(app), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    EXPECT_EQ(small, results->smallImages);
    // One image for each different picture the shell shows for the three
    // types, beside the default one.
    const int images = 1 + ShellPictures({"x.txt", "x.ini", "x.html"});
    ASSERT_EQ(ImageList_GetImageCount(small), images);
    for (int i = 0; i < images; ++i) EXPECT_TRUE(DrawsSomething(small, i)) << "image " << i;
}

// The WM_SETREDRAW messages the list received, recorded by a subclass.
std::vector<WPARAM> RedrawLog;
WNDPROC ListProc = nullptr;
LRESULT CALLBACK RecordRedraw(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETREDRAW) RedrawLog.push_back(wParam);
    return CallWindowProcA(ListProc, window, message, wParam, lParam);
}

// Bulk changes suspend the list's redrawing and resume it, with one repaint,
// at the outermost end.
TEST_F(ResultsListTest, BulkUpdatesNestAndEndWithRedrawingOn) {
    ResultsList* results = MainResults(app);
    HWND list = gui::ListWindow(app);
    RedrawLog.clear();
    ListProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordRedraw)));
    UpdateWindow(list);
    results->BeginBulkUpdate();
    results->BeginBulkUpdate();
    results->Reset(1);
    results->EndBulkUpdate();
    EXPECT_EQ(RedrawLog, std::vector<WPARAM>{FALSE}) << "an inner bracket touched redrawing";
    results->EndBulkUpdate();
    EXPECT_EQ(RedrawLog, (std::vector<WPARAM>{FALSE, TRUE}));
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(list, &update, FALSE)) << "no repaint asked for";
    results->EndBulkUpdate(); // one end too many changes nothing
    EXPECT_EQ(RedrawLog.size(), 2u);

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
        values.push_back(column == 1 ? node->fileCount : node->totalBytes);
    return values;
}

TEST_F(ResultsListTest, HeaderClicksSortAndTheToggleSurvivesARefill) {
    FixtureTree tree({
        {"Apple/x.txt", 300}, {"banana/x.txt", 100}, {"banana/y.txt", 1}, {"Cherry/x.txt", 200},
        {"Cherry/y.txt", 2}, {"Cherry/z.txt", 3}, {"root.txt", 50},
    });
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    Survey* survey = MainSurvey(app);
    HWND list = gui::ListWindow(app);

    struct Click {
        int column;
        bool ascending;
    };
    // Files, Files again, then Size: up, down, up.
    const Click clicks[] = {{1, true}, {1, false}, {2, true}, {2, false}};
    for (const Click& click : clicks) {
        SCOPED_TRACE("column " + std::to_string(click.column) + (click.ascending ? " ascending" : " descending"));
        gui::ClickHeader(app, click.column);
        std::vector<uint64_t> values = ColumnValues(app, click.column);
        std::vector<uint64_t> sorted = values;
        if (click.ascending) {
            std::sort(sorted.begin(), sorted.end());
        } else {
            std::sort(sorted.rbegin(), sorted.rend());
        }
        EXPECT_EQ(values, sorted);
        EXPECT_EQ(MainResults(app)->sortColumn, click.column);
        EXPECT_EQ(MainResults(app)->sortAscending, click.ascending ? 1 : 0);
        EXPECT_EQ(gui::RowCount(app), 4);
    }

    // Names ignore case: the lower-case b stands between A and C.
    gui::ClickHeader(app, 0);
    EXPECT_EQ(gui::Names(app), (std::vector<std::string>{tree.Root(), tree.Path("Apple"), tree.Path("banana"),
                                                         tree.Path("Cherry")}));

    // After an ascending sort by Size, a refill comes in collection order and
    // the next click on Size sorts descending.
    gui::ClickHeader(app, 2);
    ASSERT_EQ(MainResults(app)->sortAscending, 1);
    gui::Command(app, IDM_BYROOTFOLDER);
    EXPECT_EQ(gui::RowTallies(list), gui::CollectionOrder(survey, VIEW_BYROOTFOLDER));
    gui::ClickHeader(app, 2);
    std::vector<uint64_t> values = ColumnValues(app, 2);
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend())) << "descending by size";
    EXPECT_EQ(MainResults(app)->sortAscending, 0);

    // And a new survey keeps the toggle too.
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    EXPECT_EQ(gui::RowTallies(list), gui::CollectionOrder(survey, VIEW_BYROOTFOLDER));
    gui::ClickHeader(app, 2);
    values = ColumnValues(app, 2);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "ascending by size";
}

TEST_F(ResultsListTest, RightClickOpensThePopupOfTheView) {
    FixtureTree tree({{"a.txt", 1}, {"sub/b.txt", 2}});
    struct Case {
        UINT command; // 0: before any survey and view
        std::vector<std::string> texts;
        DWORD helpId;
    };
    const Case cases[] = {
        {0, {"&Find"}, HELPID_TYPESMENU},
        {IDM_BYFOLDER, {"&Open", "&Start from here"}, HELPID_FOLDERSMENU},
        {IDM_BYROOTFOLDER, {"&Open", "&Start from here"}, HELPID_FOLDERSMENU},
        {IDM_BYTYPE, {"&Find"}, HELPID_TYPESMENU},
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
    EXPECT_EQ(row[2], "5,242,881 Kb");  // 5 GB and one byte, rounded up
    EXPECT_EQ(row[3], "2,621,440 Kb");  // the whole-byte average, 2.5 GB
    EXPECT_EQ(row[4], "100 %");
    EXPECT_EQ(row[5], Share(fiveGigabytes + 1, DriveCapacity(tree.Root())));
    EXPECT_EQ(gui::StatusText(app, 2), "5,242,881 Kb");
}

// The list asks for each cell in UTF-16 with a buffer of its own size; the
// answer never runs past it, nor splits a character.
TEST_F(ResultsListTest, CellTextsAreCutToTheBufferOfTheRequest) {
    FixtureTree tree({{"a.txt", 123456789}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    TallyNode* node = gui::RowTallies(gui::ListWindow(app)).at(0);
    // A name in other scripts, as a folder tally holds it.
    TallyNode named(TextString("C:\\\xe6\x97\xa5\xe6\x9c\xac\\\xf0\x9f\x98\x80"), nullptr);
    const std::wstring name = win32test::Wide(tree.Root());
    const std::wstring size = win32test::Wide(Kilobytes(123456789));
    struct Case {
        TallyNode* node;
        int column;
        int capacity;
        std::wstring expected;
    };
    const Case cases[] = {
        {node, 0, 1, L""}, {node, 0, 5, name.substr(0, 4)}, {node, 0, 260, name}, {node, 2, 4, size.substr(0, 3)},
        {node, 2, 64, size}, {node, 1, 2, L"1"}, {node, 4, 3, L"10"}, {node, 6, 10, L""},
        {&named, 0, 260, L"C:\\\u65e5\u672c\\\U0001F600"},
        {&named, 0, 7, L"C:\\\u65e5\u672c\\"},
        {&named, 0, 8, L"C:\\\u65e5\u672c\\"}, // the emoji takes two units: both or none
    };
    for (const Case& c : cases) {
        wchar_t buffer[300];
        std::fill(buffer, buffer + 300, L'x');
        buffer[0] = L'\0';
        NMLVDISPINFOW request{};
        request.hdr.hwndFrom = gui::ListWindow(app);
        request.hdr.idFrom = IDC_RESULTS;
        request.hdr.code = LVN_GETDISPINFOW;
        request.item.mask = LVIF_TEXT | LVIF_IMAGE;
        request.item.iSubItem = c.column;
        request.item.pszText = buffer;
        request.item.cchTextMax = c.capacity;
        request.item.iImage = -7;
        request.item.lParam = reinterpret_cast<LPARAM>(c.node);
        EXPECT_EQ(SendMessageA(app, WM_NOTIFY, IDC_RESULTS, reinterpret_cast<LPARAM>(&request)), 0);
        EXPECT_EQ(std::wstring(buffer), c.expected) << "column " << c.column << ", capacity " << c.capacity;
        EXPECT_EQ(buffer[c.capacity], L'x') << "column " << c.column << ": written past the capacity";
        EXPECT_EQ(request.item.iImage, 0) << "a folder row's image";
    }
    // A request without a tally, or from another control, is left alone.
    for (UINT_PTR control : {static_cast<UINT_PTR>(IDC_RESULTS), static_cast<UINT_PTR>(IDC_STATUS)}) {
        wchar_t buffer[16] = L"untouched";
        NMLVDISPINFOW request{};
        request.hdr.idFrom = control;
        request.hdr.code = LVN_GETDISPINFOW;
        request.item.mask = LVIF_TEXT | LVIF_IMAGE;
        request.item.pszText = buffer;
        request.item.cchTextMax = 16;
        request.item.iImage = -7;
        request.item.lParam = control == IDC_RESULTS ? 0 : reinterpret_cast<LPARAM>(node);
        EXPECT_EQ(SendMessageA(app, WM_NOTIFY, control, reinterpret_cast<LPARAM>(&request)), 0);
        EXPECT_STREQ(buffer, L"untouched");
        EXPECT_EQ(request.item.iImage, -7);
    }
    // The list is told to ask so.
    EXPECT_NE(SendMessageA(gui::ListWindow(app), LVM_GETUNICODEFORMAT, 0, 0), 0);
}

TEST_F(ResultsListTest, RowQueriesGiveSelectionAndTally) {
    FixtureTree tree({{"a.txt", 1}, {"one/b.txt", 2}, {"two/c.txt", 3}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    gui::Command(app, IDM_BYFOLDER);
    ResultsList* results = MainResults(app);
    ASSERT_EQ(results->GetRowCount(), 3);
    gui::SelectRow(app, 0, false);
    gui::SelectRow(app, 2);
    gui::SelectRow(app, 1);
    EXPECT_EQ(results->GetSelectedCount(), 2);
    std::vector<TallyNode*> tallies = gui::RowTallies(gui::ListWindow(app));
    for (int row = 0; row < 3; ++row) {
        LVITEMA item{};
        ASSERT_NE(results->GetRow(row, &item), 0) << "row " << row;
        EXPECT_EQ((item.state & LVIS_SELECTED) != 0, row != 0) << "row " << row;
        EXPECT_EQ(reinterpret_cast<TallyNode*>(item.lParam), tallies[row]) << "row " << row;
    }
    LVITEMA item{};
    EXPECT_EQ(results->GetRow(3, &item), 0);
    EXPECT_EQ(results->GetRow(0, nullptr), 0);
    EXPECT_EQ(ResultsList::CompareRows(0, reinterpret_cast<LPARAM>(tallies[0]), reinterpret_cast<LPARAM>(results)), 0);
    EXPECT_EQ(ResultsList::CompareRows(reinterpret_cast<LPARAM>(tallies[0]), reinterpret_cast<LPARAM>(tallies[1]), 0), 0);
}

TEST_F(ResultsListTest, AWorkerSurveyOfThousandsOfFoldersFillsEveryRowInCollectionOrder) {
    std::vector<gui::FixtureEntry> entries;
    for (int i = 0; i < 3000; ++i) entries.push_back({"f" + std::to_string(i % 60) + "/g" + std::to_string(i) + "/x.txt", 1});
    FixtureTree tree(entries);
    gui::SurveyReference reference = gui::ReferenceSurvey(tree.Root());
    // The view is chosen first, so the rows are those of the worker's own fill.
    gui::Command(app, IDM_BYFOLDER);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root(), 300000));
    Survey* survey = MainSurvey(app);
    ASSERT_EQ(gui::RowCount(app), static_cast<int>(reference.folders.size()));
    EXPECT_EQ(gui::RowTallies(gui::ListWindow(app)), gui::CollectionOrder(survey, VIEW_BYFOLDER));
    std::vector<std::string> names = gui::Names(app);
    std::vector<std::string> sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::vector<std::string> expected = reference.folders;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedNames, expected);
    // Pre-order: every folder comes after its parent.
    for (size_t i = 1; i < names.size(); ++i) {
        std::string parent = names[i].substr(0, names[i].rfind('\\'));
        auto at = std::find(names.begin(), names.begin() + i, parent);
        EXPECT_NE(at, names.begin() + i) << names[i] << " before its parent";
        if (at == names.begin() + i) break;
    }
}

} // namespace

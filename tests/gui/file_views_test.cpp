// The largest files and the age of the space in the real window with real
// input: View > Largest Files by Ctrl+4 and By Age by Ctrl+5 with their
// columns, order, times and check marks; a header click sorting the files;
// Show Files on a type and on a folder, Show Ages on a type, Show Types on a
// period, each through the context menu, and Back by Alt+Left.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "res/resource.h"
#include "results/view_mode.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

// Seconds since 1970 UTC of a local time, by the system's own conversion.
int64_t LocalSeconds(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    SYSTEMTIME local{};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    local.wHour = hour;
    local.wMinute = minute;
    SYSTEMTIME utc{};
    FILETIME file{};
    TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
    SystemTimeToFileTime(&utc, &file);
    const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000ull) - 11644473600ll;
}

void SetModified(const std::string& path, int64_t seconds) {
    const uint64_t ticks = static_cast<uint64_t>(seconds + 11644473600ll) * 10000000ull;
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

std::vector<std::string> ColumnTexts(HWND main, int column) {
    std::vector<std::string> texts;
    for (int row = 0, count = gui::RowCount(main); row < count; ++row) texts.push_back(gui::Cell(main, row, column));
    return texts;
}

int RowWithCell(HWND main, int column, const std::string& text) {
    for (int row = 0, count = gui::RowCount(main); row < count; ++row)
        if (gui::Cell(main, row, column) == text) return row;
    return -1;
}

class FileViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.Created());
        SetWindowPos(app, nullptr, 0, 0, 900, 420, SWP_NOZORDER | SWP_NOMOVE);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        // One file this month, two in 2021, one in 2019 and one before 1980.
        SetModified(tree.Path("big.txt"), LocalSeconds(2021, 3, 4, 10, 30));
        SetModified(tree.Path("docs/mid.txt"), LocalSeconds(now.wYear, now.wMonth, 1, 0, 0));
        SetModified(tree.Path("docs/note.ini"), LocalSeconds(2021, 7, 8, 9, 5));
        SetModified(tree.Path("docs/deep/small.txt"), LocalSeconds(2019, 12, 31, 23, 59));
        SetModified(tree.Path("old.ini"), LocalSeconds(1975, 1, 2, 3, 4));
        char month[16];
        wsprintfA(month, "%04u-%02u", now.wYear, now.wMonth);
        thisMonth = month;
        ASSERT_TRUE(input::BringToFront(app));
        ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        ASSERT_TRUE(input::BringToFront(app));
    }
    FixtureTree tree{{{"big.txt", 9000},
                      {"old.ini", 10},
                      {"docs/mid.txt", 5000},
                      {"docs/note.ini", 700},
                      {"docs/deep/small.txt", 300}}};
    AppWindow app;
    std::string thisMonth;
};

} // namespace

// Ctrl+4: the files, largest first, with their folders, types, sizes and
// local times; a click on Name sorts them by name; Ctrl+5: the periods,
// newest first, adding up to the survey; both checked in the View menu.
TEST_F(FileViewsTest, LargestFilesAndByAgeByTheirKeys) {
    input::PressAndPump('4', {VK_CONTROL}, 400);
    EXPECT_EQ(MainViewMode(app), VIEW_FILES);
    EXPECT_TRUE(gui::IsChecked(app, IDM_LARGESTFILES));
    EXPECT_FALSE(gui::IsChecked(app, IDM_BYTYPE));
    ASSERT_EQ(gui::ColumnCount(app), 6);
    const char* headers[] = {"Name", "Folder", "Type", "Size", "On Disk", "Modified"};
    for (int column = 0; column < 6; ++column) EXPECT_EQ(gui::Header(app, column), headers[column]);
    EXPECT_EQ(ColumnTexts(app, 0),
              (std::vector<std::string>{"big.txt", "mid.txt", "note.ini", "small.txt", "old.ini"}));
    EXPECT_EQ(ColumnTexts(app, 1), (std::vector<std::string>{tree.Root(), tree.Path("docs"), tree.Path("docs"),
                                                             tree.Path("docs/deep"), tree.Root()}));
    EXPECT_EQ(gui::Cell(app, 0, 3), "8.78 KB") << "9,000 bytes";
    // View > Sizes in Kb by its keys: the files' sizes follow, and back.
    input::Press('V', {VK_MENU});
    input::PressAndPump('K', {}, 300);
    ASSERT_TRUE(gui::IsChecked(app, IDM_SIZESINKB));
    EXPECT_EQ(gui::Cell(app, 0, 3), "9 Kb");
    ASSERT_TRUE(input::BringToFront(app));
    input::Press('V', {VK_MENU});
    input::PressAndPump('K', {}, 300);
    ASSERT_FALSE(gui::IsChecked(app, IDM_SIZESINKB));
    EXPECT_EQ(gui::Cell(app, 0, 3), "8.78 KB");
    EXPECT_EQ(gui::Cell(app, 0, 5), "2021-03-04 10:30") << "local time, as set";
    EXPECT_EQ(gui::Cell(app, 4, 5), "1975-01-02 03:04");
    EXPECT_EQ(gui::Cell(app, 0, 2), gui::Cell(app, 1, 2)) << "both .txt files are of one type";
    EXPECT_NE(gui::Cell(app, 0, 2), gui::Cell(app, 2, 2));
    EXPECT_GT(gui::RowImage(app, 0), 0) << "the type's icon";
    items::Shoot(app, "largest-files");
    gui::ClickHeader(app, 0);
    EXPECT_EQ(ColumnTexts(app, 0),
              (std::vector<std::string>{"big.txt", "mid.txt", "note.ini", "old.ini", "small.txt"}));
    gui::ClickHeader(app, 0);
    EXPECT_EQ(ColumnTexts(app, 0),
              (std::vector<std::string>{"small.txt", "old.ini", "note.ini", "mid.txt", "big.txt"}));

    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('5', {VK_CONTROL}, 400);
    EXPECT_EQ(MainViewMode(app), VIEW_BYAGE);
    EXPECT_TRUE(gui::IsChecked(app, IDM_BYAGE));
    EXPECT_FALSE(gui::IsChecked(app, IDM_LARGESTFILES));
    EXPECT_EQ(gui::ColumnCount(app), 7);
    EXPECT_EQ(gui::Header(app, 0), "Period");
    EXPECT_EQ(gui::RowImage(app, 0), -1) << "a period has no folder picture";
    EXPECT_EQ(ColumnTexts(app, 0), (std::vector<std::string>{thisMonth, "2021", "2019", "Unknown date"}));
    EXPECT_EQ(ColumnTexts(app, 1), (std::vector<std::string>{"1", "2", "1", "1"}));
    EXPECT_EQ(gui::Cell(app, 1, 2), "9.47 KB") << "9,000 and 700 bytes";
    EXPECT_EQ(gui::Cell(app, 1, 4), "64 %") << "9,700 of 15,010 bytes";
    items::Shoot(app, "by-age");

    // Ctrl+1 gives the types again, with their own columns.
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('1', {VK_CONTROL}, 300);
    EXPECT_EQ(gui::Header(app, 0), "Type");
    EXPECT_EQ(gui::Header(app, 1), "Files");
    EXPECT_EQ(gui::RowCount(app), 2);
}

// Show Files and Show Ages on a type, Show Files on a folder (its own files
// only), Show Types on a period and on a file, each with Back by Alt+Left.
TEST_F(FileViewsTest, DrillDownsFromTypesFoldersPeriodsAndFiles) {
    const std::string title = gui::WindowText(app);
    const int text = RowWithCell(app, 1, "3"); // the three .txt files
    ASSERT_GE(text, 0);
    const std::string type = gui::Cell(app, text, 0);
    input::FocusRowByKeys(app, text);
    EXPECT_EQ(input::ChooseByShiftF10(app, 'I'),
              (std::vector<std::string>{"Show F&olders", "&Find", "Show F&iles", "Show &Ages"}));
    EXPECT_EQ(gui::WindowText(app), type + " - files - Plinkard");
    EXPECT_EQ(ColumnTexts(app, 0), (std::vector<std::string>{"big.txt", "mid.txt", "small.txt"}));
    EXPECT_EQ(gui::StatusText(app, 1), "3 files") << "the type's totals";
    items::Shoot(app, "show-files");
    input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
    EXPECT_EQ(gui::WindowText(app), title);
    EXPECT_EQ(gui::Header(app, 0), "Type");
    ASSERT_EQ(gui::FocusedRow(app), text);

    EXPECT_EQ(input::ChooseByShiftF10(app, 'A').size(), 4u);
    EXPECT_EQ(gui::WindowText(app), type + " by age - Plinkard");
    EXPECT_EQ(gui::Header(app, 0), "Period");
    EXPECT_EQ(ColumnTexts(app, 0), (std::vector<std::string>{thisMonth, "2021", "2019"}));
    EXPECT_EQ(gui::Cell(app, 1, 4), "62 %") << "9,000 of the type's 14,300 bytes, truncated";
    input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
    EXPECT_EQ(gui::WindowText(app), title);

    gui::Command(app, IDM_BYFOLDER);
    const int docs = gui::RowNamed(app, tree.Path("docs"));
    ASSERT_GE(docs, 0);
    input::FocusRowByKeys(app, docs);
    EXPECT_EQ(input::ChooseByShiftF10(app, 'I'),
              (std::vector<std::string>{"Show &Types", "&Open", "&Start from here", "Show F&iles"}));
    EXPECT_EQ(ColumnTexts(app, 0), (std::vector<std::string>{"mid.txt", "note.ini"})) << "its own files only";
    // On a file, Show Types gives the types of its folder's own files.
    input::FocusRowByKeys(app, 1);
    EXPECT_EQ(input::ChooseByShiftF10(app, 'T'),
              (std::vector<std::string>{"&Open Containing Folder", "Show &Types", "Copy &Path"}));
    EXPECT_EQ(gui::WindowText(app), tree.Path("docs") + " - Plinkard");
    EXPECT_EQ(gui::RowCount(app), 2);
    input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
    EXPECT_EQ(ColumnTexts(app, 0), (std::vector<std::string>{"mid.txt", "note.ini"})) << "back to the files";
    EXPECT_EQ(gui::Header(app, 5), "Modified");
    input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
    EXPECT_EQ(gui::Header(app, 0), "Folder");
    EXPECT_EQ(gui::WindowText(app), title);

    gui::Command(app, IDM_BYAGE);
    const int year = RowWithCell(app, 0, "2021");
    ASSERT_GE(year, 0);
    input::FocusRowByKeys(app, year);
    EXPECT_EQ(input::ChooseByShiftF10(app, 'T'), (std::vector<std::string>{"Show &Types", "Show F&olders"}));
    EXPECT_EQ(gui::Header(app, 0), "Type");
    EXPECT_EQ(gui::RowCount(app), 2) << "a .txt file and a .ini file were last changed in 2021";
    EXPECT_EQ(gui::Cell(app, 0, 1), "1");
    input::PressAndPump(VK_LEFT, {VK_MENU}, 300);
    EXPECT_EQ(gui::Header(app, 0), "Period");
    EXPECT_TRUE(gui::IsChecked(app, IDM_BYAGE));
}

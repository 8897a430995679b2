// The window and the report command survey the same tree alike: the same
// rows in every view and the same totals, also for names the ANSI code page
// cannot hold.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tally.h"
#include "res/resource.h"
#include "results/format.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/wine/wine_fixture.h"

namespace {

// The window's rows as the report's tsv lines carry them (the name, then
// files and bytes as plain numbers), sorted: the report keeps the walk's
// order, the window opens largest first.
std::vector<std::string> WindowNumbers(HWND main) {
    std::vector<std::string> lines;
    for (int row = 0; row < gui::RowCount(main); ++row) {
        const TallyNode* node = gui::RowTally(main, row);
        lines.push_back(gui::Cell(main, row, 0) + "\t" + std::to_string(node->fileCount) + "\t" +
                        std::to_string(node->totalBytes));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The first three fields of each line after the header, sorted.
std::vector<std::string> ReportNumbers(const std::vector<std::string>& tsvLines) {
    std::vector<std::string> lines;
    for (size_t i = 1; i < tsvLines.size(); ++i) {
        size_t end = 0;
        for (int field = 0; field < 3 && end != std::string::npos; ++field)
            end = tsvLines[i].find('\t', end + (field > 0));
        lines.push_back(tsvLines[i].substr(0, end));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(WindowAndReport, AgreeOnRowsAndTotalsOfTheSameTree) {
    win32test::NamesFixture tree;
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, tree.rootA));
    struct Case {
        const char* view;
        UINT command;
    };
    for (const Case& c : {Case{"type", IDM_BYTYPE}, Case{"folder", IDM_BYFOLDER}, Case{"root", IDM_BYROOTFOLDER}}) {
        SCOPED_TRACE(c.view);
        gui::Command(app, c.command);
        const win32test::Outcome report = win32test::RunReport(std::string("--format tsv --view ") + c.view + " \"" +
                                                               tree.rootA + "\"");
        ASSERT_EQ(report.exitCode, 0u) << report.err;
        EXPECT_EQ(ReportNumbers(win32test::TsvTexts(report.out)), WindowNumbers(app));
        // The totals line: folders, files, size and size on disk as the status bar shows them.
        const std::vector<std::string> err = win32test::Lines(report.err);
        ASSERT_FALSE(err.empty());
        const std::string totals = gui::StatusText(app, 0) + "   " + gui::StatusText(app, 1) + "   " +
                                   gui::StatusText(app, 2) + "   " + gui::StatusText(app, 3) + "   ";
        EXPECT_EQ(err.back().substr(0, totals.size()), totals) << report.err;
    }
    uint32_t files = 0;
    for (const auto& [relative, tally] : names::Tallies(false)) files += tally.files;
    EXPECT_EQ(gui::StatusText(app, 1), CountText(files, "file", "files")) << "every file, in every script";
    EXPECT_EQ(gui::StatusText(app, 0), CountText(names::Tallies(false).size(), "directory", "directories"));
}

TEST(WindowAndReport, RowsReadAsUnicodeHoldTheExactNames) {
    win32test::NamesFixture tree;
    gui::AppWindow app;
    ASSERT_TRUE(gui::RunSurvey(app, tree.rootA));
    for (const bool byRootFolder : {false, true}) {
        SCOPED_TRACE(byRootFolder ? "root" : "folder");
        gui::Command(app, byRootFolder ? IDM_BYROOTFOLDER : IDM_BYFOLDER);
        std::vector<std::wstring> shown;
        for (int row = 0; row < gui::RowCount(app); ++row) shown.push_back(gui::CellW(app, row, 0));
        std::vector<std::wstring> expected;
        for (const auto& [relative, tally] : names::Tallies(byRootFolder))
            expected.push_back(win32test::Utf8(tree.PathA(relative).c_str()));
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        // Wide enough for the names, as a user would drag the column.
        SetWindowPos(app, nullptr, 0, 0, 1000, 420, SWP_NOZORDER);
        SendMessageA(gui::ListWindow(app), LVM_SETCOLUMNWIDTH, 0, 520);
        items::Shoot(app, byRootFolder ? "main-names-by-root-folder" : "main-names-by-folder");
    }
}

} // namespace

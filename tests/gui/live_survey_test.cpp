// A survey as a user watches it in the real window, held at a folder while
// the test looks: rows and counts that appear and grow while it runs, a sort
// by a header click and a view switch by the keys meanwhile, Esc that
// cancels and keeps the rows, a folder that cannot be read leaving every
// other row with a status part and the Folders Not Read window, and the
// final rows those of the report.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/folders_not_read.h"
#include "app/main_window.h"
#include "app/process_state.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/view_mode.h"
#include "tests/gui/gated_platform.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"
#include "tests/wine/wine_fixture.h"

namespace {

using gui::AppWindow;
using gui::FixtureTree;

// The number a text begins with, its "," left out: "1,234 files" gives 1234.
uint64_t NumberOf(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c == ',') continue;
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

bool IsItemGrayed(HWND main, UINT command) {
    return (GetMenuState(gui::OpenMenuBar(main), command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// The centre of column `column`'s header, on the screen.
POINT HeaderCentre(HWND main, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(gui::ListWindow(main), LVM_GETHEADER, 0, 0));
    RECT rect{};
    SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&rect));
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(header, &at);
    return at;
}

// What the list shows, a row a line: its name, files and bytes, in order.
std::vector<std::string> ShownLines(HWND main) {
    std::vector<std::string> lines;
    for (int row = 0; row < gui::RowCount(main); ++row) {
        const TallyNode* node = gui::RowTally(main, row);
        lines.push_back(gui::Cell(main, row, 0) + "\t" + std::to_string(node->fileCount) + "\t" +
                        std::to_string(node->totalBytes));
    }
    return lines;
}

// The report's rows of the same view: name, files and bytes, as its tsv gives them.
std::vector<std::string> ReportLines(const std::string& view, const std::string& root) {
    const win32test::Outcome report = win32test::RunReport("--format tsv --view " + view + " \"" + root + "\"");
    std::vector<std::string> lines;
    const std::vector<std::string> texts = win32test::TsvTexts(report.out);
    for (size_t i = 1; i < texts.size(); ++i) {
        std::string line;
        size_t from = 0;
        for (int cell = 0; cell < 3 && from != std::string::npos; ++cell) {
            const size_t tab = texts[i].find('\t', from);
            line += (cell ? "\t" : "") + texts[i].substr(from, tab == std::string::npos ? tab : tab - from);
            from = tab == std::string::npos ? tab : tab + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string ClipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* at = static_cast<const char*>(GlobalLock(data))) {
            text = at;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A tree whose walk the gate holds part way: twenty folders of one file,
// the gate, ten more.
std::vector<gui::FixtureEntry> HeldTree() {
    std::vector<gui::FixtureEntry> entries;
    for (int i = 0; i < 20; ++i) entries.push_back({"a" + std::to_string(i) + "/f.txt", 1000u * (i + 1)});
    entries.push_back({"gate/g.ini", 50});
    for (int i = 0; i < 10; ++i) entries.push_back({"z" + std::to_string(i) + "/h.log", 7});
    return entries;
}

TEST(LiveSurveyTest, RowsAndCountsShowWhileTheSurveyRunsAndEndAsTheReports) {
    FixtureTree tree(HeldTree());
    GatedPlatform platform("gate");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('2', {VK_CONTROL}); // By Folder, before the survey
    gui::StartSurvey(app, tree.Root());
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    gui::PumpFor(3 * LIVE_REFRESH_MS);

    // Held: the title says it runs; the rows and the totals so far agree.
    EXPECT_EQ(gui::WindowText(app), "Surveying " + tree.Root() + " - Plinkard");
    const int heldRows = gui::RowCount(app);
    EXPECT_GT(heldRows, 0) << "nothing shown while the survey runs";
    EXPECT_LT(heldRows, 32) << "the folders after the gate are not walked yet";
    uint64_t files = 0;
    for (int row = 0; row < heldRows; ++row) files += NumberOf(gui::Cell(app, row, 1));
    EXPECT_EQ(NumberOf(gui::StatusText(app, 1)), files) << "the status bar's files are the rows'";
    EXPECT_GT(files, 0u);
    const std::string surveying = gui::StatusPartStarting(app, "Surveying: ");
    EXPECT_NE(surveying, "") << "the status bar says how far it has come";
    for (UINT command : {IDM_SAVESURVEYAS, IDM_COMPARE, IDM_GRAPH, IDM_REFRESH})
        EXPECT_TRUE(IsItemGrayed(app, command)) << command;
    EXPECT_FALSE(IsItemGrayed(app, IDM_COPY));
    EXPECT_TRUE(IsWindowEnabled(app)) << "the progress dialog does not lock the window";
    items::Shoot(GetDesktopWindow(), "survey_in_progress");

    // A sort by a real click on Size holds while the rows are refreshed, and
    // so does the row selected.
    ASSERT_TRUE(input::BringToFront(app));
    input::Click(HeaderCentre(app, 2));
    gui::PumpFor(200);
    input::PressAndPump(VK_END);
    const int last = gui::RowCount(app) - 1;
    ASSERT_TRUE(gui::IsRowSelected(app, last));
    const TallyNode* chosen = gui::RowTally(app, last);
    gui::PumpFor(3 * LIVE_REFRESH_MS);
    std::vector<uint64_t> sizes;
    for (int row = 0; row < gui::RowCount(app); ++row) sizes.push_back(gui::RowTally(app, row)->totalBytes);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << "the sort by Size stays";
    ASSERT_EQ(gui::SelectedRows(app).size(), 1u);
    EXPECT_EQ(gui::RowTally(app, gui::SelectedRows(app)[0]), chosen) << "the selection stays with its row";

    // The types view by its key, during the survey.
    input::PressAndPump('1', {VK_CONTROL});
    gui::PumpFor(2 * LIVE_REFRESH_MS);
    EXPECT_EQ(gui::Header(app, 0), "Type");
    EXPECT_GT(gui::RowCount(app), 0);
    EXPECT_TRUE(gui::IsChecked(app, IDM_BYTYPE));

    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WindowText(app), tree.Root() + " - Plinkard");
    EXPECT_EQ(gui::StatusPartStarting(app, "Surveying: "), "");
    EXPECT_TRUE(IsItemGrayed(app, IDM_FOLDERSNOTREAD)) << "every folder was read";
    EXPECT_EQ(gui::Column(app, 2).text, "Size");
    // The rows at the end are the report's, in the sort the user chose.
    struct View {
        const char* name;
        WORD key;
    };
    for (const View& view : {View{"type", '1'}, View{"folder", '2'}, View{"root", '3'}}) {
        SCOPED_TRACE(view.name);
        input::PressAndPump(view.key, {VK_CONTROL});
        EXPECT_EQ(Sorted(ShownLines(app)), Sorted(ReportLines(view.name, tree.Root())));
    }
    EXPECT_EQ(gui::StatusText(app, 0), "32 directories");
    EXPECT_EQ(gui::StatusText(app, 1), "31 files");
}

// Refresh from Largest Files: what the walk keeps of the files is known at
// its end, so meanwhile the list shows the types as they stand and the view
// stays checked and gray; at the end the largest files are back, the new
// file among them.
TEST(LiveSurveyTest, ARefreshFromLargestFilesShowsTheTypesUntilItEnds) {
    std::vector<gui::FixtureEntry> entries = HeldTree();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const gui::FixtureEntry& entry) { return entry.path.rfind("gate/", 0) == 0; }),
                  entries.end());
    FixtureTree tree(entries);
    GatedPlatform platform("gate");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('4', {VK_CONTROL}, 300);
    ASSERT_EQ(gui::Header(app, 0), "Name");
    EXPECT_EQ(gui::Cell(app, 0, 0), "f.txt");

    // The gate, made only now, holds the next survey; a file larger than any is in it.
    ASSERT_TRUE(CreateDirectoryA(tree.Path("gate").c_str(), nullptr));
    {
        std::FILE* huge = std::fopen(tree.Path("gate/huge.bin").c_str(), "wb");
        ASSERT_NE(huge, nullptr);
        const std::string bytes(90000, 'x');
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), huge), bytes.size());
        std::fclose(huge);
    }
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_F5, {}, 100);
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    gui::PumpFor(3 * LIVE_REFRESH_MS);
    EXPECT_EQ(gui::Header(app, 0), "Type") << "the types as they stand";
    EXPECT_GT(gui::RowCount(app), 0);
    EXPECT_TRUE(gui::IsChecked(app, IDM_LARGESTFILES)) << "the view chosen stays chosen";
    EXPECT_TRUE(IsItemGrayed(app, IDM_LARGESTFILES));
    EXPECT_TRUE(IsItemGrayed(app, IDM_BYAGE));
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('5', {VK_CONTROL}, 300);
    EXPECT_EQ(gui::Header(app, 0), "Type") << "By Age waits for the end too";

    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::Header(app, 0), "Name");
    EXPECT_EQ(gui::Cell(app, 0, 0), "huge.bin") << "the largest file, found by this survey";
    EXPECT_EQ(gui::Cell(app, 0, 1), tree.Path("gate"));
}

// Start from here surveys on the job's thread as every survey does, so its
// rows show while it runs too; the survey is held at a folder made after the
// first survey, which therefore did not wait there.
TEST(LiveSurveyTest, StartFromHereShowsItsRowsWhileItRuns) {
    std::vector<gui::FixtureEntry> entries{{"other/x.txt", 5}};
    for (int i = 0; i < 6; ++i) entries.push_back({"sub/a" + std::to_string(i) + "/f.txt", 100u * (i + 1)});
    FixtureTree tree(entries);
    GatedPlatform platform("gate");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    const std::string start = tree.Path("sub");
    ASSERT_TRUE(CreateDirectoryA((start + "\\zgate").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((start + "\\zgate\\gate").c_str(), nullptr));
    gui::Command(app, IDM_BYFOLDER);
    const int row = gui::RowNamed(app, start);
    ASSERT_GE(row, 0);
    for (int other = 0, count = gui::RowCount(app); other < count; ++other) gui::SelectRow(app, other, other == row);

    gui::Command(app, IDM_STARTHERE);
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    gui::PumpFor(3 * LIVE_REFRESH_MS);
    EXPECT_EQ(gui::WindowText(app), "Surveying " + start + " - Plinkard");
    std::vector<std::string> names = gui::Names(app);
    EXPECT_GE(names.size(), 2u) << "sub and the folders walked before the gate";
    for (const std::string& name : names) EXPECT_EQ(name.compare(0, start.size(), start), 0) << name;
    EXPECT_NE(gui::StatusPartStarting(app, "Surveying: "), "");

    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(gui::WindowText(app), start + " - Plinkard");
    EXPECT_EQ(gui::RowCount(app), 9) << "sub, its six folders, zgate and gate";
}

TEST(LiveSurveyTest, EscCancelsAndKeepsTheRowsWithANote) {
    FixtureTree tree(HeldTree());
    GatedPlatform platform("gate");
    MainWindowPlatform = &platform;
    AppWindow app;
    MainWindowPlatform = nullptr;
    gui::DialogWatcher boxes("Plinkard", IDOK);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('2', {VK_CONTROL});
    gui::StartSurvey(app, tree.Root());
    ASSERT_TRUE(gui::PumpUntil([&] { return platform.Entered(); }));
    gui::PumpFor(2 * LIVE_REFRESH_MS);
    const int heldRows = gui::RowCount(app);
    ASSERT_GT(heldRows, 0);
    // Esc in the main window, as in the dialog.
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_ESCAPE);
    platform.Open();
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(boxes.Count(), 0) << "no box for a cancel";
    Survey* survey = MainSurvey(app);
    EXPECT_EQ(survey->outcome, SurveyOutcome::Cancelled);
    EXPECT_GE(gui::RowCount(app), heldRows) << "every row counted stays";
    EXPECT_LT(survey->foldersSearched, 32u);
    const SurveyStanding standing = survey->Standing();
    EXPECT_EQ(gui::StatusPartStarting(app, "Cancelled: "), "Cancelled: " + std::to_string(standing.foldersSearched) +
                                                               " of about " + std::to_string(standing.foldersKnown) +
                                                               " folders searched");
    EXPECT_TRUE(IsItemGrayed(app, IDM_SAVESURVEYAS)) << "a cancelled survey is not saved";
    EXPECT_FALSE(IsItemGrayed(app, IDM_COPY));
    items::Shoot(app, "survey_cancelled");
}

TEST(LiveSurveyTest, AFolderThatCannotBeReadLeavesEveryOtherRowAndIsListed) {
    win32test::WineTree tree;
    // A name of at most eight characters holding a newline: Wine cannot open it.
    ASSERT_TRUE(win32test::MakeOnLinux(
        tree.root, {{"ok", -1}, {"ok/a.txt", 100}, {"x\ny", -1}, {"x\ny/f.txt", 3}, {"b.txt", 10}}));
    AppWindow app;
    gui::DialogWatcher boxes("Plinkard", IDOK);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump('2', {VK_CONTROL});
    ASSERT_TRUE(gui::RunSurvey(app, tree.rootA));
    EXPECT_EQ(boxes.Count(), 0) << "no box while anything could be surveyed";
    EXPECT_EQ(Sorted(gui::Names(app)), (std::vector<std::string>{tree.rootA, tree.rootA + "\\ok"}));
    EXPECT_EQ(gui::StatusText(app, 1), "2 files");
    EXPECT_EQ(gui::StatusPartStarting(app, "1 folder"), "1 folder could not be read");
    EXPECT_FALSE(IsItemGrayed(app, IDM_FOLDERSNOTREAD));
    Survey* survey = MainSurvey(app);
    ASSERT_EQ(survey->unlisted.size(), 1u);
    const std::string folder = survey->unlisted[0].folder;
    const std::string reason = ListingProblemText(survey->unlisted[0].problem);

    // A real click on that part opens the list of them.
    int part = -1;
    for (size_t i = 0; i < gui::StatusEdges(app).size(); ++i)
        if (gui::StatusText(app, static_cast<int>(i)) == "1 folder could not be read") part = static_cast<int>(i);
    ASSERT_GE(part, 0);
    RECT rect = gui::StatusPartRect(app, part);
    POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(gui::StatusWindow(app), &at);
    input::Click(at);
    HWND window = nullptr;
    ASSERT_TRUE(
        gui::PumpUntil([&] { return (window = FindWindowA(FOLDERS_NOT_READ_CLASS, nullptr)) != nullptr; }, 5000));
    EXPECT_EQ(gui::WindowText(window), FOLDERS_NOT_READ_TITLE);
    HWND list = GetDlgItem(window, FOLDERS_NOT_READ_LIST);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    auto cell = [&](int row, int column) {
        char text[600] = "";
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        return std::string(text);
    };
    EXPECT_EQ(cell(0, 1), reason);
    EXPECT_NE(reason, "");
    EXPECT_EQ(cell(0, 0).substr(0, tree.rootA.size() + 1), tree.rootA + "\\");
    items::Shoot(window, "folders_not_read");

    // Copy by its button, a real click.
    ASSERT_TRUE(input::BringToFront(window));
    input::Click(input::CentreOf(GetDlgItem(window, FOLDERS_NOT_READ_COPY)));
    gui::PumpFor(200);
    EXPECT_EQ(ClipboardText(window), "Folder\tReason\r\n" + folder + "\t" + reason + "\r\n");
    // Esc in its list closes it.
    SetFocus(list);
    input::PressAndPump(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(window));

    // View > Folders Not Read... opens it too.
    gui::Command(app, IDM_FOLDERSNOTREAD);
    window = FindWindowA(FOLDERS_NOT_READ_CLASS, nullptr);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
}

} // namespace

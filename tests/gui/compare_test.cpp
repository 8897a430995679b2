// The window compared with a saved survey: File > Save Survey As... and
// File > Compare with Saved Survey... through the real dialogs, the Change
// column and its sort, the rows of what is gone, the status bar's change of
// size, View > Hide Comparison, and the files the window refuses.
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/date_text.h"
#include "engine/survey.h"
#include "res/resource.h"
#include "results/column_titles.h"
#include "results/document_reader.h"
#include "results/result_rows.h"
#include "results/survey_document.h"
#include "results/view_mode.h"
#include "tests/gui/file_dialogs.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/items_shots.h"
#include "tests/gui/real_input.h"

namespace {

using dialogs::FileDialogUser;

// A file grows, a file shrinks, a folder goes with the only file of its type,
// a folder comes with a type new here; a folder named in other scripts stays.
std::vector<gui::FixtureEntry> Before() {
    return {{"keep.txt", 1000},    {"docs/a.txt", 3000},   {"docs/old/o.txt", 100},
            {"pics/p.png", 50000}, {"music/s.mp3", 20000}, {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac/c.txt", 2048}};
}

void Change(gui::FixtureTree& tree) {
    tree.Add({"docs/a.txt", 9000});
    tree.Add({"music/s.mp3", 1000});
    tree.Add({"new/n.html", 700});
    win32test::RemoveTree(win32test::Wide(tree.Path("pics")));
}

// Column `column` of every row, top to bottom.
std::vector<std::string> ColumnCells(HWND main, int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < gui::RowCount(main); ++row) cells.push_back(gui::Cell(main, row, column));
    return cells;
}

// Each row's files and change, by its name below the root ("" for the root).
std::map<std::string, std::string> FilesAndChange(HWND main, const std::string& root) {
    std::map<std::string, std::string> rows;
    for (int row = 0; row < gui::RowCount(main); ++row) {
        std::string name = gui::Cell(main, row, 0);
        name = name == root ? "" : name.substr(root.size() + 1);
        rows[name] = gui::Cell(main, row, 1) + " " + gui::Cell(main, row, CHANGE_COLUMN);
    }
    return rows;
}

bool Grayed(HWND main, UINT command) {
    return (GetMenuState(gui::OpenMenuBar(main), command, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// A key pressed with the window in front, and the modal dialog it opens
// answered by `user` until it is done.
void PressForDialog(HWND main, WORD key, const std::vector<WORD>& modifiers, FileDialogUser& user) {
    ASSERT_TRUE(input::BringToFront(main));
    input::Press(key, modifiers);
    ASSERT_TRUE(gui::PumpUntil([&] { return user.Done(); }, 30000));
    gui::PumpFor(300);
    ASSERT_TRUE(user.sawDialog);
}

// What the window shows: every cell, the headers and the status bar.
std::vector<std::string> Everything(HWND main) {
    std::vector<std::string> all;
    for (int c = 0; c < gui::ColumnCount(main); ++c) all.push_back(gui::Header(main, c));
    for (const auto& row : gui::Rows(main)) all.insert(all.end(), row.begin(), row.end());
    for (const std::string& cell : ColumnCells(main, CHANGE_COLUMN)) all.push_back(cell);
    for (size_t part = 0; part < gui::StatusEdges(main).size(); ++part)
        all.push_back(gui::StatusText(main, static_cast<int>(part)));
    return all;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE ansi = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(ansi));
        GlobalUnlock(ansi);
    }
    CloseClipboard();
    return text;
}

// The survey shown, saved as File > Save Survey As... saves it.
std::string SaveShownSurvey(HWND main, const gui::FixtureTree& out, const std::string& name) {
    const Survey& survey = *MainSurvey(main);
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
        views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    const std::string path = out.Path(name);
    std::ofstream(path, std::ios::binary) << JsonText(DocumentOf(survey, std::move(views)));
    return path;
}

} // namespace

TEST(CompareWindow, SavedThenComparedThroughTheRealDialogsWithTheChangeColumnAndItsSort) {
    gui::FixtureTree tree(Before());
    gui::FixtureTree out({});
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    SetWindowPos(app, nullptr, 0, 0, 900, 500, SWP_NOZORDER);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    EXPECT_TRUE(Grayed(app, IDM_HIDECOMPARISON)) << "nothing to hide yet";
    EXPECT_FALSE(Grayed(app, IDM_COMPARE));
    EXPECT_FALSE(Grayed(app, IDM_SAVESURVEYAS));

    // Ctrl+Shift+S: the whole survey as a document, whatever the view.
    {
        FileDialogUser user("Save Survey As", out.Path("then"), 0);
        PressForDialog(app, 'S', {VK_CONTROL, VK_SHIFT}, user);
        const std::string folder = tree.Root().substr(tree.Root().rfind('\\') + 1);
        EXPECT_EQ(user.suggested,
                  folder + " - survey " + LocalDateText(MainSurvey(app)->startedAt).substr(0, 10) + ".json");
        EXPECT_EQ(user.types, std::vector<std::string>{"Saved survey (JSON) (*.json)"});
    }
    const std::string saved = out.Path("then.json");
    const nlohmann::json document = nlohmann::json::parse(dialogs::FileBytes(saved));
    EXPECT_EQ(document["views"].size(), 3u);
    EXPECT_EQ(document["root"]["normalised"], tree.Root());
    int64_t savedAt = 0;
    ASSERT_TRUE(ParseIsoUtc(document["started"].get<std::string>(), &savedAt));

    Change(tree);
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_F5, {}, 100);
    ASSERT_TRUE(gui::WaitForSurveys());

    // Ctrl+O and the saved file chosen in the Open dialog.
    {
        FileDialogUser user("Compare with Saved Survey", saved, 0);
        PressForDialog(app, 'O', {VK_CONTROL}, user);
        EXPECT_EQ(user.types, (std::vector<std::string>{"Saved survey (JSON) (*.json)", "All files (*.*)"}));
    }
    ASSERT_EQ(gui::ColumnCount(app), 8);
    EXPECT_EQ(gui::Column(app, CHANGE_COLUMN).text, "Change");
    EXPECT_EQ(gui::Column(app, CHANGE_COLUMN).format, LVCFMT_RIGHT);
    // The types: what grew most first; the gone type last, with no files.
    EXPECT_EQ(ColumnCells(app, CHANGE_COLUMN),
              (std::vector<std::string>{"+5.85 KB", "+700 bytes", "-18.5 KB", "-48.8 KB"}));
    EXPECT_EQ(gui::Cell(app, 3, 1), "0");
    EXPECT_EQ(gui::Cell(app, 3, 2), "0 bytes");
    EXPECT_EQ(gui::RowImage(app, 3), -1) << "no icon for a type whose files are gone";
    ASSERT_EQ(gui::StatusEdges(app).size(), 6u);
    EXPECT_EQ(gui::StatusText(app, 5), "-60.8 KB since " + LocalDateText(savedAt));
    EXPECT_EQ(gui::StatusText(app, 2), "13.5 KB") << "the totals of now";
    items::Shoot(app, "compare-by-type");

    // Sorted like any other number: a click on another column, then two on
    // Change, the largest growth first.
    gui::ClickHeader(app, 1);
    gui::ClickHeader(app, CHANGE_COLUMN);
    EXPECT_EQ(ColumnCells(app, CHANGE_COLUMN),
              (std::vector<std::string>{"+5.85 KB", "+700 bytes", "-18.5 KB", "-48.8 KB"}))
        << "largest first";
    gui::ClickHeader(app, CHANGE_COLUMN);
    EXPECT_EQ(ColumnCells(app, CHANGE_COLUMN),
              (std::vector<std::string>{"-48.8 KB", "-18.5 KB", "+700 bytes", "+5.85 KB"}));
    gui::ClickHeader(app, CHANGE_COLUMN);

    // Every view keeps it; a folder pairs by its path, the gone one is there.
    const std::map<std::string, std::string> folders = {{"", "1 0 bytes"},
                                                        {"docs", "1 +5.85 KB"},
                                                        {"docs\\old", "1 0 bytes"},
                                                        {"music", "1 -18.5 KB"},
                                                        {"new", "1 +700 bytes"},
                                                        {"pics", "0 -48.8 KB"},
                                                        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "1 0 bytes"}};
    input::PressAndPump('2', {VK_CONTROL}, 300);
    EXPECT_EQ(FilesAndChange(app, tree.Root()), folders);
    EXPECT_EQ(gui::Cell(app, gui::RowCount(app) - 1, 0), tree.Path("pics")) << "what is gone after what is there";
    items::Shoot(app, "compare-by-folder");

    // Copy takes the column and the gone row as shown.
    gui::Command(app, IDM_COPY);
    const std::string copied = ClipboardText();
    EXPECT_EQ(copied.substr(0, copied.find("\r\n")), "Folder\tFiles\tSize\tAverage\t% Total\t% Disk\tOn Disk\tChange");
    EXPECT_NE(copied.find("\r\n" + tree.Path("pics") + "\t0\t0 bytes\t0 bytes\t0 %\t0 %\t0 bytes\t-48.8 KB\r\n"),
              std::string::npos)
        << copied;

    // A gone folder has nothing to open.
    {
        gui::DialogWatcher box("Plinkard", IDOK);
        gui::SelectRow(app, gui::RowCount(app) - 1);
        gui::Command(app, IDM_OPEN);
        ASSERT_TRUE(gui::PumpUntil([&] { return box.Count() == 1; }, 10000));
        EXPECT_EQ(box.LastText(), "This row is of the saved survey only: it is gone now.");
    }

    // A new survey keeps the comparison until it is hidden.
    ASSERT_TRUE(input::BringToFront(app));
    input::PressAndPump(VK_F5, {}, 100);
    ASSERT_TRUE(gui::WaitForSurveys());
    EXPECT_EQ(FilesAndChange(app, tree.Root()), folders);
    EXPECT_FALSE(Grayed(app, IDM_HIDECOMPARISON));

    // View > Hide Comparison by the keys.
    ASSERT_TRUE(input::BringToFront(app));
    input::Press('V', {VK_MENU});
    input::Press('H');
    gui::PumpFor(800);
    EXPECT_EQ(gui::ColumnCount(app), 7);
    EXPECT_EQ(gui::RowCount(app), 6) << "the gone row went with it";
    EXPECT_EQ(gui::StatusEdges(app).size(), 5u);
    EXPECT_TRUE(Grayed(app, IDM_HIDECOMPARISON));
}

TEST(CompareWindow, RefusedFilesAndAnotherRootChangeNothing) {
    gui::FixtureTree tree(Before());
    gui::FixtureTree elsewhere(Before());
    gui::FixtureTree out({});
    gui::AppWindow app;
    ASSERT_TRUE(app.Created());
    ASSERT_TRUE(gui::RunSurvey(app, elsewhere.Root()));
    const std::string otherRoot = SaveShownSurvey(app, out, "elsewhere.json");
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    const std::string good = SaveShownSurvey(app, out, "good.json");
    const std::string text = dialogs::FileBytes(good);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(out.Path(name), std::ios::binary) << bytes;
        return out.Path(name);
    };
    std::string newer = text;
    newer.replace(newer.find("\"format\": 2"), 11, "\"format\": 7");
    const std::string damaged = write("damaged.json", text.substr(0, text.size() - 40));
    const std::string future = write("newer.json", newer);
    nlohmann::json typesOnly = nlohmann::json::parse(text);
    typesOnly["views"].erase("folder");
    const std::string partial = write("partial.json", typesOnly.dump());

    // Compared with the good one first, so that "nothing" is a comparison kept.
    Change(tree);
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    {
        FileDialogUser user("Compare with Saved Survey", good, 0);
        PressForDialog(app, 'O', {VK_CONTROL}, user);
    }
    ASSERT_EQ(gui::ColumnCount(app), 8);
    const std::vector<std::string> before = Everything(app);
    const std::vector<std::string> changes = ColumnCells(app, CHANGE_COLUMN);
    EXPECT_EQ(changes, (std::vector<std::string>{"+5.85 KB", "+700 bytes", "-18.5 KB", "-48.8 KB"}));

    // The report's own sentence: the file, the field and what is wrong.
    std::string cutShort;
    SurveyDocument unread;
    EXPECT_FALSE(LoadSavedSurvey(damaged, &unread, &cutShort));
    EXPECT_NE(cutShort.find(": /views/"), std::string::npos) << cutShort;
    struct Case {
        const char* what;
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {"damaged", damaged, "\n\n" + cutShort + ".\n\n"},
        {"newer", future,
         future + ": not a saved survey this program reads: /format: format 7 is newer than this program reads (2)"},
        {"one view only", partial, "It holds no \"folder\" view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gui::DialogWatcher box("Plinkard", IDOK);
        FileDialogUser user("Compare with Saved Survey", c.path, 0);
        PressForDialog(app, 'O', {VK_CONTROL}, user);
        ASSERT_TRUE(gui::PumpUntil([&] { return box.Count() == 1; }, 10000));
        const std::string said = box.LastText();
        EXPECT_EQ(said.rfind("The list cannot be compared with " + c.path + ".", 0), 0u) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("Nothing was changed."), std::string::npos) << said;
        gui::PumpFor(200);
        EXPECT_EQ(Everything(app), before);
    }

    // Another folder's survey: No leaves everything, Yes compares by the
    // paths below each folder.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        gui::DialogWatcher question("Plinkard", answer);
        FileDialogUser user("Compare with Saved Survey", otherRoot, 0);
        PressForDialog(app, 'O', {VK_CONTROL}, user);
        ASSERT_TRUE(gui::PumpUntil([&] { return question.Count() == 1; }, 10000));
        EXPECT_EQ(question.LastText().rfind(
                      "The saved survey is of " + elsewhere.Root() + ", the survey shown of " + tree.Root() + ".", 0),
                  0u)
            << question.LastText();
        gui::PumpFor(300);
        if (answer == IDNO) {
            EXPECT_EQ(Everything(app), before);
        }
    }
    // The copy elsewhere held what the folder held, and compares so.
    EXPECT_EQ(ColumnCells(app, CHANGE_COLUMN), changes);
    EXPECT_EQ(gui::StatusText(app, 5).substr(0, 15), "-60.8 KB since ");
}

TEST(CompareWindow, CommandsAreGrayUntilASurveyHasEnded) {
    gui::AppWindow app;
    for (UINT command : {IDM_COMPARE, IDM_SAVESURVEYAS, IDM_HIDECOMPARISON})
        EXPECT_TRUE(Grayed(app, command)) << command;
    ASSERT_TRUE(input::BringToFront(app));
    gui::DialogWatcher open("Compare with Saved Survey", IDCANCEL);
    gui::DialogWatcher save("Save Survey As", IDCANCEL);
    input::PressAndPump('O', {VK_CONTROL}, 300);
    input::PressAndPump('S', {VK_CONTROL, VK_SHIFT}, 300);
    EXPECT_EQ(open.Count() + save.Count(), 0) << "their keys do nothing either";
    gui::FixtureTree tree({{"a.txt", 1}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    for (UINT command : {IDM_COMPARE, IDM_SAVESURVEYAS}) EXPECT_FALSE(Grayed(app, command)) << command;
    EXPECT_TRUE(Grayed(app, IDM_HIDECOMPARISON));
}

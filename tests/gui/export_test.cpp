// Edit > Copy, Edit > Select All and File > Save As... in the real window:
// the clipboard read back as a user's paste would, the real Save dialog
// driven by keys, and each saved file read back with a CSV reader and a JSON
// parser.
#include <windows.h>
#include <commdlg.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/export_commands.h"
#include "engine/saved_files.h"
#include "engine/tally.h"
#include "app/main_window.h"
#include "res/resource.h"
#include "engine/survey.h"
#include "results/export_text.h"
#include "results/tally_display.h"
#include "tests/gui/file_dialogs.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/real_input.h"

namespace {

using namespace dialogs;

using Table = std::vector<std::vector<std::string>>;

// Names a spreadsheet must keep whole: a comma, a semicolon, an ampersand,
// an apostrophe, brackets and blanks, and letters of other scripts (Windows
// names hold no quote or tab; the native tests take names that are not
// UTF-8 through every writer).
std::vector<gui::FixtureEntry> AwkwardTree() {
    return {{"a, b.txt", 1500},
            {"it's [x]/x.txt", 2048},
            {"comma, folder/y.html", 70000},
            {"semi;colon & co/z.txt", 1},
            {"plain/readme", 300},
            {"plain/b.html", 5},
            {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac/\xc3\xa9t\xc3\xa9.txt", 4096}};
}

// The header and every row as the list shows them.
Table Shown(HWND main, bool selectedOnly = false) {
    Table table;
    std::vector<std::string> headers;
    const int columns = gui::ColumnCount(main);
    for (int c = 0; c < columns; ++c) headers.push_back(gui::Header(main, c));
    table.push_back(headers);
    for (int row = 0; row < gui::RowCount(main); ++row) {
        if (selectedOnly && !gui::IsRowSelected(main, row)) continue;
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) cells.push_back(gui::Cell(main, row, c));
        table.push_back(cells);
    }
    return table;
}

// The header and every row as files carry them: the name, files, bytes,
// average bytes and the two shares as fractions.
Table Numbers(HWND main) {
    Table table;
    table.push_back(
        {gui::Header(main, 0), "Files", "Bytes", "Average bytes", "Share of total", "Share of disk", "Bytes on disk"});
    for (int row = 0; row < gui::RowCount(main); ++row) {
        const TallyNode& node = *gui::RowTally(main, row);
        table.push_back({gui::Cell(main, row, 0), std::to_string(node.fileCount), std::to_string(node.totalBytes),
                         std::to_string(node.average), FractionText(ShareOfTotal(node)),
                         FractionText(ShareOfDisk(node)), std::to_string(node.bytesOnDisk)});
    }
    return table;
}

// The sum of a column of numbers, as a spreadsheet adds it up.
uint64_t ColumnSum(const Table& table, size_t column) {
    uint64_t sum = 0;
    for (size_t row = 1; row < table.size(); ++row) sum += std::stoull(table[row][column]);
    return sum;
}

// What the clipboard holds as Unicode text (in UTF-8) and as ANSI text.
std::pair<std::string, std::string> Clipboard() {
    std::pair<std::string, std::string> texts;
    if (!OpenClipboard(nullptr)) return texts;
    if (HANDLE unicode = GetClipboardData(CF_UNICODETEXT)) {
        texts.first = Narrow(static_cast<const wchar_t*>(GlobalLock(unicode)));
        GlobalUnlock(unicode);
    }
    if (HANDLE ansi = GetClipboardData(CF_TEXT)) {
        texts.second = static_cast<const char*>(GlobalLock(ansi));
        GlobalUnlock(ansi);
    }
    CloseClipboard();
    return texts;
}

void EmptyTheClipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

// Tab-separated lines ending in CR LF, split back into fields.
Table SplitTsv(const std::string& text) {
    Table table;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields;
        const std::string line = text.substr(at, end - at);
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        table.push_back(fields);
        at = end + 2;
    }
    return table;
}

// A reader of RFC 4180, written apart from the program's writer: quoted
// fields with doubled quotes and line breaks inside, CR LF or LF records.
Table ReadCsv(const std::string& text) {
    Table table(1);
    std::string field;
    bool quoted = false, fieldStarted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (c == ',') {
            table.back().push_back(field);
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            table.back().push_back(field);
            field.clear();
            fieldStarted = false;
            table.emplace_back();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (table.back().empty()) table.pop_back();
    return table;
}

// A field of a saved tsv file back to its text: \\, \t, \n, \r, \xHH.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 >= field.size()) {
            text += field[i];
            continue;
        }
        const char e = field[++i];
        if (e == 'x' && i + 2 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
    }
    return text;
}

// Save As through the real dialog, from the menu's command.
void SaveThroughTheDialog(HWND main, FileDialogUser& user) {
    gui::PostCommand(main, IDM_SAVEAS);
    ASSERT_TRUE(gui::PumpUntil([&] { return user.Done(); }, 30000));
    gui::PumpFor(200);
    ASSERT_TRUE(user.sawDialog);
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.Created());
        ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
        ASSERT_TRUE(input::BringToFront(app));
    }
    gui::FixtureTree tree{AwkwardTree()};
    gui::AppWindow app;
};

} // namespace

TEST_F(ExportTest, CopyPutsTheSelectedRowsOrAllOfThemOnTheClipboard) {
    ASSERT_EQ(gui::RowCount(app), 3) << "Text Document, HTML Document and File";
    // Sorted by size, so the order shown is not the collection's.
    gui::ClickHeader(app, 2);
    gui::SelectRow(app, 0);
    gui::SelectRow(app, 2);
    EmptyTheClipboard();
    input::PressAndPump('C', {VK_CONTROL}, 300);
    const Table selected = Shown(app, true);
    ASSERT_EQ(selected.size(), 3u);
    const auto texts = Clipboard();
    EXPECT_EQ(SplitTsv(texts.first), selected) << texts.first;
    EXPECT_EQ(texts.second, texts.first) << "the ANSI text is the same UTF-8 text";
    EXPECT_EQ(texts.first.substr(texts.first.size() - 2), "\r\n");

    // Nothing selected: every row, from the Edit menu's command.
    for (int row = 0; row < gui::RowCount(app); ++row) gui::SelectRow(app, row, false);
    gui::Command(app, IDM_BYFOLDER);
    EmptyTheClipboard();
    gui::Command(app, IDM_COPY);
    EXPECT_EQ(SplitTsv(Clipboard().first), Shown(app)) << Clipboard().first;
    EXPECT_NE(Clipboard().first.find("\r\n" + tree.Root() + "\\plain\t"), std::string::npos)
        << "paths as shown, not escaped";
    EXPECT_NE(Clipboard().first.find("\r\n" + tree.Root() + "\\caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\t1\t4.00 KB\t"),
              std::string::npos)
        << "a name in other scripts, whole";

    // Ctrl+A in the list selects every row; Ctrl+C then copies them all.
    input::PressAndPump('A', {VK_CONTROL}, 300);
    for (int row = 0; row < gui::RowCount(app); ++row) EXPECT_TRUE(gui::IsRowSelected(app, row)) << row;
    EmptyTheClipboard();
    input::PressAndPump('C', {VK_CONTROL}, 300);
    EXPECT_EQ(SplitTsv(Clipboard().first), Shown(app));
}

// A second click on a selected row opens no box to rename it (nothing is
// ever renamed): Ctrl+A and Ctrl+C stay the list's.
TEST_F(ExportTest, ASecondClickOnANameOpensNoEditAndTheKeysStayTheLists) {
    gui::Command(app, IDM_BYFOLDER);
    const int row = gui::RowCount(app) - 1;
    const std::string name = gui::Cell(app, row, 0);
    HWND edit = input::EditNameInPlace(app, row);
    EXPECT_EQ(edit, nullptr) << "the second click began an edit";
    EXPECT_EQ(SendMessageA(gui::ListWindow(app), LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(GetFocus(), gui::ListWindow(app));
    EXPECT_EQ(gui::Cell(app, row, 0), name);
    input::PressAndPump('A', {VK_CONTROL}, 300);
    for (int each = 0; each < gui::RowCount(app); ++each) EXPECT_TRUE(gui::IsRowSelected(app, each)) << each;
    EmptyTheClipboard();
    input::PressAndPump('C', {VK_CONTROL}, 300);
    EXPECT_EQ(SplitTsv(Clipboard().first), Shown(app)) << "the rows as shown";
}

TEST_F(ExportTest, SaveAsWritesEachFormatThroughTheRealDialog) {
    gui::Command(app, IDM_BYFOLDER);
    gui::ClickHeader(app, 2);
    const Table shown = Shown(app);
    const std::string folderName = tree.Root().substr(tree.Root().rfind('\\') + 1);
    struct Case {
        const char* typed;
        int type;
        const char* file;
    };
    const Case cases[] = {
        {"saved", 1, "saved.csv"},
        {"saved", 2, "saved.txt"},
        {"saved", 3, "saved.json"},
        {"by name.tsv", 1, "by name.tsv"}, // the extension typed decides
    };
    gui::FixtureTree out({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileDialogUser user("Save As", out.Path(c.typed), c.type);
        SaveThroughTheDialog(app, user);
        EXPECT_EQ(user.suggested, folderName + " - by folder.csv");
        EXPECT_EQ(user.types, (std::vector<std::string>{"CSV (comma-separated) (*.csv)",
                                                        "Tab-separated text (*.txt;*.tsv)", "JSON (*.json)"}));
        const std::string bytes = dialogs::FileBytes(out.Path(c.file));
        ASSERT_FALSE(bytes.empty()) << "nothing written to " << out.Path(c.file);
        const std::string file = c.file;
        if (file.find(".csv") != std::string::npos) {
            ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark first";
            const Table read = ReadCsv(bytes.substr(3));
            EXPECT_EQ(read, Numbers(app)) << "numbers, in the order shown";
            // The Bytes column adds up to the status bar's total, the Files column to its count.
            EXPECT_EQ(ColumnSum(read, 2), MainSurvey(app)->totalBytes);
            EXPECT_EQ(std::to_string(ColumnSum(read, 1)) + " files", gui::StatusText(app, 1));
        } else if (file.find(".json") != std::string::npos) {
            const nlohmann::json doc = nlohmann::json::parse(bytes);
            EXPECT_EQ(doc["format"], 2);
            EXPECT_EQ(doc["root"]["normalised"], tree.Root());
            EXPECT_EQ(doc["complete"], true);
            EXPECT_EQ(doc["views"].size(), 3u);
            const nlohmann::json& rows = doc["views"]["folder"];
            ASSERT_EQ(rows.size() + 1, shown.size());
            for (size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ(rows[r]["texts"].get<std::vector<std::string>>(), shown[r + 1]) << "in the order shown";
            EXPECT_EQ(doc["totals"]["files"], 7);
            // Each row's size on disk is the number its text shows, rounded up to kilobytes.
            for (size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ((rows[r]["bytesOnDisk"].get<uint64_t>() + 1023) / 1024, std::stoull(shown[r + 1][6]))
                    << shown[r + 1][0];
        } else {
            ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
            Table read = SplitTsv(bytes.substr(3));
            for (auto& row : read)
                for (std::string& field : row) field = Unescaped(field);
            EXPECT_EQ(read, Numbers(app));
            EXPECT_EQ(ColumnSum(read, 2), MainSurvey(app)->totalBytes);
        }
    }
    // No temporary file is left beside them.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(out.Path("*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// The file open elsewhere, as in a spreadsheet that holds it: the dialog asks
// to replace it, the write fails, a message says why, and the old file stays.
TEST_F(ExportTest, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    gui::FixtureTree out({});
    const std::string path = out.Path("kept.csv");
    { std::ofstream(path, std::ios::binary) << "old contents"; }
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    gui::DialogWatcher box("Plinkard", IDOK);
    {
        FileDialogUser user("Save As", path, 1);
        SaveThroughTheDialog(app, user);
        EXPECT_NE(user.question.find("replace"), std::string::npos) << "the overwrite prompt: " << user.question;
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return box.Count() == 1; }, 10000));
    CloseHandle(holder);
    const std::string said = box.LastText();
    EXPECT_NE(said.find("could not be saved to " + path), std::string::npos) << said;
    EXPECT_NE(said.find("left as it was"), std::string::npos) << said;
    EXPECT_EQ(dialogs::FileBytes(path), "old contents");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(out.Path("*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "the temporary file is gone";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    // A folder where the file should go cannot be replaced either.
    std::string reason;
    CreateDirectoryA(out.Path("a folder").c_str(), nullptr);
    EXPECT_FALSE(ReplaceFileWith(out.Path("a folder"), "x", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(ReplaceFileWith(out.Path("new.txt"), "fresh", &reason)) << reason;
    EXPECT_EQ(dialogs::FileBytes(out.Path("new.txt")), "fresh");
}

TEST(ExportBeforeASurvey, CopySelectAllAndSaveAsAreGrayUntilASurveyHasEnded) {
    gui::AppWindow app;
    HMENU bar = gui::OpenMenuBar(app);
    for (UINT command : {IDM_SAVEAS, IDM_COPY, IDM_SELECTALL})
        EXPECT_NE(GetMenuState(bar, command, MF_BYCOMMAND) & MF_GRAYED, 0u) << command;
    ASSERT_TRUE(input::BringToFront(app));
    gui::DialogWatcher dialog("Save As", IDCANCEL);
    input::PressAndPump('S', {VK_CONTROL}, 300);
    EXPECT_EQ(dialog.Count(), 0) << "its key does nothing either";
    gui::FixtureTree tree({{"a.txt", 1}});
    ASSERT_TRUE(gui::RunSurvey(app, tree.Root()));
    bar = gui::OpenMenuBar(app);
    for (UINT command : {IDM_SAVEAS, IDM_COPY, IDM_SELECTALL})
        EXPECT_EQ(GetMenuState(bar, command, MF_BYCOMMAND) & MF_GRAYED, 0u) << command;
}

// Inside Show Folders, Copy and Save As... as CSV take the part's rows as
// shown, and Save As suggests a name for the part; as JSON it saves the whole
// survey, with the view the drill-down came from in the order it showed.
TEST_F(ExportTest, CopyAndSaveAsInsideShowFoldersTakeThePartsRows) {
    gui::Command(app, IDM_BYTYPE);
    gui::ClickHeader(app, 2);
    const Table types = Shown(app);
    int textRow = -1;
    for (int row = 0; row < gui::RowCount(app); ++row) {
        if (PatternsText(*gui::RowTally(app, row)) == "*.txt") textRow = row;
    }
    ASSERT_GE(textRow, 0);
    const std::string type = gui::Cell(app, textRow, 0);
    gui::SelectRow(app, textRow);
    gui::Command(app, IDM_SHOWFOLDERS);
    const Table shown = Shown(app);
    ASSERT_EQ(shown.size(), 5u) << "the header and the four folders with .txt files";
    EXPECT_EQ(shown[0][0], "Folder");

    ASSERT_TRUE(input::BringToFront(app));
    EmptyTheClipboard();
    input::PressAndPump('C', {VK_CONTROL}, 300);
    EXPECT_EQ(SplitTsv(Clipboard().first), shown);

    const std::string folderName = tree.Root().substr(tree.Root().rfind('\\') + 1);
    gui::FixtureTree out({});
    {
        FileDialogUser user("Save As", out.Path("part"), 1);
        SaveThroughTheDialog(app, user);
        EXPECT_EQ(user.suggested, folderName + " - " + type + ".csv");
    }
    const std::string csv = dialogs::FileBytes(out.Path("part.csv"));
    ASSERT_GT(csv.size(), 3u);
    EXPECT_EQ(ReadCsv(csv.substr(3)), Numbers(app));
    {
        FileDialogUser user("Save As", out.Path("whole"), 3);
        SaveThroughTheDialog(app, user);
    }
    const nlohmann::json doc = nlohmann::json::parse(dialogs::FileBytes(out.Path("whole.json")));
    EXPECT_EQ(doc["views"].size(), 3u);
    const nlohmann::json& rows = doc["views"]["type"];
    ASSERT_EQ(rows.size() + 1, types.size());
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r]["texts"].get<std::vector<std::string>>(), types[r + 1]) << "as the type view showed them";
    EXPECT_EQ(gui::WindowText(app), type + " in " + tree.Root() + " - Plinkard") << "still inside";
}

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
#include "app/main_window.h"
#include "res/resource.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/real_input.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// Names a spreadsheet must keep whole: a comma, a semicolon, an ampersand,
// an apostrophe, brackets and blanks (Windows names hold no quote or tab;
// the native tests take names in other scripts through every writer).
std::vector<gui::FixtureEntry> AwkwardTree() {
    return {{"a, b.txt", 1500},          {"it's [x]/x.txt", 2048}, {"comma, folder/y.html", 70000},
            {"semi;colon & co/z.txt", 1}, {"plain/readme", 300},   {"plain/b.html", 5}};
}

// The header and every row as the list shows them.
Table Shown(HWND main, bool selectedOnly = false) {
    Table table;
    std::vector<std::string> headers;
    for (int c = 0; c < 6; ++c) headers.push_back(gui::Header(main, c));
    table.push_back(headers);
    for (int row = 0; row < gui::RowCount(main); ++row) {
        if (selectedOnly && !gui::IsRowSelected(main, row)) continue;
        std::vector<std::string> cells;
        for (int c = 0; c < 6; ++c) cells.push_back(gui::Cell(main, row, c));
        table.push_back(cells);
    }
    return table;
}

std::string Narrow(const std::wstring& wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), bytes, nullptr, nullptr);
    return text;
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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring Wide(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// Types `text` into the focused control as a keyboard would.
void TypeText(const std::string& text) {
    std::vector<INPUT> events;
    for (wchar_t c : Wide(text)) {
        for (bool up : {false, true}) {
            INPUT event{};
            event.type = INPUT_KEYBOARD;
            event.ki.wScan = c;
            event.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            events.push_back(event);
        }
    }
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

HWND VisibleDialog(const char* caption, HWND other = nullptr) {
    HWND found = nullptr;
    for (HWND window = FindWindowExA(nullptr, nullptr, "#32770", caption); window != nullptr;
         window = FindWindowExA(nullptr, window, "#32770", caption)) {
        if (window != other && IsWindowVisible(window)) found = window;
    }
    return found;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms = 15000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(20);
    }
    return true;
}

// The file name control of the Save dialog: the edit of its name combo box
// (cmb13) or its plain name edit (edt1).
HWND NameEdit(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, 0x47C)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) return edit;
    }
    return GetDlgItem(dialog, 0x480);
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

// Answers the Save dialog from its own thread, as a user would: picks the
// type `typeIndex` (from 1) in its list, types `name` and presses Enter;
// when it then asks whether to replace the file, answers Yes.
class SaveDialogUser {
public:
    SaveDialogUser(std::string name, int typeIndex) : name(std::move(name)), typeIndex(typeIndex), thread([this] { Run(); }) {}
    ~SaveDialogUser() { thread.join(); }
    SaveDialogUser(const SaveDialogUser&) = delete;
    SaveDialogUser& operator=(const SaveDialogUser&) = delete;

    bool Done() const { return done; }
    std::string suggested;            // the name the dialog offered
    std::vector<std::string> types;   // its list of types
    std::string question;             // the overwrite prompt's text, when asked
    bool sawDialog = false;

private:
    void Run() {
        HWND dialog = nullptr;
        if (WaitFor([&] { return (dialog = VisibleDialog("Save As")) != nullptr; })) {
            sawDialog = true;
            Sleep(200);
            HWND edit = NameEdit(dialog);
            char spec[1024] = "";
            SendMessageA(dialog, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
            suggested = spec;
            HWND typeList = GetDlgItem(dialog, 0x470);
            const int count = static_cast<int>(SendMessageW(typeList, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t text[256] = L"";
                SendMessageW(typeList, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                types.push_back(Narrow(text));
            }
            SendMessageW(typeList, CB_SETCURSEL, typeIndex - 1, 0);
            // What a pick in the list sends.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(typeList));
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), reinterpret_cast<LPARAM>(typeList));
            SetForegroundWindow(dialog);
            PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
            Sleep(200);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            TypeText(name);
            Sleep(300);
            input::Press(VK_RETURN);
            // Either the dialog closes, or it asks first.
            HWND prompt = nullptr;
            WaitFor([&] {
                for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
                    if (w != dialog && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == dialog) prompt = w;
                }
                return prompt != nullptr || !IsWindow(dialog) || !IsWindowVisible(dialog);
            });
            if (prompt != nullptr) {
                question = gui::ReadBox(prompt).texts.empty() ? "" : gui::ReadBox(prompt).texts.back();
                PostMessageA(prompt, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(prompt, IDYES)));
                WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
            }
        }
        done = true;
    }

    std::string name;
    int typeIndex;
    std::atomic<bool> done{false};
    std::thread thread;
};

// Save As through the real dialog, from the menu's command.
void SaveThroughTheDialog(HWND main, SaveDialogUser& user) {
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
    EXPECT_NE(Clipboard().first.find("\r\n" + tree.Root() + "\\plain\t"), std::string::npos) << "paths as shown, not escaped";

    // Ctrl+A in the list selects every row; Ctrl+C then copies them all.
    input::PressAndPump('A', {VK_CONTROL}, 300);
    for (int row = 0; row < gui::RowCount(app); ++row) EXPECT_TRUE(gui::IsRowSelected(app, row)) << row;
    EmptyTheClipboard();
    input::PressAndPump('C', {VK_CONTROL}, 300);
    EXPECT_EQ(SplitTsv(Clipboard().first), Shown(app));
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
        SaveDialogUser user(out.Path(c.typed), c.type);
        SaveThroughTheDialog(app, user);
        EXPECT_EQ(user.suggested, folderName + " - by folder.csv");
        EXPECT_EQ(user.types, (std::vector<std::string>{"CSV (comma-separated) (*.csv)", "Tab-separated text (*.txt;*.tsv)",
                                                        "JSON (*.json)"}));
        const std::string bytes = ReadFile(out.Path(c.file));
        ASSERT_FALSE(bytes.empty()) << "nothing written to " << out.Path(c.file);
        const std::string file = c.file;
        if (file.find(".csv") != std::string::npos) {
            ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark first";
            EXPECT_EQ(ReadCsv(bytes.substr(3)), shown);
        } else if (file.find(".json") != std::string::npos) {
            const nlohmann::json doc = nlohmann::json::parse(bytes);
            EXPECT_EQ(doc["format"], 1);
            EXPECT_EQ(doc["root"]["normalised"], tree.Root());
            EXPECT_EQ(doc["complete"], true);
            EXPECT_EQ(doc["views"].size(), 3u);
            const nlohmann::json& rows = doc["views"]["folder"];
            ASSERT_EQ(rows.size() + 1, shown.size());
            for (size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ(rows[r]["texts"].get<std::vector<std::string>>(), shown[r + 1]) << "in the order shown";
                    EXPECT_EQ(doc["totals"]["files"], 6);
        } else {
            ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
            Table read = SplitTsv(bytes.substr(3));
            for (auto& row : read)
                for (std::string& field : row) field = Unescaped(field);
            EXPECT_EQ(read, shown);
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
        SaveDialogUser user(path, 1);
        SaveThroughTheDialog(app, user);
        EXPECT_NE(user.question.find("replace"), std::string::npos) << "the overwrite prompt: " << user.question;
    }
    ASSERT_TRUE(gui::PumpUntil([&] { return box.Count() == 1; }, 10000));
    CloseHandle(holder);
    const std::string said = box.LastText();
    EXPECT_NE(said.find("could not be saved to " + path), std::string::npos) << said;
    EXPECT_NE(said.find("left as it was"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(path), "old contents");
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
    EXPECT_EQ(ReadFile(out.Path("new.txt")), "fresh");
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

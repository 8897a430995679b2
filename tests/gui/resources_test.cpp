// The resources of the built Plinkard.exe, loaded from it: menus with the
// commands the code handles, dialog templates read byte by byte for the
// controls the code addresses and how they sit, the strings and the version
// block against the texts the code itself uses, the language of every
// resource, and the two generated icons pixel by pixel.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/process_state.h"
#include "engine/shared_texts.h"
#include "res/resource.h"
#include "results/column_titles.h"
#include "tests/gui/gui_support.h"

namespace {

// Turns the program's resources into plain values and compares them with what the code expects.
// ProgramPath finds the executable, Program maps it once, and ResourceBytes copies raw bytes in
// this language, which ReadTemplate and GroupPictures decode into structures for the tests. Menus
// and strings go through the Windows loaders instead, and the accelerator test and the laid-out
// About box load from AppInstance. The state shared between tests is the module handle in Program
// and the function table in Version, each made on first use, so the tests can run in any order.
const WORD kUkEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK);

// Drops the last two parts of this test program's own path and adds the program's place beside
// that folder: C:\out\tests\t.exe becomes C:\out\tests, then C:\out, then C:\out\app\Plinkard.exe.
// The two folders must therefore stay siblings in the build tree.
std::string ProgramPath() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    path = path.substr(0, path.rfind('\\'));
    return path.substr(0, path.rfind('\\')) + "\\app\\Plinkard.exe";
}

// Plinkard.exe, loaded for its resources only; kept for the whole run.
HMODULE Program() {
    // Mapped as data, so none of the program's code runs in the test process. The static keeps one
    // handle, which is not freed because later tests read through it.
    static HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return program;
}

// The bytes of one resource of the program in UK English; empty when missing.
std::vector<uint8_t> ResourceBytes(LPCSTR type, int id) {
    HRSRC found = FindResourceExA(Program(), type, MAKEINTRESOURCEA(id), kUkEnglish);
    if (found == nullptr) return {};
    // The locked pointer leads into the mapped module; copying the bytes into a vector lets the
    // decoders index them with a known length.
    const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(Program(), found)));
    return std::vector<uint8_t>(data, data + SizeofResource(Program(), found));
}

// ---- Menus -------------------------------------------------------------------

struct MenuItem {
    std::string text; // "" for a separator
    UINT id;          // 0 for a separator or a popup
    bool operator==(const MenuItem& other) const { return text == other.text && id == other.id; }
    // GoogleTest prints values through this operator, so a failed comparison of two menus shows
    // texts and ids rather than raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const MenuItem& item) {
        return out << "{\"" << item.text << "\", " << item.id << "}";
    }
};

// Lists one level of a menu by position, separators included, so that a comparison checks order
// and grouping as well as texts. A null menu has an item count of -1, which skips the loop and
// gives an empty list.
std::vector<MenuItem> Items(HMENU menu) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = "";
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        // The call overwrites this field with the length of the text it found, so the buffer size
        // has to be set again for every item.
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, i, TRUE, &info);
        if (!(info.fType & MFT_SEPARATOR)) {
            // A failure here is reported without ending the walk, so the remaining items are still
            // compared.
            EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_CHECKED), 0u) << text << " starts grayed or checked";
        }
        // Separators and popups get id 0 whatever Windows reports for them, which lets the
        // expected tables write {"", 0} and {"&File", 0}.
        items.push_back({info.fType & MFT_SEPARATOR ? "" : text, info.hSubMenu ? 0 : info.wID});
    }
    return items;
}

// Compares the bar first, then the popup under each position of it. The ASSERT leaves this helper
// alone, not the calling test, so a menu that fails to load does not keep the next call from
// running.
void ExpectMenu(int id, const std::vector<MenuItem>& bar, const std::vector<std::vector<MenuItem>>& popups) {
    HMENU menu = LoadMenuA(Program(), MAKEINTRESOURCEA(id));
    ASSERT_NE(menu, nullptr) << "menu " << id;
    EXPECT_EQ(Items(menu), bar) << "menu " << id;
    for (size_t i = 0; i < popups.size(); ++i)
        EXPECT_EQ(Items(GetSubMenu(menu, static_cast<int>(i))), popups[i]) << "menu " << id << ", popup " << i;
    // A menu that belongs to no window must be destroyed by whoever loaded it; its popups go with
    // it.
    DestroyMenu(menu);
}

// The texts are compared raw: the ampersand marks the mnemonic and the tab sets off the shortcut,
// so moving either one fails the test. A new menu item needs its line here at the same position.
TEST(ResourcesTest, MenusHoldTheirItemsAndMnemonicsInOrder) {
    ExpectMenu(IDR_MAINMENU, {{"&File", 0}, {"&Edit", 0}, {"&View", 0}, {"&Help", 0}},
               {
                   {{"&New...\tCtrl+N", IDM_NEW},
                    {"&Refresh\tF5", IDM_REFRESH},
                    {"&Compare with Saved Survey...\tCtrl+O", IDM_COMPARE},
                    {"Save &As...\tCtrl+S", IDM_SAVEAS},
                    {"&Save Survey As...\tCtrl+Shift+S", IDM_SAVESURVEYAS},
                    {"E&xit\tAlt+F4", IDM_EXIT}},
                   {{"&Copy\tCtrl+C", IDM_COPY}, {"Select &All\tCtrl+A", IDM_SELECTALL}},
                   {{"By File &Type\tCtrl+1", IDM_BYTYPE},
                    {"By &Folder\tCtrl+2", IDM_BYFOLDER},
                    {"By Root Folder\tCtrl+3", IDM_BYROOTFOLDER},
                    {"&Largest Files\tCtrl+4", IDM_LARGESTFILES},
                    {"By &Age\tCtrl+5", IDM_BYAGE},
                    {"&Back\tAlt+Left", IDM_BACK},
                    {"", 0},
                    {"&Graph...\tCtrl+G", IDM_GRAPH},
                    {"", 0},
                    {"Sizes in &Kb", IDM_SIZESINKB},
                    {"&Hide Comparison", IDM_HIDECOMPARISON},
                    {"Folders &Not Read...", IDM_FOLDERSNOTREAD},
                    {"", 0},
                    {"&Include Folders Starting with '.'", IDM_DOTFOLDERS}},
                   {{"&Help Topics\tF1", IDM_HELPTOPICS}, {"&About...", IDM_ABOUT}},
               });
    // Popups are found by position, so the order Types, Folders, Periods, Files is part of what is
    // checked, not just the names.
    ExpectMenu(IDR_CONTEXTMENU, {{"Types", 0}, {"Folders", 0}, {"Periods", 0}, {"Files", 0}},
               {
                   // The drill-down first: what a double click or Enter does.
                   {{"Show F&olders", IDM_SHOWFOLDERS},
                    {"&Find", IDM_FIND},
                    {"Show F&iles", IDM_SHOWFILES},
                    {"Show &Ages", IDM_SHOWAGES}},
                   {{"Show &Types", IDM_SHOWTYPES},
                    {"&Open", IDM_OPEN},
                    {"&Start from here", IDM_STARTHERE},
                    {"Show F&iles", IDM_SHOWFILES}},
                   {{"Show &Types", IDM_SHOWTYPES}, {"Show F&olders", IDM_SHOWFOLDERS}},
                   {{"&Open Containing Folder", IDM_OPENCONTAINING},
                    {"Show &Types", IDM_SHOWTYPES},
                    {"Copy &Path", IDM_COPYPATH}},
               });
}

// Every key of the table is the one its menu item shows after a tab, and the
// keys are those a Windows user tries first.
TEST(ResourcesTest, TheAcceleratorsAreTheKeysTheMenuShows) {
    // The table and the menu further down both come from AppInstance, so keys and shown texts are
    // compared within one module.
    HACCEL table = LoadAcceleratorsA(AppInstance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    // With no buffer the first call returns the number of entries; the second call fills a vector
    // of that size.
    std::vector<ACCEL> keys(CopyAcceleratorTableA(table, nullptr, 0));
    CopyAcceleratorTableA(table, keys.data(), static_cast<int>(keys.size()));
    struct Key {
        WORD key;
        // Holds just the FCONTROL, FSHIFT and FALT bits; FVIRTKEY is added when the wanted set is
        // built.
        BYTE modifiers;
        UINT command;
        const char* shown;
    };
    // clang-format off
    const Key expected[] = {
        {'N', FCONTROL, IDM_NEW, "Ctrl+N"},          {VK_F5, 0, IDM_REFRESH, "F5"},
        {'S', FCONTROL, IDM_SAVEAS, "Ctrl+S"},       {'C', FCONTROL, IDM_COPY, "Ctrl+C"},
        {'S', FCONTROL | FSHIFT, IDM_SAVESURVEYAS, "Ctrl+Shift+S"},
        {'O', FCONTROL, IDM_COMPARE, "Ctrl+O"},
        {'A', FCONTROL, IDM_SELECTALL, "Ctrl+A"},
        {'1', FCONTROL, IDM_BYTYPE, "Ctrl+1"},       {'2', FCONTROL, IDM_BYFOLDER, "Ctrl+2"},
        {'3', FCONTROL, IDM_BYROOTFOLDER, "Ctrl+3"}, {'G', FCONTROL, IDM_GRAPH, "Ctrl+G"},
        {'4', FCONTROL, IDM_LARGESTFILES, "Ctrl+4"}, {'5', FCONTROL, IDM_BYAGE, "Ctrl+5"},
        {VK_F1, 0, IDM_HELPTOPICS, "F1"},
        // Backspace goes Back too, as in a browser; the menu shows the first key.
        {VK_LEFT, FALT, IDM_BACK, "Alt+Left"},       {VK_BACK, 0, IDM_BACK, "Alt+Left"},
    };
    // clang-format on
    std::set<std::vector<int>> inTable, wanted;
    // Sets make the order of the table irrelevant. FNOINVERT is masked out because it does not
    // affect which keys match. Ctrl+N, for instance, becomes {'N', FVIRTKEY | FCONTROL, IDM_NEW}
    // on both sides.
    for (const ACCEL& key : keys) inTable.insert({key.key, key.fVirt & ~FNOINVERT, static_cast<int>(key.cmd)});
    for (const Key& key : expected) wanted.insert({key.key, FVIRTKEY | key.modifiers, static_cast<int>(key.command)});
    EXPECT_EQ(inTable, wanted);

    HMENU menu = LoadMenuA(AppInstance, MAKEINTRESOURCEA(IDR_MAINMENU));
    for (const Key& key : expected) {
        char text[128] = "";
        // Looking up by command also searches the popups, so the bar's handle is enough to reach
        // every item.
        GetMenuStringA(menu, key.command, text, sizeof text, MF_BYCOMMAND);
        std::string item = text;
        size_t tab = item.find('\t');
        // The check has to end the test here: npos + 1 wraps round to 0, and the next line would
        // compare the whole text. For "&New...\tCtrl+N" the tab is at 7, and the text from 8 on is
        // "Ctrl+N".
        ASSERT_NE(tab, std::string::npos) << item;
        EXPECT_EQ(item.substr(tab + 1), key.shown) << item;
    }
    DestroyMenu(menu);
}

// ---- Dialog templates ----------------------------------------------------------

// Class names are compared as the dialog manager does, ignoring case.
struct Control {
    std::string className; // "Button", "Static", or the class's name
    // Signed, so that the 0xFFFF stored for a control without an id of its own reads as -1.
    int id;
    // In dialog units, relative to the dialog's client area, not in pixels.
    int x, y, cx, cy;
    DWORD style;
    std::string text; // or "#n" for a resource number
};

// The defaults are what ReadTemplate returns for a missing dialog: no controls and empty texts,
// which the tests then report as differences.
struct Template {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    // An empty menu or windowClass means that the template names none; a numbered one would read
    // "#n". The font stays empty unless the style has DS_SETFONT.
    std::string menu, windowClass, caption, font;
    int pointSize = 0;
    std::vector<Control> controls;
};

// Reads a classic (not extended) dialog template.
class TemplateReader {
public:
    // Keeps a reference, not a copy, so the vector must outlive the reader. The read methods move
    // one shared position forward, and calls must therefore follow the order of the fields in the
    // template.
    explicit TemplateReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}
    WORD Word() {
        WORD w = 0;
        // Copied rather than cast, since the position need not suit a WORD pointer. Past the end
        // the result is 0 while the position still advances, so a truncated template yields zeros
        // and ends texts instead of reading beyond the vector.
        if (at + 2 <= bytes.size()) std::memcpy(&w, &bytes[at], 2);
        at += 2;
        return w;
    }
    DWORD Dword() {
        // The low word is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated. Words 0x5678 and 0x1234 give 0x12345678.
        DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    // Reads 16-bit characters up to and including the terminating zero and keeps the low byte of
    // each, which leaves ASCII text unchanged.
    std::string Text() {
        std::string text;
        for (WORD c = Word(); c != 0 && at <= bytes.size(); c = Word()) text += static_cast<char>(c);
        return text;
    }
    // A name or a number (0xFFFF, then the number).
    std::string NameOrNumber(bool isClass = false) {
        WORD first = Word();
        // A single zero word stands for an absent name, and nothing follows it.
        if (first == 0) return "";
        if (first == 0xFFFF) {
            WORD number = Word();
            if (isClass) {
                const char* names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
                // The array is in the order of the predefined class numbers: 0x80 gives "Button"
                // and 0x82 gives "Static". Other numbers, and those that are not classes, fall
                // through to the "#n" form, which is how the About box's icon is recognised.
                if (number >= 0x80 && number <= 0x85) return names[number - 0x80];
            }
            return "#" + std::to_string(number);
        }
        // The word just read was the first character of a name, so step back over it before
        // reading the text.
        at -= 2;
        return Text();
    }
    // Rounds the position up to a multiple of four: 37 becomes 40, and 40 stays. This works on
    // offsets because they count from the start of the template.
    void AlignDword() { at = (at + 3) & ~size_t(3); }
    bool Done() const { return at >= bytes.size(); }

private:
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

// Reads the header and then the controls strictly in stored order. One field skipped or read at
// the wrong width would shift everything after it.
Template ReadTemplate(int id) {
    std::vector<uint8_t> bytes = ResourceBytes(RT_DIALOG, id);
    Template t;
    if (bytes.empty()) return t;
    TemplateReader r(bytes);
    t.style = r.Dword();
    t.exStyle = r.Dword();
    int count = r.Word();
    // Coordinates are stored as signed 16-bit values; the cast keeps a negative one negative when
    // it is widened to int.
    t.x = static_cast<short>(r.Word());
    t.y = static_cast<short>(r.Word());
    t.cx = static_cast<short>(r.Word());
    t.cy = static_cast<short>(r.Word());
    t.menu = r.NameOrNumber();
    t.windowClass = r.NameOrNumber();
    t.caption = r.Text();
    // The point size and face are present in the template just when this style bit is set. Reading
    // them regardless would swallow the beginning of the first control.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.Word();
        t.font = r.Text();
    }
    for (int i = 0; i < count; ++i) {
        // Each control begins on a four-byte boundary, while the texts before it can end on any
        // even offset.
        r.AlignDword();
        Control c;
        c.style = r.Dword();
        DWORD exStyle = r.Dword();
        // Checked here because Control does not keep the extended style for the tests to look at.
        EXPECT_EQ(exStyle, 0u) << "control " << i << " of dialog " << id;
        c.x = static_cast<short>(r.Word());
        c.y = static_cast<short>(r.Word());
        c.cx = static_cast<short>(r.Word());
        c.cy = static_cast<short>(r.Word());
        c.id = static_cast<short>(r.Word());
        // The class comes before the text, and the flag makes its number read as a class name; for
        // the text a number stays a resource number.
        c.className = r.NameOrNumber(true);
        c.text = r.NameOrNumber();
        WORD extra = r.Word();
        for (WORD skip = 0; skip < extra; skip += 2) r.Word();
        t.controls.push_back(c);
    }
    return t;
}

// Returning FALSE leaves every message to the dialog manager, so the box stands as its template
// lays it out.
INT_PTR CALLBACK IgnoreEverything(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The dialog's units: whether `inner` lies inside a dialog of `cx` x `cy`
// with a margin of at least 4 all round.
bool Inside(const Control& inner, int cx, int cy) {
    // Both far edges are measured against the size less 4: in a dialog 200 wide, a control at 4
    // may be 192 wide (196 <= 196), but not 193.
    return inner.x >= 4 && inner.y >= 4 && inner.x + inner.cx <= cx - 4 && inner.y + inner.cy <= cy - 4;
}

TEST(ResourcesTest, TheProgressDialogHoldsWhatTheSurveyUses) {
    Template t = ReadTemplate(IDD_SEARCHING);
    // A title bar with a close box (a way to cancel), a modal frame, the
    // program's dialog face, shown by the survey only once it is set up.
    EXPECT_EQ(t.style & WS_POPUP, static_cast<DWORD>(WS_POPUP));
    // WS_CAPTION consists of two bits, so the masked value is compared with the whole constant; a
    // nonzero test would also accept a plain border.
    EXPECT_EQ(t.style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_EQ(t.style & WS_SYSMENU, static_cast<DWORD>(WS_SYSMENU));
    EXPECT_EQ(t.style & DS_MODALFRAME, static_cast<DWORD>(DS_MODALFRAME));
    EXPECT_EQ(t.style & WS_VISIBLE, 0u);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.menu, "");
    EXPECT_EQ(t.windowClass, "");
    EXPECT_EQ(t.caption, "Searching...");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.font, "MS Sans Serif");
    // The bar, the counter below it as wide, and Cancel below both, centred.
    ASSERT_EQ(t.controls.size(), 3u);
    // The controls are addressed by their position in the template, which the count checked above
    // makes valid.
    const Control& bar = t.controls[0];
    const Control& counter = t.controls[1];
    const Control& cancel = t.controls[2];
    EXPECT_EQ(lstrcmpiA(bar.className.c_str(), "msctls_progress32"), 0) << bar.className;
    EXPECT_EQ(bar.id, IDC_PROGRESS);
    EXPECT_EQ(lstrcmpiA(counter.className.c_str(), "Static"), 0) << counter.className;
    EXPECT_EQ(counter.id, IDC_PROGRESSTEXT);
    EXPECT_EQ(counter.style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
    EXPECT_EQ(lstrcmpiA(cancel.className.c_str(), "Button"), 0) << cancel.className;
    EXPECT_EQ(cancel.id, IDCANCEL);
    EXPECT_EQ(cancel.text, "Cancel");
    // BS_PUSHBUTTON is zero and cannot be tested as a bit, so the type field is masked out and
    // compared as a whole.
    EXPECT_EQ(cancel.style & (WS_TABSTOP | BS_TYPEMASK), static_cast<DWORD>(WS_TABSTOP | BS_PUSHBUTTON));
    for (const Control& c : t.controls) {
        EXPECT_EQ(c.style & WS_VISIBLE, static_cast<DWORD>(WS_VISIBLE)) << c.id;
        EXPECT_TRUE(Inside(c, t.cx, t.cy)) << c.id << " at " << c.x << "," << c.y;
    }
    EXPECT_EQ(counter.x, bar.x);
    EXPECT_EQ(counter.cx, bar.cx) << "the counter is as wide as the bar";
    EXPECT_GE(counter.y, bar.y + bar.cy);
    EXPECT_GE(cancel.y, counter.y + counter.cy);
    // Comparing doubled centres avoids halving. A button 50 wide in a dialog 185 wide cannot be
    // centred exactly: at 67 the sum is 184, and the difference of 1 is allowed.
    EXPECT_LE(std::abs(2 * cancel.x + cancel.cx - t.cx), 1) << "Cancel is centred";
    EXPECT_LE(std::abs(2 * bar.x + bar.cx - t.cx), 1) << "the bar is centred";
}

TEST(ResourcesTest, TheAboutBoxHasNoTitleBarAndItsLinesInOrder) {
    Template t = ReadTemplate(IDD_ABOUT);
    EXPECT_EQ(t.style & WS_CAPTION, 0u) << "no title bar, so no close box";
    EXPECT_EQ(t.style & WS_SYSMENU, 0u);
    EXPECT_EQ(t.style & (WS_POPUP | DS_MODALFRAME), static_cast<DWORD>(WS_POPUP | DS_MODALFRAME));
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.caption, "");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.font, "MS Sans Serif");
    ASSERT_EQ(t.controls.size(), 6u);
    const Control& ok = t.controls[0];
    const Control& icon = t.controls[1];
    EXPECT_EQ(lstrcmpiA(ok.className.c_str(), "Button"), 0) << ok.className;
    EXPECT_EQ(ok.id, IDOK);
    EXPECT_EQ(ok.text, "OK");
    EXPECT_EQ(ok.style & (WS_TABSTOP | BS_TYPEMASK), static_cast<DWORD>(WS_TABSTOP | BS_DEFPUSHBUTTON));
    EXPECT_LE(std::abs(2 * ok.x + ok.cx - t.cx), 1) << "OK is centred";
    EXPECT_EQ(lstrcmpiA(icon.className.c_str(), "Static"), 0) << icon.className;
    EXPECT_EQ(icon.style & SS_TYPEMASK, static_cast<DWORD>(SS_ICON));
    // The icon control's text is a resource number, which NameOrNumber gives as "#" and the
    // number.
    EXPECT_EQ(icon.text, "#" + std::to_string(IDI_APP));
    // The four lines: the name, the version, then two lines of what the
    // program does; left-aligned right of the icon, top to bottom, above OK.
    const char* fixedLines[] = {PROGRAM_NAME, "Version 1.0"};
    for (int i = 0; i < 4; ++i) {
        const Control& line = t.controls[2 + i];
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(lstrcmpiA(line.className.c_str(), "Static"), 0) << line.className;
        EXPECT_EQ(line.id, -1);
        EXPECT_EQ(line.style & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
        // Just the name and the version are fixed; the two lines of description may be reworded as
        // long as they are not empty.
        if (i < 2) {
            EXPECT_EQ(line.text, fixedLines[i]);
        } else {
            EXPECT_FALSE(line.text.empty());
        }
        EXPECT_EQ(line.x, t.controls[2].x);
        EXPECT_GE(line.x, icon.x + icon.cx);
        if (i > 0) {
            // Line i is control 2 + i, so control 1 + i is the line above, whose bottom edge this
            // one must not cross.
            EXPECT_GE(line.y, t.controls[1 + i].y + t.controls[1 + i].cy);
        }
        EXPECT_LE(line.y + line.cy, ok.y);
        EXPECT_TRUE(Inside(line, t.cx, t.cy));
    }
    EXPECT_TRUE(Inside(ok, t.cx, t.cy));
    EXPECT_TRUE(Inside(icon, t.cx, t.cy));
}

// The laid-out About box: each further line's text fits its control.
TEST(ResourcesTest, TheAboutBoxFurtherLinesFitTheirText) {
    Template t = ReadTemplate(IDD_ABOUT);
    ASSERT_EQ(t.controls.size(), 6u);
    HWND box = CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, IgnoreEverything, 0);
    ASSERT_NE(box, nullptr);
    int lines = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string text = gui::WindowText(child);
        // The two description lines are recognised by their template texts, because the static
        // lines share the id -1.
        if (text != t.controls[4].text && text != t.controls[5].text) continue;
        ++lines;
        HDC dc = GetDC(child);
        // A fresh device context has the system font selected; without the control's own font the
        // measured width would be that of other glyphs.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        RECT client;
        GetClientRect(child, &client);
        EXPECT_LE(extent.cx, client.right) << "\"" << text << "\" is cut";
    }
    // Without this count the test would pass when no child's text matched and nothing had been
    // measured.
    EXPECT_EQ(lines, 2);
    DestroyWindow(box);
}

// ---- Strings, version, language ----------------------------------------------------

// The headers the list shows are the texts the code knows them by.
TEST(ResourcesTest, TheStringTableNamesTheColumns) {
    // Sixteen entries cover ids 0 to 15, the ids that one string table block holds. Entries left
    // null stand for ids that must have no string.
    const char* expected[16] = {""};
    const struct {
        int id;
        ColumnTitle title;
    } titles[] = {{IDS_TYPE, ColumnTitle::Type},
                  {IDS_FILES, ColumnTitle::Files},
                  {IDS_SIZE, ColumnTitle::Size},
                  {IDS_AVERAGE, ColumnTitle::Average},
                  {IDS_PCTTOTAL, ColumnTitle::ShareOfTotal},
                  {IDS_PCTDISK, ColumnTitle::ShareOfDisk},
                  {IDS_FOLDER, ColumnTitle::Folder},
                  {IDS_CHANGE, ColumnTitle::Change},
                  {IDS_ONDISK, ColumnTitle::OnDisk},
                  {IDS_PERIOD, ColumnTitle::Period},
                  {IDS_NAME, ColumnTitle::Name},
                  {IDS_MODIFIED, ColumnTitle::Modified}};
    for (const auto& title : titles) expected[title.id] = ColumnTitleText(title.title);
    // The columns' first headers are the first six strings, in order, then On Disk.
    const int stringOfColumn[] = {IDS_TYPE, IDS_FILES, IDS_SIZE, IDS_AVERAGE, IDS_PCTTOTAL, IDS_PCTDISK, IDS_ONDISK};
    // Checked before the loop, which uses the column number as an index into this array.
    ASSERT_EQ(static_cast<int>(std::size(stringOfColumn)), COLUMN_COUNT);
    for (int column = 0; column < COLUMN_COUNT; ++column)
        EXPECT_STREQ(expected[stringOfColumn[column]], ColumnTitleText(InitialColumnTitle(column)))
            << "column " << column;
    for (int id = 0; id < 16; ++id) {
        // The filler makes a string that was not loaded visible in the failure message.
        char text[64] = "unread";
        int length = LoadStringA(Program(), id, text, sizeof text);
        const char* want = expected[id] ? expected[id] : "";
        if (*want == '\0') {
            EXPECT_EQ(length, 0) << "string " << id << " should be empty";
        } else {
            EXPECT_STREQ(text, want) << "string " << id;
        }
    }
}

// The version functions, from version.dll (the test program does not link it).
struct VersionApi {
    VersionApi() {
        HMODULE module = LoadLibraryA("version.dll");
        // GetProcAddress returns a generic function pointer; the step through void* leads to the
        // real signature. A function that is not found leaves its member null, which the version
        // test checks before calling any of them.
        size = reinterpret_cast<decltype(size)>(
            reinterpret_cast<void*>(GetProcAddress(module, "GetFileVersionInfoSizeA")));
        get = reinterpret_cast<decltype(get)>(reinterpret_cast<void*>(GetProcAddress(module, "GetFileVersionInfoA")));
        query = reinterpret_cast<decltype(query)>(reinterpret_cast<void*>(GetProcAddress(module, "VerQueryValueA")));
    }
    DWORD(WINAPI* size)(LPCSTR, LPDWORD) = nullptr;
    BOOL(WINAPI* get)(LPCSTR, DWORD, DWORD, LPVOID) = nullptr;
    BOOL(WINAPI* query)(LPCVOID, LPCSTR, LPVOID*, PUINT) = nullptr;
};
const VersionApi& Version() {
    static VersionApi api;
    return api;
}

// The path names the language and code page of the string block, 0809 and 04b0, the same pair the
// test expects in the Translation entry. The value points into info, and returning a std::string
// copies it out.
std::string VersionString(const std::vector<uint8_t>& info, const char* key) {
    char* value = nullptr;
    UINT length = 0;
    std::string path = std::string("\\StringFileInfo\\080904b0\\") + key;
    if (!Version().query(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) return "<missing>";
    return value;
}

TEST(ResourcesTest, PlinkardExeCarriesItsVersionBlock) {
    std::string program = ProgramPath();
    DWORD handle = 0;
    ASSERT_TRUE(Version().size && Version().get && Version().query);
    DWORD size = Version().size(program.c_str(), &handle);
    ASSERT_NE(size, 0u) << program;
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(Version().get(program.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The backslash alone asks for the fixed block. The result points into info, so that vector
    // must stay alive and unchanged while fixed is read.
    ASSERT_TRUE(Version().query(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The major number is in the high word and the minor in the low word, so 0x00010000 is 1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x00040004u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS | fixed->dwFileDateLS, 0u);
    // clang-format off
    const char* values[][2] = {
        {"Comments", "Plinkard for Windows 95 v1.0"}, {"FileDescription", "Plinkard Application"},
        {"FileVersion", "1, 0, 0, 0"},                 {"InternalName", PROGRAM_NAME},
        {"OriginalFilename", "Plinkard.exe"},          {"ProductName", PROGRAM_NAME},
        {"ProductVersion", "1, 0, 0, 0"},
    };
    // clang-format on
    for (const auto& value : values) EXPECT_EQ(VersionString(info, value[0]), value[1]) << value[0];
    WORD* translation = nullptr;
    ASSERT_TRUE(
        Version().query(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Four bytes are one pair of language and code page, so exactly one translation is declared.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0809);
    EXPECT_EQ(translation[1], 0x04B0);
}

// Plinkard.exe and this test program carry the same manifest, and this
// process runs by it: UTF-8 texts and the common controls of version 6.
TEST(ResourcesTest, EveryExecutableRunsByTheProgramsManifest) {
    // The empty string stands for the running test program, whose module is already loaded and so
    // is neither loaded nor freed here.
    for (const std::string& path : {ProgramPath(), std::string()}) {
        HMODULE module = path.empty() ? GetModuleHandleA(nullptr)
                                      : LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << path;
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
        ASSERT_NE(found, nullptr) << path << ": a manifest of id 1";
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        // The length is passed explicitly because resource data carries no terminating zero.
        const std::string manifest(bytes, SizeofResource(module, found));
        EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << path;
        EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos)
            << path;
        if (!path.empty()) FreeLibrary(module);
    }
    // From here on the test looks at the running process: 65001 is the UTF-8 code page, in force
    // when the manifest's setting has been applied.
    EXPECT_EQ(GetACP(), 65001u);
    // This call ties the test program to comctl32.dll, so that the module lookup below finds it
    // loaded.
    InitCommonControls();
    char comctl[MAX_PATH] = "";
    GetModuleFileNameA(GetModuleHandleA("comctl32.dll"), comctl, MAX_PATH);
    CharLowerA(comctl);
    // The side-by-side library lies in a folder that carries the assembly's name, unlike the one
    // in the system folder. The path was put in lower case so that the search does not depend on
    // its spelling.
    EXPECT_NE(std::string(comctl).find("microsoft.windows.common-controls"), std::string::npos)
        << comctl << ": the side-by-side version 6, not the system's 5";
}

// The last parameter carries the address of the caller's set. Returning TRUE continues the
// enumeration; FALSE would stop after the first language and hide any others.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::set<WORD>*>(found)->insert(language);
    return TRUE;
}

TEST(ResourcesTest, EveryResourceIsInUkEnglishOnly) {
    HMODULE program = Program();
    ASSERT_NE(program, nullptr);
    struct Case {
        LPCSTR type;
        int id;
    };
    const Case cases[] = {
        {RT_MENU, IDR_MAINMENU}, {RT_MENU, IDR_CONTEXTMENU}, {RT_DIALOG, IDD_SEARCHING},       {RT_DIALOG, IDD_ABOUT},
        {RT_STRING, 1},          {RT_GROUP_ICON, IDI_APP},   {RT_GROUP_ICON, IDI_DEFAULTFILE}, {RT_VERSION, 1},
    };
    for (const Case& c : cases) {
        std::set<WORD> languages;
        EnumResourceLanguagesA(program, c.type, MAKEINTRESOURCEA(c.id), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        // Comparing whole sets catches both failures: an extra language makes the set larger, and
        // a missing resource leaves it empty.
        EXPECT_EQ(languages, std::set<WORD>{kUkEnglish})
            << "type " << reinterpret_cast<UINT_PTR>(c.type) << " id " << c.id;
    }
}

// ---- Icons -------------------------------------------------------------------------

#pragma pack(push, 2)
struct GroupEntry {
    // With packing of 2 an entry takes 14 bytes (4 + 4 + 4 + 2), as in the resource. Default
    // alignment would round it up to 16 and misplace each entry after the first.
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    // The number of the RT_ICON resource that holds this image.
    WORD id;
};
#pragma pack(pop)

// One icon image decoded: a palette colour (0xRRGGBB) or -1 for each
// transparent pixel, top row first.
struct Picture {
    int size = 0;
    std::vector<std::vector<long>> pixels;
};

std::vector<Picture> GroupPictures(int groupId) {
    std::vector<Picture> pictures;
    std::vector<uint8_t> group = ResourceBytes(RT_GROUP_ICON, groupId);
    // The group begins with a six-byte header whose last word is the count; anything shorter gives
    // no pictures. Entry i lies at 6 + 14 * i, so the second is at 20.
    if (group.size() < 6) return pictures;
    WORD count;
    std::memcpy(&count, &group[4], 2);
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        std::memcpy(&entry, &group[6 + i * sizeof entry], sizeof entry);
        EXPECT_EQ(entry.colours, 16) << "group " << groupId;
        EXPECT_EQ(entry.bitCount, 4) << "group " << groupId;
        std::vector<uint8_t> image = ResourceBytes(RT_ICON, entry.id);
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biBitCount, 4);
        EXPECT_EQ(header.biWidth, entry.width);
        // The header counts the colour rows and the mask rows together, so a 32-pixel icon states
        // 64.
        EXPECT_EQ(header.biHeight, 2 * entry.height);
        const uint8_t* palette = image.data() + header.biSize;
        const uint8_t* colours = palette + 16 * 4;
        int size = entry.width;
        // Rows are padded to four bytes. At 4 bits a pixel, 32 pixels take 16 bytes and 16 pixels
        // take 8; at 1 bit in the mask both sizes take 4, though 16 pixels would fill just 2.
        int colourStride = (size * 4 + 31) / 32 * 4;
        int maskStride = (size + 31) / 32 * 4;
        // The mask follows the last colour row: for 32 pixels it starts 32 * 16 = 512 bytes after
        // the colours.
        const uint8_t* mask = colours + colourStride * size;
        Picture picture;
        picture.size = size;
        for (int y = 0; y < size; ++y) {
            int row = size - 1 - y; // stored bottom-up
            std::vector<long> line;
            for (int x = 0; x < size; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, bit 0x20. A
                // set bit means transparent.
                bool transparent = mask[row * maskStride + x / 8] & (0x80 >> (x % 8));
                // Two pixels share a byte, the left one in the high half: x = 4 is the high half
                // of byte 2, x = 5 the low half.
                int index = (colours[row * colourStride + x / 2] >> (x % 2 ? 0 : 4)) & 15;
                const uint8_t* c = palette + index * 4;
                // Palette entries are stored blue, green, red, so the third byte goes to the top
                // to give 0xRRGGBB. A transparent pixel becomes -1 whatever its colour index.
                line.push_back(transparent ? -1 : (c[2] << 16 | c[1] << 8 | c[0]));
            }
            picture.pixels.push_back(line);
        }
        pictures.push_back(picture);
    }
    return pictures;
}

TEST(ResourcesTest, BothIconsShowTheOpenYellowFolder) {
    const long black = 0x000000, olive = 0x808000, yellow = 0xFFFF00, white = 0xFFFFFF;
    std::vector<Picture> app = GroupPictures(IDI_APP);
    std::vector<Picture> defaultFile = GroupPictures(IDI_DEFAULTFILE);
    ASSERT_EQ(app.size(), 2u);
    ASSERT_EQ(defaultFile.size(), 2u);
    for (const std::vector<Picture>* group : {&app, &defaultFile}) {
        EXPECT_EQ((*group)[0].size, 32);
        EXPECT_EQ((*group)[1].size, 16);
        for (const Picture& picture : *group) {
            std::set<long> used;
            int whiteYellowPairs = 0;
            for (int y = 0; y < picture.size; ++y)
                for (int x = 0; x < picture.size; ++x) {
                    used.insert(picture.pixels[y][x]);
                    // The bound is tested first so that x + 1 stays within the row. A white pixel
                    // directly left of a yellow one counts as a pair, the trace of a dithered
                    // area.
                    if (x + 1 < picture.size && picture.pixels[y][x] == white && picture.pixels[y][x + 1] == yellow)
                        ++whiteYellowPairs;
                }
            // An exact match: a colour too many fails as surely as one that is missing, and -1
            // requires some transparent pixels.
            EXPECT_EQ(used, (std::set<long>{-1, black, olive, yellow, white})) << picture.size << " x " << picture.size;
            EXPECT_GE(whiteYellowPairs, picture.size) << "no dithered flap";
            EXPECT_EQ(picture.pixels[0][picture.size - 1], -1) << "the corner is not transparent";
        }
    }
    // The default file's large picture is the application's one row lower;
    // the small pictures are the same.
    EXPECT_EQ(defaultFile[1].pixels, app[1].pixels);
    // Moving the picture down one row frees the top row, which must be wholly transparent. Row y +
    // 1 here then equals row y of the application's icon, for y from 0 to 30.
    EXPECT_EQ(defaultFile[0].pixels[0], std::vector<long>(32, -1));
    for (int y = 0; y + 1 < 32; ++y) EXPECT_EQ(defaultFile[0].pixels[y + 1], app[0].pixels[y]) << "row " << y;
    // And the platform loads both sizes.
    for (int id : {IDI_APP, IDI_DEFAULTFILE})
        for (int size : {16, 32}) {
            // Loaded without LR_SHARED, so the icon belongs to the test and is destroyed below.
            HICON icon = static_cast<HICON>(LoadImageA(Program(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
            EXPECT_NE(icon, nullptr) << "icon " << id << " at " << size;
            if (icon) DestroyIcon(icon);
        }
}

} // namespace

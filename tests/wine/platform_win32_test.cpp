// The Win32 platform under Wine: the real listing, the real shell, real
// fixtures made with the wide API so that they can hold any name.
#include <windows.h>
#include <direct.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/name_patterns.h"
#include "engine/root_path.h"
#include "engine/platform.h"
#include "engine/platform_win32.h"
#include "engine/survey.h"
#include "engine/text_string.h"
#include "engine/wide_text.h"
#include "results/tally_display.h"
#include "tests/native/fake_platform.h"
#include "tests/native/forwarding_platform.h"
#include "tests/wine/wine_fixture.h"

namespace {

using win32test::Ansi;
using win32test::Long;
using win32test::NamesFixture;
using win32test::Utf8;
using win32test::Wide;
using win32test::WineTree;

// The names are written as UTF-8 byte escapes, so the tests do not depend on how the compiler
// reads the characters of the source.
const char* const kJapanFolder = "\xe6\x97\xa5\xe6\x9c\xac";             // 日本
const char* const kCafeFolder = "caf\xc3\xa9";                           // café
const char* const kRussianFile = "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt"; // файл.txt

// What each folder holds by itself, by a wide walk that never goes through
// the code page: files counted with their listed size, reparse points and
// folders whose name starts with '.' not entered.
struct Reference {
    // Keyed by full path; the pair is the number of files directly in the folder and the sum of
    // their sizes.
    std::map<std::wstring, std::pair<uint32_t, uint64_t>> folders;
    uint32_t files = 0;
    uint64_t bytes = 0;
    std::map<std::wstring, uint32_t> filesByExtension; // lower case
};

void ReferenceWalk(const std::wstring& folder, Reference* reference) {
    // Looking the folder up first creates its entry even when it holds no files, so the size of
    // the map is the number of folders walked. The reference stays valid during the recursion
    // because std::map does not move its elements on insertion.
    auto& own = reference->folders[folder];
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Long(folder + L"\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        const std::wstring name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The test for a leading dot also rejects "." and "..", without which the recursion
            // would not end.
            if (name[0] != L'.' && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                ReferenceWalk(folder + L"\\" + name, reference);
            }
            continue;
        }
        // The size arrives as two 32-bit halves: high 1 and low 0 make 4294967296 bytes. The cast
        // must come before the shift, or the high half would be lost.
        const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        own.first += 1;
        own.second += size;
        reference->files += 1;
        reference->bytes += size;
        const size_t dot = name.rfind(L'.');
        // A name without a dot and a name ending in one both count under the empty extension.
        std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
        CharLowerW(extension.data());
        reference->filesByExtension[extension] += 1;
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// The order matters: the root is set before Prepare, and Run comes last. The tests expect 1 when
// every folder was listed and 0 when some folder had to be left out.
int32_t SurveyOf(Survey& survey, const std::string& root) {
    survey.SetRoot(root.c_str());
    survey.Prepare();
    return survey.Run();
}

std::map<std::string, std::pair<uint32_t, uint64_t>> FolderTallies(const Survey& survey) {
    std::map<std::string, std::pair<uint32_t, uint64_t>> tallies;
    // The survey's folders form a list linked through right, so this is a walk from first to the
    // null end and not a tree walk.
    for (const TallyNode* node = survey.folders->first; node != nullptr; node = node->right) {
        tallies[node->name->Text()] = {node->fileCount, node->totalBytes};
    }
    return tallies;
}

struct TypeRow {
    std::string name;
    uint32_t files;
    uint64_t bytes;
    std::string extensions;
    bool operator==(const TypeRow& o) const {
        return name == o.name && files == o.files && bytes == o.bytes && extensions == o.extensions;
    }
};

// Lets gtest print the fields of a row when two sets of rows differ.
std::ostream& operator<<(std::ostream& out, const TypeRow& row) {
    return out << "{" << row.name << ", " << row.files << ", " << row.bytes << ", " << row.extensions << "}";
}

std::vector<TypeRow> TypeRows(const Survey& survey) {
    // The rows are copied out while the sink is called, in name order, so two surveys can be
    // compared after their walks.
    struct Collect final : RowSink {
        void AddRow(TallyNode* node, int) override {
            rows.push_back(TypeRow{node->name->Text(), node->fileCount, node->totalBytes, PatternsText(*node)});
        }
        std::vector<TypeRow> rows;
    } collect;
    survey.types->ForEachInOrder(collect);
    return collect.rows;
}

// The Win32 platform, but asked for the type of every single file.
class EveryFile final : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // The whole file name becomes the key, so two files share an answer only when their names are
    // equal, and types are no longer shared by extension.
    void TypeKey(const char* fileName, std::string* key) const override { key->assign(fileName); }
    // Counts the question and then passes it on, so the answers are those of the wrapped platform.
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) override {
        ++queries;
        return inner.GetTypeName(fullPath, fileName, typeName, iconKey);
    }

    int queries = 0;
};

// The type name as the shell itself gives it for the file at `path`.
std::string ShellTypeNameByPath(const std::string& path) {
    SHFILEINFOA info = {};
    // Without SHGFI_USEFILEATTRIBUTES the shell looks at the real file, so the path has to exist;
    // a return of 0 means that it gave no type.
    if (SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME) == 0) return "<none>";
    return info.szTypeName;
}

std::string ShortName(const std::wstring& path) {
    wchar_t shortPath[MAX_PATH + 4] = {};
    GetShortPathNameW(Long(path).c_str(), shortPath, MAX_PATH + 4);
    // The whole path is shortened and its last part kept. If the buffer stayed empty, rfind gives
    // npos, npos + 1 wraps to 0 and the result is an empty string.
    std::wstring text = shortPath;
    return Ansi(text.substr(text.rfind(L'\\') + 1));
}

} // namespace

TEST(Win32Platform, TheProgramsTextsAreUtf8) {
    EXPECT_EQ(GetACP(), 65001u) << "the manifest sets the code page";
    EXPECT_EQ(ProgramCodePage(), 65001u);
    const struct {
        const wchar_t* wide;
        const char* text;
    } cases[] = {{L"caf\u00e9", "caf\xc3\xa9"},
                 {L"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
                 {L"\U0001F600", "\xf0\x9f\x98\x80"},
                 {L"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(WideText(c.text), c.wide) << c.text;
        std::string text;
        EXPECT_TRUE(NarrowText(c.wide, CP_UTF8, &text)) << c.text;
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_FALSE(NarrowText(L"a\xD800"
                            L"b",
                            CP_UTF8, &text))
        << "a lone surrogate has no UTF-8 form";
    EXPECT_FALSE(NarrowText(L"\u65e5", 1252, &text)) << "nor has a Japanese character a Latin one";
    EXPECT_TRUE(NarrowText(L"caf\u00e9", 1252, &text));
    EXPECT_EQ(text, "caf\xe9");
    // Windows can replace a character with a similar one when it converts; the conversion must
    // fail instead, or two different names could become one.
    EXPECT_FALSE(NarrowText(L"\u0107", 1252, &text)) << "no best fit: c-acute does not become a 'c'";
    wchar_t cut[4];
    // A size of 3 leaves two units beside the terminator. The first character takes one, and the
    // second needs a pair, so it is dropped whole.
    CopyAsWide("\xe6\x97\xa5\xf0\x9f\x98\x80", cut, 3);
    EXPECT_STREQ(cut, L"\u65e5") << "half a surrogate pair is left out";
}

TEST(Win32Platform, NamesInEveryScriptAreSurveyedExactly) {
    NamesFixture tree;
    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1) << "every folder was listed, the one past 259 bytes too";
    const auto tallies = FolderTallies(survey);
    std::map<std::string, std::pair<uint32_t, uint64_t>> expected;
    uint32_t files = 0;
    // The expected map is built from the same table of names as the fixture, keyed by the full
    // path that the survey shows.
    for (const auto& [relative, tally] : names::Tallies(false)) {
        expected[tree.PathA(relative)] = {tally.files, tally.bytes};
        files += tally.files;
    }
    EXPECT_EQ(tallies, expected);
    EXPECT_EQ(survey.fileCount, files);
    // Such a character takes three bytes in UTF-8 but one UTF-16 unit. The same path is therefore
    // over the limit when counted in bytes and under it when counted in units, which is what
    // PathUnits must report.
    const std::string deep = tree.PathA(names::LongJapaneseName() + "/奥の細道");
    EXPECT_GT(deep.size(), 259u) << "the fixture must pass 259 bytes";
    EXPECT_LT(DefaultPlatform().PathUnits(deep.c_str(), deep.size()), 260u);
}

TEST(Win32Platform, NameLongerInUtf8ThanTheAnsiListingHoldsIsListedWhole) {
    WineTree tree;
    // 100 bytes on the Linux side that are not UTF-8: Wine names them with
    // 100 U+FFFD, 300 bytes in UTF-8, which no WIN32_FIND_DATAA holds.
    const std::string bytes(100, '\xff');
    // A size of -1 makes a folder; any other number makes a file of that many bytes.
    ASSERT_TRUE(win32test::MakeOnLinux(tree.root, {{bytes, -1}, {bytes + "/inside.txt", 6}}));
    const std::wstring longName(100, L'\xFFFD');
    std::string expected;
    ASSERT_TRUE(NarrowText(longName.c_str(), CP_UTF8, &expected));
    ASSERT_EQ(expected.size(), 300u);

    std::unique_ptr<FolderListing> listing = DefaultPlatform().List(tree.rootA.c_str(), nullptr);
    ASSERT_NE(listing, nullptr);
    // The names are copied out because the same entry is filled again for the next file.
    std::vector<std::string> listed;
    FolderEntry entry;
    while (listing->Next(entry)) listed.push_back(entry.name);
    EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end()) << "the whole name";

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1);
    const auto tallies = FolderTallies(survey);
    // The count is asserted first because at() would throw for a missing key and hide the reason
    // for the failure.
    ASSERT_EQ(tallies.count(tree.rootA + "\\" + expected), 1u);
    EXPECT_EQ(tallies.at(tree.rootA + "\\" + expected), (std::pair<uint32_t, uint64_t>{1, 6}));
}

TEST(Win32Platform, ACodePageThatIsNotUtf8WalksLostNamesByTheirShortNames) {
    // As on a Windows that ignores the manifest: texts in Windows-1252.
    const UINT latin = 1252;
    // This platform works in code page 1252 whatever the process uses, so names outside that page
    // have no text form of their own.
    const std::unique_ptr<Platform> platform = MakeWin32Platform(latin);
    WineTree tree;
    tree.Folder(Utf8(kJapanFolder));
    tree.Folder(Utf8(kCafeFolder));
    tree.File(Utf8(kJapanFolder) + L"\\inner.txt", 3);
    tree.File(Utf8(kCafeFolder) + L"\\x.dat", 4);
    tree.File(Utf8(kRussianFile), 7);
    tree.File(L"plain.txt", 5);
    // The root has to be in the same code page as the platform, or its path would not be
    // understood.
    const std::string root = Ansi(tree.root, latin);
    const std::string japanShort = ShortName(tree.Path(Utf8(kJapanFolder)));
    // The test rests on the short name: without one, the folder could not be reached through this
    // code page.
    ASSERT_FALSE(japanShort.empty());

    Reference reference;
    // The wide walk sees every name as it is, so its totals are the measure for a survey that has
    // to work around lost ones.
    ReferenceWalk(tree.root, &reference);
    TypeIcons icons(*platform);
    Survey survey(&icons, nullptr, *platform);
    ASSERT_EQ(SurveyOf(survey, root), 1) << "every folder was listed";
    EXPECT_EQ(survey.fileCount, reference.files);
    EXPECT_EQ(survey.totalBytes, reference.bytes);
    EXPECT_EQ(survey.foldersSearched, 3u);

    const auto tallies = FolderTallies(survey);
    const std::string japan = root + "\\" + japanShort;
    const std::string cafe = root + "\\caf\xe9";
    ASSERT_EQ(tallies.count(japan), 1u) << "the folder's tally carries its short path";
    EXPECT_EQ(tallies.at(japan), (std::pair<uint32_t, uint64_t>{1, 3}));
    ASSERT_EQ(tallies.count(cafe), 1u) << "the code page holds 'caf\\xe9'";
    EXPECT_EQ(tallies.at(cafe), (std::pair<uint32_t, uint64_t>{1, 4}));
    // The root's own files are the Russian one with 7 bytes and plain.txt with 5, which makes 2
    // files and 12 bytes.
    EXPECT_EQ(tallies.at(root), (std::pair<uint32_t, uint64_t>{2, 12})) << "the Russian name is counted";
    // The path that the tally shows leads to the folder, for Open and Start from here.
    EXPECT_NE(platform->List(japan.c_str(), nullptr), nullptr);

    // The file whose name was lost still gets its type by extension, and icons.
    const std::string russian = root + "\\" + Ansi(Utf8(kRussianFile), latin);
    // Characters without a place in the code page turn into '?', and the checks below mean
    // something only if that happened.
    ASSERT_NE(russian.find('?'), std::string::npos) << "the fixture needs a lost name";
    char lostType[80] = {};
    char plainType[80] = {};
    // No file can be opened by a name with '?' in it, so the type has to come from the extension,
    // and it must equal the type of an ordinary text file.
    ASSERT_TRUE(platform->GetTypeName(russian.c_str(), "????.txt", lostType, nullptr));
    ASSERT_TRUE(platform->GetTypeName((root + "\\plain.txt").c_str(), "plain.txt", plainType, nullptr));
    EXPECT_STREQ(lostType, plainType);
    IconHandle large = nullptr, small = nullptr;
    platform->GetIcons(russian.c_str(), &large, &small);
    EXPECT_NE(large, nullptr);
    EXPECT_NE(small, nullptr);
    // GetIcons hands the icons over to the caller, which gives them back through DestroyIcon.
    platform->DestroyIcon(large);
    platform->DestroyIcon(small);

    const std::vector<TypeRow> types = TypeRows(survey);
    uint32_t textFiles = 0;
    // The row is found by its pattern and not by its type name, so the check does not depend on
    // what the shell calls the type.
    for (const TypeRow& row : types) {
        if (row.extensions == "*.txt") textFiles = row.files;
    }
    EXPECT_EQ(textFiles, reference.filesByExtension[L"txt"]) << "all three .txt files, one of them the lost name";
}

TEST(Win32Platform, NamesSortAsTheNativeBuildSortsThem) {
    // An empty result means that no pair of names was found in the wrong order.
    EXPECT_EQ(names::MisorderedPairs(CompareNoCase), std::vector<std::string>{}) << "lstrcmpiA in UTF-8";
    EXPECT_EQ(names::MisorderedPairs(names::SortKeyOrder), std::vector<std::string>{}) << "the sort keys of names";
}

TEST(Win32Platform, FolderEndingInADotIsWalkedAsItselfNotItsNamesake) {
    WineTree tree;
    // Windows drops a trailing dot from an ordinary path, so opening "apache." by that name would
    // list "apache". The 100 bytes would then count twice and the 7 not at all, giving 200 in
    // place of 107.
    tree.Folder(L"apache");
    tree.Folder(L"apache.");
    tree.Folder(L"apache\\18");
    tree.File(L"apache\\18\\a.pom", 100);
    tree.File(L"apache.\\b.pom", 7);

    Reference reference;
    ReferenceWalk(tree.root, &reference);
    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1);
    EXPECT_EQ(survey.foldersSearched, reference.folders.size());
    EXPECT_EQ(survey.fileCount, reference.files);
    EXPECT_EQ(survey.totalBytes, reference.bytes);
    const auto tallies = FolderTallies(survey);
    // The dotted folder is reported under its short name, the one form that an ordinary path can
    // use to reach it.
    const std::string dotted = tree.rootA + "\\" + ShortName(tree.Path(L"apache."));
    ASSERT_EQ(tallies.count(dotted), 1u);
    EXPECT_EQ(tallies.at(dotted), (std::pair<uint32_t, uint64_t>{1, 7}));
    EXPECT_EQ(tallies.at(tree.rootA + "\\apache\\18"), (std::pair<uint32_t, uint64_t>{1, 100}));
}

// Linux names that Windows does not allow: such a folder does not open by its
// long name, but Wine gives it a short name that does.
TEST(Win32Platform, FoldersThatTheirLongNamesDoNotOpenAreWalkedByTheirShortNames) {
    WineTree tree;
    // The seven folders are the root, the quoted one and its inner, the one with a line break,
    // 'back\slash', 'back' and the 'slash' inside it. The sizes 10, 100, 1000, 7 and 5 add up to
    // 1122, and no two are alike.
    ASSERT_TRUE(win32test::MakeOnLinux(tree.root, {{"quo\"te folder", -1},
                                                   {"quo\"te folder/a.txt", 10},
                                                   {"quo\"te folder/inner", -1},
                                                   {"quo\"te folder/inner/b.txt", 100},
                                                   {"a longer\nname", -1},
                                                   {"a longer\nname/c.txt", 1000},
                                                   {"back\\slash", -1},
                                                   {"back\\slash/d.txt", 7},
                                                   {"back", -1},
                                                   {"back/slash", -1},
                                                   {"back/slash/e.txt", 5}}));
    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1) << "every folder was listed";
    EXPECT_EQ(survey.foldersSearched, 7u);
    EXPECT_EQ(survey.fileCount, 5u);
    EXPECT_EQ(survey.totalBytes, 1122u) << "each file once, 'back\\slash' apart from 'back' and its 'slash'";
    std::map<uint64_t, uint32_t> folderBytes; // the folders' own bytes, each a different sum
    for (const auto& [path, tally] : FolderTallies(survey)) folderBytes[tally.second] += 1;
    // If 'back\slash' were read as a path through 'back', the 5 bytes would turn up twice and the
    // 7 would be missing. Sizes are checked here because the short names in the paths are not
    // known in advance.
    for (uint64_t bytes : {10u, 100u, 1000u, 7u, 5u}) EXPECT_EQ(folderBytes[bytes], 1u) << bytes;

    // A name of eight characters or fewer gets no short name from Wine: such
    // a folder cannot be surveyed, and the survey says so.
    ASSERT_TRUE(win32test::MakeOnLinux(tree.root, {{"x\ny", -1}, {"x\ny/f.txt", 3}}));
    // A new survey is needed because the tree has changed. The unlisted folder turns the result to
    // 0, but the five files found elsewhere are still counted.
    Survey again(nullptr, nullptr, DefaultPlatform());
    EXPECT_EQ(SurveyOf(again, tree.rootA), 0);
    EXPECT_EQ(again.fileCount, 5u);
}

// The short name stands in only for a folder that has one, and then only when the long name was
// lost, ends in a dot or a space, or holds a backslash. Names that begin with a dot keep their
// long form so that the survey can still recognise and skip them, and files keep theirs because
// they are not entered.
TEST(Win32Platform, WalkedNameRule) {
    struct Case {
        const char* longName;
        const char* shortName;
        bool isFolder;
        bool lost; // the code page could not hold the long name
        const char* walked;
    };
    const Case cases[] = {
        {"??", "__~~~ONH", true, true, "__~~~ONH"},            // lost, with a short name: the short name
        {"??", "", true, true, "??"},                          // lost, none: kept, and its listing will fail
        {"????.txt", "____~QPQ.TXT", false, true, "????.txt"}, // a file keeps its name
        {"Program Files", "PROGRA~1", true, false, "Program Files"},
        {"caf\xc3\xa9", "CAF~1", true, false, "caf\xc3\xa9"},
        {"what?", "WHAT~1", true, false, "what?"},        // a '?' the code page holds is a name
        {"apache.", "APAC~DS2", true, false, "APAC~DS2"}, // a path would drop the dot
        {"space ", "SPAC~GLZ", true, false, "SPAC~GLZ"},  // and the space
        {"apache.", "", true, false, "apache."},
        {"file.", "FILE~CUC", false, false, "file."},
        {"a.b", "", true, false, "a.b"},
        {"..", "", true, false, ".."},
        {".??", "__~~~ONH", true, true, ".??"}, // a dot folder stays one, to be skipped
        {".cfg.", "CFG~1", true, false, ".cfg."},
        {"back\\slash", "BACK~M30", true, false, "BACK~M30"}, // a path would read two names
        {"back\\slash", "", true, false, "back\\slash"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(UsableName(c.longName, c.shortName, c.isFolder, c.lost), c.walked) << c.longName;
    }
    // A path that cannot be opened gives a null listing and not an empty one.
    EXPECT_EQ(DefaultPlatform().List("Z:\\no such folder\\??", nullptr), nullptr);
}

TEST(Win32Platform, TypeNamesComeFromTheShellByExtension) {
    WineTree tree;
    struct Case {
        const char* name;
        const char* type;  // the type row the file lands in
        bool shellNamesIt; // a registered type with a name of its own
    };
    const Case cases[] = {
        {"a.txt", "Text Document", true},  {"b.ini", "Configuration Settings", true},
        {"d.html", "HTML Document", true}, {"f.exe", "Application", true},
        {"g.jpg", "JPEG Image", true},     {"c.bmp", "BMP File", false}, // registered, no name
        {"e.qqq", "QQQ File", false},      {"h.json", "JSON File", false},
        {"README", "File", false},         {".profile", "PROFILE File", false},
        {"trailing.", "File", false},
    };
    for (const Case& c : cases) tree.File(Wide(c.name), 1);
    for (const Case& c : cases) {
        const std::string path = tree.rootA + "\\" + c.name;
        char typeName[80] = {};
        // False means that the shell has no name of its own for the type; the survey then uses the
        // made-up fallback, such as "QQQ File".
        EXPECT_EQ(DefaultPlatform().GetTypeName(path.c_str(), c.name, typeName, nullptr), c.shellNamesIt) << c.name;
        if (c.shellNamesIt) {
            EXPECT_STREQ(typeName, c.type) << c.name;
            EXPECT_EQ(ShellTypeNameByPath(path), c.type) << c.name << ": by its path the shell says the same";
        }
    }
    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1);
    std::map<std::string, uint32_t> rows;
    for (const TypeRow& row : TypeRows(survey)) rows[row.name] = row.files;
    std::map<std::string, uint32_t> expected;
    // README and "trailing." both land in "File", so that row expects 2 while the other rows
    // expect 1.
    for (const Case& c : cases) expected[c.type] += 1;
    EXPECT_EQ(rows, expected) << "every file in one row, each made-up name replaced";
    // The shell is asked by extension, so the extension as written is the key.
    auto key = [](const char* name) {
        std::string text;
        DefaultPlatform().TypeKey(name, &text);
        return text;
    };
    EXPECT_EQ(key("a.txt"), key("other name.txt"));
    // A name without a dot and a name that ends in one both lack an extension, so they share one
    // key.
    EXPECT_EQ(key("README"), key("trailing."));
    EXPECT_EQ(key("a.txt"), key("a.TXT")) << "the shell reads extensions in any case";
    // The text after the last dot decides: "gz" for the first name and "tar" for the second.
    EXPECT_NE(key("x.tar.gz"), key("x.tar"));
}

TEST(Win32Platform, NamesTheShellMakesUpGiveWayToTheFallback) {
    struct Answer {
        const char* answer;
        const char* extension;
        // An answer counts as made up when it is empty, when it is the extension followed by
        // "file" in any case and with or without a leading dot, or when it is "File" for a name
        // without an extension. "json files" and "File" for txt are taken as real names.
        bool madeUp;
    };
    // clang-format off
    const Answer answers[] = {
        {"", "bmp", true},          {".json file", "json", true}, {"json file", "json", true},
        {"JSON File", "json", true}, {".JSON FILE", "JSON", true}, {"File", "", true},
        {"Text Document", "txt", false}, {"File", "txt", false},  {".json file", "js", false},
        {"json files", "json", false},
    };
    // clang-format on
    for (const Answer& a : answers) {
        EXPECT_EQ(ShellKnowsNoNameFor(a.answer, a.extension), a.madeUp) << a.answer << " for " << a.extension;
    }
    struct Query {
        const char* fileName;
        const char* query;
    };
    for (const Query& q : {Query{"a.txt", "x.txt"}, Query{"archive.tar.GZ", "x.GZ"}, Query{"README", "x"},
                           Query{"trailing.", "x"}, Query{".profile", "x.profile"}, Query{"????.txt", "x.txt"}}) {
        // The query keeps the last extension as written and puts "x" in place of the rest, so lost
        // characters in the stem do not reach the shell.
        EXPECT_EQ(ShellQueryName(q.fileName), q.query) << q.fileName;
    }
    // The walk's own name for such a type, upper-cased in every script, and
    // cut between characters.
    char typeName[80];
    // The accented letters must be upper-cased as characters; changing ASCII letters alone would
    // leave both of them small.
    FallbackTypeName("caf\xc3\xa9.\xc3\xa9t\xc3\xa9", typeName);
    EXPECT_STREQ(typeName, "\xc3\x89T\xc3\x89 File");
    FallbackTypeName("\xd1\x84.\xd0\xb4\xd0\xbe\xd0\xba", typeName);
    EXPECT_STREQ(typeName, "\xd0\x94\xd0\x9e\xd0\x9a File");
    std::string longExtension = "x.";
    // Sixty letters of two bytes make 120 bytes. The 80-byte buffer loses five to " File" and one
    // to the terminator, which leaves 74 bytes, or 37 letters.
    for (int i = 0; i < 60; ++i) longExtension += "\xd0\xb4";
    FallbackTypeName(longExtension.c_str(), typeName);
    std::string cut;
    for (int i = 0; i < 37; ++i) cut += "\xd0\x94";
    EXPECT_EQ(std::string(typeName), cut + " File") << "74 bytes: 37 whole characters";
}

TEST(Win32Platform, NewTypesGetBothIcons) {
    WineTree tree;
    tree.File(L"a.txt", 1);
    tree.File(L"b.qqq", 1);
    for (const char* name : {"a.txt", "b.qqq"}) {
        // Both handles start as null, so a GetIcons that left one unset would be noticed.
        IconHandle large = nullptr, small = nullptr;
        DefaultPlatform().GetIcons((tree.rootA + "\\" + name).c_str(), &large, &small);
        EXPECT_NE(large, nullptr) << name;
        EXPECT_NE(small, nullptr) << name;
        ICONINFO info;
        // GetIconInfo succeeds only for a real icon, so this checks more than a handle that is not
        // null.
        EXPECT_TRUE(GetIconInfo(static_cast<HICON>(large), &info)) << name;
        // GetIconInfo creates two bitmaps for the caller, which have to be deleted apart from the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DefaultPlatform().DestroyIcon(large);
        DefaultPlatform().DestroyIcon(small);
    }
}

TEST(Win32Platform, SizesAreWhole64BitValues) {
    // The high half counts units of 4 GiB: high 1 with low 1 << 30 makes 4 GiB plus 1 GiB, or 5
    // GiB.
    struct Case {
        uint32_t high, low;
        uint64_t whole;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 65537, 65537}, {1, 0, 1ull << 32}, {1, 1u << 30, 5ull << 30}, {0xFFFFFFFFu, 0xFFFFFFFFu, ~0ull}};
    for (const Case& c : cases) EXPECT_EQ(WholeFileSize(c.high, c.low), c.whole) << c.high << ":" << c.low;

    WineTree tree;
    const uint64_t sizes[] = {0, 1, 1023, 1024, 1025, 65537, 5ull << 30};
    // The name of each file states its size, so a listed size can be checked from the name alone.
    for (uint64_t size : sizes) tree.File(L"size " + std::to_wstring(size), size);
    std::map<std::string, uint64_t> listed;
    std::unique_ptr<FolderListing> listing = DefaultPlatform().List(tree.rootA.c_str(), nullptr);
    ASSERT_NE(listing, nullptr);
    FolderEntry entry;
    while (listing->Next(entry)) {
        // Folder entries are left out of the map, since a listing may also return "." and "..".
        if (!entry.isFolder) listed[entry.name] = entry.size;
        EXPECT_FALSE(entry.isLink) << entry.name;
    }
    // The count is asserted first because reading a missing name below would create it with size
    // 0, and the empty file would seem to have been listed.
    ASSERT_EQ(listed.size(), std::size(sizes));
    for (uint64_t size : sizes) EXPECT_EQ(listed["size " + std::to_string(size)], size);

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1);
    uint64_t total = 0;
    for (uint64_t size : sizes) total += size;
    EXPECT_EQ(survey.totalBytes, total);
}

TEST(Win32Platform, FolderLinksAreNotEntered) {
    WineTree tree;
    tree.Folder(L"real");
    tree.File(L"real\\inside.txt", 100);
    // Wine reports success from CreateSymbolicLinkW without making a link;
    // a link made on the Unix side shows as a reparse point.
    const std::wstring link = tree.Path(L"link");
    CreateSymbolicLinkW(link.c_str(), L"real", SYMBOLIC_LINK_FLAG_DIRECTORY);
    // The attributes show whether a link really exists, whatever the call above returned.
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::string unixPath = win32test::UnixPathOf(link);
        // The target is relative, so the link resolves to the "real" folder beside it.
        std::string command = std::string("Z:\\bin\\ln -s real ") + unixPath;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!unixPath.empty() &&
            CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            // Both handles are closed at once because the process is not waited for; the loop
            // below watches for the link itself.
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            // Wine does not wait for a Unix child; look for its result.
            for (int i = 0; i < 100 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
        }
    }
    // Read again after a wait of at most 100 rounds of 50 ms, five seconds. If there is still no
    // link, the test is skipped and does not fail.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no way to make a folder link here";
    // Both bits are needed: without the directory bit the link would be listed as a file, and
    // without the reparse bit it would look like a plain folder.
    ASSERT_EQ(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));

    bool linkListed = false;
    std::unique_ptr<FolderListing> listing = DefaultPlatform().List(tree.rootA.c_str(), nullptr);
    FolderEntry entry;
    while (listing->Next(entry)) {
        if (std::string(entry.name) == "link") {
            linkListed = true;
            EXPECT_TRUE(entry.isFolder);
            EXPECT_TRUE(entry.isLink);
        } else {
            EXPECT_FALSE(entry.isLink) << entry.name;
        }
    }
    EXPECT_TRUE(linkListed);

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1);
    // Entering the link would raise the count to three folders and find inside.txt a second time.
    EXPECT_EQ(survey.foldersSearched, 2u) << "the root and 'real', not the link";
    EXPECT_EQ(survey.fileCount, 1u);
    EXPECT_EQ(survey.totalBytes, 100u);
}

TEST(Win32Platform, PathsPastTwoHundredSixtyAreLeftOutAndFailTheSurvey) {
    WineTree tree;
    const std::wstring name(40, L'd');
    std::wstring relative;
    // Eight levels of 40 characters and a separator add 328 characters, so the chain passes 260
    // whatever the length of the root.
    for (int level = 0; level < 8; ++level) {
        relative += (level == 0 ? L"" : L"\\") + name;
        tree.Folder(relative);
        tree.File(relative + L"\\f.txt", 10);
    }
    // The folders the walk can list: the pattern and each entry's path fit 260 bytes.
    uint32_t listable = 1;
    uint32_t files = 0;
    size_t length = tree.rootA.size();
    // A folder is listable when its path fits with a terminator, and also with the four characters
    // of the pattern and a terminator. With a root of 20 characters the paths grow to 61, 102,
    // 143, 184 and 225; the next would be 266, so six folders are listable, the root included.
    while (length + 1 + name.size() + 1 <= MAX_PATH && length + 1 + name.size() + 4 + 1 <= MAX_PATH) {
        length += 1 + name.size();
        listable += 1;
        // The file needs six characters more than its folder. A folder path of 254 or 255
        // characters can still be listed while its f.txt no longer fits.
        if (length + std::strlen("\\f.txt") + 1 <= MAX_PATH) files += 1;
    }
    ASSERT_LT(listable, 9u) << "the chain must pass 260 characters";

    // 256 characters, the pattern's four and the terminator make 261, one more than MAX_PATH.
    const std::string tooLong(MAX_PATH - 4, 'x');
    EXPECT_EQ(DefaultPlatform().List(tooLong.c_str(), nullptr), nullptr) << "its pattern cannot fit";

    Survey survey(nullptr, nullptr, DefaultPlatform());
    // The survey reports 0 because folders were left out, but it still counts what it could reach.
    EXPECT_EQ(SurveyOf(survey, tree.rootA), 0);
    EXPECT_EQ(survey.foldersSearched, listable);
    EXPECT_EQ(survey.fileCount, files);
    for (const auto& [path, tally] : FolderTallies(survey)) EXPECT_LT(path.size(), static_cast<size_t>(MAX_PATH));
}

TEST(Win32Platform, CapacityComesFromTheDriveRoot) {
    // "C:" gains the backslash that it lacks, and a path without a drive but with a leading
    // backslash gives "\". A network path passes this step with a root that names no drive, so its
    // capacity query fails further down.
    struct Case {
        const char* rootPath;
        bool ok;
        const char* root;
    };
    const Case cases[] = {
        {"Z:\\tmp\\x", true, "Z:\\"},
        {"C:", true, "C:\\"},
        {"C:\\Data", true, "C:\\"},
        {"\\\\server\\share", true, "\\\\\\"},
        {"X", false, ""},
        {"", false, ""},
        {"\\tmp\\x", true, "\\"},
    };
    for (const Case& c : cases) {
        // The array holds a three-character root and its terminator; the '?' fill reveals a case
        // in which nothing was written.
        char root[4] = {'?', '?', '?', '?'};
        EXPECT_EQ(DriveRootOf(c.rootPath, root), c.ok) << c.rootPath;
        EXPECT_STREQ(root, c.root) << c.rootPath;
    }

    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExA("Z:\\", &available, &total, &free));
    uint64_t bytes = 0;
    ASSERT_TRUE(DefaultPlatform().GetDriveCapacity("Z:\\tmp\\x", &bytes));
    // The capacity is the total size of the drive, not the part still available.
    EXPECT_EQ(bytes, total.QuadPart);
    EXPECT_GT(bytes, 0xFFFFFFFFull) << "more than 32 bits hold on any disk of today";
    // The tests run on Z:, so a path rooted on the current drive is there.
    ASSERT_EQ(_getdrive(), 'Z' - 'A' + 1);
    // A path without a drive letter is resolved on the current drive, so it has to give the same
    // total as Z: itself.
    ASSERT_TRUE(DefaultPlatform().GetDriveCapacity("\\tmp\\x", &bytes));
    EXPECT_EQ(bytes, total.QuadPart);
    EXPECT_FALSE(DefaultPlatform().GetDriveCapacity("\\\\server\\share", &bytes));
    EXPECT_FALSE(DefaultPlatform().GetDriveCapacity("", &bytes));
}

TEST(Win32Platform, TypeByExtensionGivesWhatAskingForEveryFileGives) {
    WineTree tree;
    tree.Folder(L"sub");
    const wchar_t* names[] = {L"a.TXT",       L"b.txt",  L"sub\\c.Txt", L"d.ini",     L"sub\\e.INI",
                              L"f.bmp",       L"README", L".profile",   L"x.qqq",     L"y.QQQ",
                              L"sub\\z.html", L"w.exe",  L"sub\\v.bmp", L"sub\\NOTES"};
    uint64_t size = 1;
    // The sizes are 3, 9, 27 and so on. Sums of different powers of 3 differ, so a file put into
    // the wrong row changes that row's bytes.
    for (const wchar_t* name : names) tree.File(name, size *= 3);

    Survey cached(nullptr, nullptr, DefaultPlatform());
    // The two surveys walk the same tree and differ only in the key that decides when the shell is
    // asked again.
    EveryFile everyFile(DefaultPlatform());
    Survey asked(nullptr, nullptr, everyFile);
    ASSERT_EQ(SurveyOf(cached, tree.rootA), 1);
    ASSERT_EQ(SurveyOf(asked, tree.rootA), 1);
    // Fourteen files give fourteen questions, which proves that this survey really did ask about
    // every file.
    EXPECT_EQ(everyFile.queries, static_cast<int>(std::size(names)));
    EXPECT_EQ(TypeRows(cached), TypeRows(asked));
    EXPECT_EQ(cached.fileCount, asked.fileCount);
    EXPECT_EQ(cached.totalBytes, asked.totalBytes);
    // Guards against two empty results passing as equal.
    EXPECT_GE(TypeRows(cached).size(), 5u);
}

TEST(Win32Platform, PathRulesAndClock) {
    EXPECT_EQ(DefaultPlatform().Separator(), '\\');
    EXPECT_EQ(DefaultPlatform().MaxPath(), MAX_PATH);
    const DWORD before = GetTickCount();
    const uint32_t tick = DefaultPlatform().TickCount();
    const DWORD after = GetTickCount();
    // The unsigned differences stay right even if the tick counter wraps to 0 between the calls,
    // where comparing the raw values would fail.
    EXPECT_LE(tick - before, after - before);
}

// A trailing backslash is the last character, read in the code page: in a
// double-byte one the byte 0x5C also ends characters such as 0x95 0x5C.
TEST(Win32Platform, TrailingBackslashIsReadInTheCodePage) {
    // In code page 932 the bytes 0x95 0x5C are one character, so that path does not end in a
    // separator until another backslash follows. In 1252 the same two bytes are a character and a
    // backslash.
    struct Case {
        const char* path;
        unsigned codePage;
        bool ends;
    } cases[] = {
        {"C:\\", 1252, true},
        {"C:\\Data\\", 1252, true},
        {"C:\\Data", 1252, false},
        {"", 1252, false},
        {"C:\\\x95\x5C", 932, false}, // a folder named with one Shift-JIS character
        {"C:\\\x95\x5C\\", 932, true},
        {"C:\\a\x95\x5C", 932, false},
        {"C:\\\x95\x5C", 1252, true}, // the same bytes in a single-byte code page
        {"C:\\\x81\x40\x95\x5C", 932, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EndsWithBackslash(c.path, c.codePage), c.ends) << c.path << " in " << c.codePage;
    }
    EXPECT_TRUE(DefaultPlatform().EndsWithSeparator("C:\\Data\\"));
    EXPECT_FALSE(DefaultPlatform().EndsWithSeparator("C:\\Data"));

    // The root's one spelling is made by characters too: the byte 0x5C that
    // ends a character is neither dropped nor taken for a doubled separator.
    struct InCodePage : ForwardingPlatform {
        // Only the length of a character changes here; everything else is passed to the default
        // platform, so one process can test several code pages.
        InCodePage(unsigned codePage) : ForwardingPlatform(DefaultPlatform()), codePage(codePage) {}
        size_t CharacterLength(const char* at) const override { return CharacterLengthIn(at, codePage); }
        unsigned codePage;
    };
    // Separators after the first are dropped, '/' becomes a backslash, and a separator or space at
    // the end is removed. In 932 the byte 0x5C inside the character stays, while in 1252 it is a
    // trailing separator and goes.
    struct Root {
        const char* path;
        unsigned codePage;
        const char* root;
    } roots[] = {
        {"C:\\\x95\x5C", 932, "C:\\\x95\x5C"},       {"C:\\\x95\x5C\\", 932, "C:\\\x95\x5C"},
        {"C:\\\x95\x5C\\a", 932, "C:\\\x95\x5C\\a"}, {"C:\\\x95\x5C\\\\a/", 932, "C:\\\x95\x5C\\a"},
        {"C:\\\x95\x5C", 1252, "C:\\\x95"},          {"C:\\Data\\ ", 1252, "C:\\Data"},
    };
    for (const Root& r : roots) {
        std::string root;
        ASSERT_TRUE(NormaliseRootPath(r.path, InCodePage(r.codePage), &root)) << r.path;
        EXPECT_EQ(root, r.root) << r.path << " in " << r.codePage;
    }
}

// On Windows the names are in the process's code page, and so is the folding.
TEST(Win32Platform, NameCaseFoldsInTheCodePage) {
    EXPECT_EQ(FoldNameCase("NOTES.TXT"), "notes.txt");
    EXPECT_EQ(FoldNameCase(""), "");
    EXPECT_TRUE(NameMatchesPatterns("Read Me.TXT", "*.txt"));
    // A single byte 0xC9 is a letter in 1252 but not a whole character in UTF-8, so these checks
    // apply only to that code page. The literals are split because 'C' and 'c' are hex digits and
    // would extend the escape.
    if (GetACP() == 1252) {
        EXPECT_EQ(FoldNameCase("\xC9"
                               "COLE"),
                  "\xE9"
                  "cole"); // ÉCOLE
        EXPECT_TRUE(NameMatchesPatterns("\xC9"
                                        "COLE.TXT",
                                        "\xE9"
                                        "cole.*"));
    }
}

namespace {

// Folders of directory records held in memory, by the path the platform
// opens them by, and every question about a file that would open it.
class RecordSource final : public DirectorySource {
public:
    // The tests fill the records by position, so the order of the fields matters. The reparse tag
    // comes last with a default of 0 and is given only for reparse points.
    struct Record {
        std::wstring name;
        uint32_t attributes;
        uint64_t size;
        uint64_t allocation;
        uint64_t fileId;
        uint32_t reparseTag = 0;
    };

    // An unknown path gives null and an error code, as for a folder that does not exist. Keys must
    // match exactly, including the backslash at the end.
    std::unique_ptr<DirectoryReader> Open(const std::wstring& path, uint32_t* error) override {
        const auto found = folders.find(path);
        if (found == folders.end()) {
            *error = ERROR_PATH_NOT_FOUND;
            return nullptr;
        }
        // The reader keeps a reference to the stored records, so the folders must not be changed
        // while a listing is in use.
        return std::make_unique<Reader>(found->second);
    }
    bool CompressedSize(const std::wstring& path, uint64_t* bytes) override {
        // The path is noted before the lookup, so a question that gets no answer is recorded as
        // well.
        asked.push_back(path);
        const auto known = compressed.find(path);
        if (known == compressed.end()) return false;
        *bytes = known->second;
        return true;
    }

    std::map<std::wstring, std::vector<Record>> folders;
    std::map<std::wstring, uint64_t> compressed; // what CompressedSize answers, by path
    std::vector<std::wstring> asked;             // every path it was asked about

private:
    class Reader final : public DirectoryReader {
    public:
        explicit Reader(const std::vector<Record>& records) : records(records) {}
        bool Next(DirectoryRecord& record) override {
            if (next >= records.size()) return false;
            const Record& r = records[next++];
            // The record points into the stored name and copies nothing, so it is valid for as
            // long as the source's folder is.
            record.name = r.name.c_str();
            record.nameLength = r.name.size();
            // No record has a short name, so folders are walked by their long names.
            record.shortName = L"";
            record.shortNameLength = 0;
            record.attributes = r.attributes;
            record.reparseTag = r.reparseTag;
            record.size = r.size;
            record.allocationSize = r.allocation;
            record.fileId = r.fileId;
            return true;
        }
        // These listings always run to their end; no case here covers one that breaks off.
        bool EndedEarly() const override { return false; }

    private:
        const std::vector<Record>& records;
        size_t next = 0;
    };
};

constexpr uint32_t kFile = FILE_ATTRIBUTE_ARCHIVE;
constexpr uint32_t kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr uint32_t kRecallOnDataAccess = 0x400000;
constexpr uint32_t kRecallOnOpen = 0x40000;

} // namespace

// The size on disk comes from the directory's records: the allocation, or
// for a compressed or sparse file its compressed size; a file whose data is
// not on this machine is never asked about, so never fetched.
TEST(Win32Platform, BytesOnDiskByTheRecordAndPlaceholdersNeverOpened) {
    // A plain file takes its allocation of 8192. A compressed or sparse one takes the answer,
    // 1234, or falls back to 8192 when there is no answer. The recall and offline bits win over
    // both: the question is not asked and the allocation is used.
    struct Case {
        uint32_t attributes;
        bool answers; // the compressed size can be had
        uint64_t onDisk;
        bool asked;
        bool notHere;
    };
    const Case cases[] = {
        {kFile, true, 8192, false, false},
        {kFile | FILE_ATTRIBUTE_COMPRESSED, true, 1234, true, false},
        {kFile | FILE_ATTRIBUTE_SPARSE_FILE, true, 1234, true, false},
        {kFile | FILE_ATTRIBUTE_SPARSE_FILE, false, 8192, true, false},
        {kFile | kRecallOnDataAccess | FILE_ATTRIBUTE_SPARSE_FILE, true, 8192, false, true},
        {kFile | kRecallOnOpen | FILE_ATTRIBUTE_COMPRESSED, true, 8192, false, true},
        {kFile | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_SPARSE_FILE, true, 8192, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        DirectoryRecord record;
        record.attributes = c.attributes;
        // The size differs from both possible results, so a mix-up between size and space on disk
        // would show.
        record.size = 100000;
        record.allocationSize = 8192;
        bool asked = false;
        EXPECT_EQ(BytesOnDisk(record,
                              [&](uint64_t* bytes) {
                                  asked = true;
                                  *bytes = 1234;
                                  // The value is written even when the answer is false, so
                                  // BytesOnDisk must go by the returned result and not by the
                                  // changed number.
                                  return c.answers;
                              }),
                  c.onDisk);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(DataNotHere(c.attributes), c.notHere);
    }

    // A whole survey over such records: the placeholders count with their
    // size and what they take here, and the compressed size is asked of the
    // compressed and sparse files alone.
    RecordSource source;
    // After the attributes come the size, the allocation and the file id. "again" is listed with
    // id 201, but its own "." entry carries 200, the id of sub, so it can be recognised only once
    // it has been opened.
    source.folders[L"C:\\R\\"] = {
        {L".", kFolder, 0, 0, 100},
        {L"..", kFolder, 0, 0, 99},
        {L"plain.txt", kFile, 5000, 8192, 1},
        {L"cloud.txt", kFile | kRecallOnDataAccess | FILE_ATTRIBUTE_SPARSE_FILE, 5000000, 0, 2},
        {L"pinned.txt", kFile | kRecallOnOpen, 300, 4096, 3},
        {L"archived.txt", kFile | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_COMPRESSED, 100, 0, 4},
        {L"packed.txt", kFile | FILE_ATTRIBUTE_COMPRESSED, 100000, 102400, 5},
        {L"holes.bin", kFile | FILE_ATTRIBUTE_SPARSE_FILE, 1000000000, 1000000000, 6},
        {L"sub", kFolder, 0, 0, 200},
        {L"drive", kFolder | FILE_ATTRIBUTE_REPARSE_POINT, 0, 0, 300, IO_REPARSE_TAG_MOUNT_POINT},
        {L"link", kFolder | FILE_ATTRIBUTE_REPARSE_POINT, 0, 0, 400, IO_REPARSE_TAG_SYMLINK},
        {L"again", kFolder, 0, 0, 201},
    };
    // "second name.txt" has id 1, the same as plain.txt, which makes it another name for a file
    // already counted.
    source.folders[L"C:\\R\\sub\\"] = {
        {L".", kFolder, 0, 0, 200}, {L"..", kFolder, 0, 0, 100}, {L"second name.txt", kFile, 5000, 8192, 1}};
    // The same folder reached again (a bind mount under Wine): its own id.
    source.folders[L"C:\\R\\again\\"] = source.folders[L"C:\\R\\sub\\"];
    source.compressed[L"C:\\R\\packed.txt"] = 20480;
    source.compressed[L"C:\\R\\holes.bin"] = 65536;
    // The platform receives a pointer to the source, which is declared earlier and therefore
    // outlives both the platform and the survey.
    const std::unique_ptr<Platform> platform = MakeWin32Platform(CP_UTF8, &source);
    Survey survey(nullptr, nullptr, *platform);
    ASSERT_EQ(SurveyOf(survey, "C:\\R"), 1);
    // The order is that of the listing. The cloud and archived files also carry the sparse or
    // compressed bit, yet they must not appear here.
    EXPECT_EQ(source.asked, (std::vector<std::wstring>{L"C:\\R\\packed.txt", L"C:\\R\\holes.bin"}));
    EXPECT_EQ(survey.fileCount, 6u) << "the second name of plain.txt is not counted again";
    EXPECT_EQ(survey.repeatedLinks, 1u);
    EXPECT_EQ(survey.totalBytes, 5000u + 5000000u + 300u + 100u + 100000u + 1000000000u);
    // The sum is 98304: the allocation for plain.txt and pinned.txt, nothing for the cloud and
    // archived files, and the compressed sizes for packed.txt and holes.bin.
    EXPECT_EQ(survey.totalBytesOnDisk, 8192u + 0u + 4096u + 0u + 20480u + 65536u);
    // The three are cloud.txt, pinned.txt and archived.txt, marked by either recall bit or the
    // offline bit.
    EXPECT_EQ(survey.onlineOnlyFiles, 3u);
    EXPECT_EQ(survey.foldersSearched, 2u) << "the root and sub";
    // The repeated folder is counted here and not among the folders searched, so its file does not
    // add a second repeated link.
    EXPECT_EQ(survey.repeatedFolders, 1u) << "again is sub";
    EXPECT_EQ(survey.otherFileSystemsLeftOut, 1u) << "the mount point; the link is a link";
}

// Under Wine a link to a file lists as the file it leads to, with its id:
// a link to a file of the tree counts once, at the first name met; one to a
// file outside counts at that file's size. What a file takes on disk is
// what Wine says of it elsewhere.
TEST(Win32Platform, LinksToFilesCountOnceAndFilesTakeTheirAllocation) {
    WineTree tree;
    // The second tree lies apart from the surveyed one, so its file can enter the survey only
    // through the link.
    WineTree outside;
    tree.Folder(L"sub");
    tree.File(L"target.bin", 100000);
    tree.File(L"sparse.img", 50ull << 20);
    outside.File(L"elsewhere.bin", 7000);
    // Each pair is the link's name and its target. A relative target is resolved from the link's
    // own folder, which is why the one in sub starts with "..".
    if (!win32test::LinkOnLinux(tree.root, {{"link.bin", "target.bin"},
                                            {"sub/again.bin", "../target.bin"},
                                            {"outside.bin", win32test::UnixPathOf(outside.Path(L"elsewhere.bin"))}}))
        GTEST_SKIP() << "no way to make links from the Linux side here";

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.rootA), 1);
    EXPECT_EQ(survey.fileCount, 3u) << "target (or a link to it), the sparse file and the outside link";
    // target.bin can be reached by three names, so one is counted and the other two are repeats,
    // whichever the listing returns first.
    EXPECT_EQ(survey.repeatedLinks, 2u);
    EXPECT_EQ(survey.totalBytes, 100000u + (50ull << 20) + 7000u);

    // What the three files take, as Linux gives their blocks, written beside the tree.
    ASSERT_TRUE(win32test::PythonOnLinux(
        tree.root, "open(r+b'.blocks','w').write(' '.join(str(os.stat(p).st_blocks*512) for p in a[3:]))",
        {win32test::UnixPathOf(tree.Path(L"target.bin")), win32test::UnixPathOf(tree.Path(L"sparse.img")),
         win32test::UnixPathOf(outside.Path(L"elsewhere.bin"))}));
    // The numbers come back in the order in which the paths were passed. If the file could not be
    // opened, all three stay 0 and the check on target fails.
    uint64_t target = 0, sparse = 0, elsewhere = 0;
    std::ifstream(tree.rootA + ".blocks") >> target >> sparse >> elsewhere;
    // The report lies beside the tree and not in it, so it is deleted separately.
    DeleteFileW((tree.root + L".blocks").c_str());
    // 100,000 bytes need at least 196 units of 512 bytes, which makes 100,352.
    EXPECT_GE(target, 100000u);
    EXPECT_LT(sparse, 50ull << 20) << "sparse";
    // The space taken by target.bin enters the sum once, although the tree holds three names for
    // it.
    EXPECT_EQ(survey.totalBytesOnDisk, target + sparse + elsewhere);
}

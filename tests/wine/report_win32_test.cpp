// The Windows report command, run as a program under Wine, against the
// survey as the window runs it in this process.
#include <windows.h>
#include <direct.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/saved_files.h"
#include "engine/survey.h"
#include "results/export_text.h"
#include "results/fill_results.h"
#include "results/result_rows.h"
#include "results/shown_list.h"
#include "results/tally_display.h"
#include "results/view_mode.h"
#include "tests/native/fake_platform.h"
#include "tests/wine/wine_fixture.h"

namespace {

using win32test::Ansi;
using win32test::Lines;
using win32test::Long;
using win32test::NamesFixture;
using win32test::Outcome;
using win32test::RunReport;
using win32test::WineTree;

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string, not as an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the path held. The temporary stream closes at the end of the statement, so the
// text is on disk before a child process is started to read it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The rows and totals the window shows for the same survey, as tsv lines.
struct Shown {
    // The header first, then one line for each tally, with real tabs and unescaped names, to be
    // set against TsvTexts rather than the raw output.
    std::vector<std::string> lines;
    // Texts of the status parts 0 to 4, in the order they were logged.
    std::vector<std::string> totals;
};

// Gives the expected side of the comparison: surveys root here, fills the window's list and a
// recording status bar, and writes the same tallies out as text. The result holds strings alone,
// so it stays usable once the survey and its nodes are gone.
Shown ShownInProcess(const std::string& root, int view) {
    // Declared before the survey but filled with pointers to its nodes, so the rows must be read
    // while the survey is still alive.
    ShownList results;
    fake::RecordingStatus status;
    TypeIcons icons(DefaultPlatform());
    Survey survey(&icons, nullptr, DefaultPlatform());
    // The order matters: the root is set, the survey prepared and run, and only then are there
    // tallies for FillResults and TalliesOf to read.
    survey.SetRoot(root.c_str());
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 1);
    FillResults(survey, &results, &status, view);
    Shown shown;
    // As tsv carries them: numbers a spreadsheet adds.
    shown.lines.push_back(std::string(view == VIEW_BYTYPE ? "Type" : "Folder") +
                          "\tFiles\tBytes\tAverage bytes\tShare of total\tShare of disk\tBytes on disk");
    // The window opens its rows largest first, the report keeps the walk's
    // order: the window's rows in the walk's order.
    const std::vector<const TallyNode*> walked = TalliesOf(survey, view);
    // Equal sizes here and the search for each node below together show that neither side has a
    // row the other lacks.
    EXPECT_EQ(walked.size(), results.Size());
    for (const TallyNode* node : walked) {
        // Looks for the node itself by its address, so two rows with the same text would not be
        // taken for each other.
        EXPECT_NE(std::find(results.Rows().begin(), results.Rows().end(), node), results.Rows().end())
            << "a row the window does not show: " << NameText(*node);
        std::string line = NameText(*node, PATH_TEXT_SIZE) + "\t" + std::to_string(node->fileCount) + "\t" +
                           std::to_string(node->totalBytes) + "\t" + std::to_string(node->average) + "\t" +
                           FractionText(ShareOfTotal(*node)) + "\t" + FractionText(ShareOfDisk(*node)) + "\t" +
                           std::to_string(node->bytesOnDisk);
        shown.lines.push_back(line);
    }
    // An entry counts when it is "part", a digit from 0 to 4, one more character and some text:
    // for "part2" the text starts at index 6. A part with empty text is passed over, which leaves
    // fewer than five totals and stops the test that counts them.
    for (const std::string& entry : status.log) {
        if (entry.size() > 6 && entry.compare(0, 4, "part") == 0 && entry[4] >= '0' && entry[4] <= '4') {
            shown.totals.push_back(entry.substr(6));
        }
    }
    return shown;
}

} // namespace

// Runs both sides on one tree for each view, with the root spelt the same way, since the names in
// the rows begin with that spelling.
TEST(Win32Report, RowsAndTotalsAreTheWindowsOnTheSameTree) {
    NamesFixture tree;
    struct Case {
        const char* view;
        int mode;
    };
    for (const Case& c : {Case{"type", VIEW_BYTYPE}, Case{"folder", VIEW_BYFOLDER}, Case{"root", VIEW_BYROOTFOLDER}}) {
        SCOPED_TRACE(c.view);
        const Shown shown = ShownInProcess(tree.rootA, c.mode);
        const Outcome outcome = RunReport(std::string("--format tsv --view ") + c.view + " \"" + tree.rootA + "\"");
        EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
        // The report escapes its texts, a backslash as two, so its lines are read back before they
        // are compared with the plain ones.
        EXPECT_EQ(win32test::TsvTexts(outcome.out), shown.lines);
        // Must stop the test here, as the indexes below would otherwise run past the end of a
        // shorter list.
        ASSERT_EQ(shown.totals.size(), 5u);
        const std::vector<std::string> err = Lines(outcome.err);
        ASSERT_FALSE(err.empty());
        // The first four totals, each followed by three blanks. The fifth has to exist but its
        // text is not compared.
        const std::string fixed = shown.totals[0] + "   " + shown.totals[1] + "   " + shown.totals[2] + "   " +
                                  shown.totals[3] + "   ";
        // Compares just the start of the last line on the error stream; whatever follows the
        // fourth total is left open.
        EXPECT_EQ(err.back().substr(0, fixed.size()), fixed) << outcome.err;
    }
    const Shown folders = ShownInProcess(tree.rootA, VIEW_BYFOLDER);
    // One header line and one row for each folder of the fixture's tree.
    EXPECT_EQ(folders.lines.size(), 1u + names::Tallies(false).size()) << "every folder, in every script";
}

// Here the expected rows come from the fixture's own table, not from a survey in this process, so
// a mistake shared by the window and the report would still show.
TEST(Win32Report, NamesInEveryScriptAreExactAsTheNativeReportGivesThem) {
    NamesFixture tree;
    // The native build's test checks its report against the same rows.
    for (const bool byRootFolder : {false, true}) {
        const Outcome tsv = RunReport(std::string("--format tsv --view ") + (byRootFolder ? "root" : "folder") + " \"" +
                                      tree.rootA + "\"");
        EXPECT_EQ(tsv.exitCode, 0u) << tsv.err;
        std::string unescaped;
        // Lines are split before their escapes are read back, then joined again into the one text
        // that TsvRows takes.
        for (const std::string& line : win32test::TsvTexts(tsv.out)) unescaped += line + "\n";
        EXPECT_EQ(names::TsvRows(unescaped), names::ExpectedRows(tree.rootA, '\\', byRootFolder));
    }
    const Outcome json = RunReport("--format json --view folder \"" + tree.rootA + "\"");
    for (const auto& [relative, tally] : names::Tallies(false)) {
        std::string escaped;
        for (char c : tree.PathA(relative)) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        // The quotes on both sides make this a whole string: without them a folder would also be
        // found inside the path of a folder below it.
        EXPECT_NE(json.out.find("\"" + escaped + "\""), std::string::npos) << escaped;
    }
}

TEST(Win32Report, UsageErrorsAndAnIncompleteWalk) {
    NamesFixture tree;
    struct Case {
        std::string arguments;
        DWORD exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"", 2, "plinkard-report: FOLDER is required"},
        {"--format xml \"" + tree.rootA + "\"", 2, "plinkard-report: --format: xml not in {table,tsv,csv,json}"},
        {"\"" + tree.rootA + "\\README\"", 2, "plinkard-report: not a folder: " + tree.rootA + "\\README"},
        {"\"" + tree.rootA + "\\absent\"", 2, "plinkard-report: no such folder: " + tree.rootA + "\\absent"},
    };
    // Wrong arguments must leave the output empty, so that a script reading it never takes a
    // message for a row.
    for (const Case& c : cases) {
        const Outcome outcome = RunReport(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(outcome.out, "") << c.arguments;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }

    // A folder past 260 characters cannot be surveyed: the rows gathered are
    // still printed, and the exit code says the walk did not complete.
    std::wstring deep;
    // Seven names of 40 characters and six separators make 286, past 260 whatever the root's
    // length. Each level is made in turn because CreateDirectoryW makes one folder at a time.
    for (int level = 0; level < 7; ++level) {
        deep += (level == 0 ? L"" : L"\\") + std::wstring(40, L'd');
        tree.Folder(deep);
    }
    const Outcome outcome = RunReport("--format tsv --view folder \"" + tree.rootA + "\"");
    EXPECT_EQ(outcome.exitCode, 1u);
    EXPECT_EQ(Lines(outcome.err).back(), "Search cancelled or failed to complete");
    const std::vector<std::string> lines = win32test::TsvTexts(outcome.out);
    ASSERT_GE(lines.size(), 1u + 4u);
    // The tab after the root's path matters: a folder below the root begins with the same path but
    // goes on with a backslash.
    EXPECT_EQ(lines[1].substr(0, tree.rootA.size() + 1), tree.rootA + "\t") << "the root's row first";
}

// However the folder is spelt, the report is the same; a blank at the end is
// dropped, as it is natively, and so are dots, as Windows drops them.
TEST(Win32Report, EverySpellingOfTheFolderGivesTheSameReport) {
    NamesFixture tree;
    std::string slashes = tree.rootA;
    for (char& c : slashes) {
        if (c == '\\') c = '/';
    }
    // Splits the root at its last backslash, C:\T\x into C:\T and x, so that a doubled separator
    // can be put in the middle of the path.
    const std::string cut = tree.rootA.substr(0, tree.rootA.rfind('\\'));
    const std::string last = tree.rootA.substr(tree.rootA.rfind('\\') + 1);
    // Dots at the end go as Windows drops them.
    const std::string spellings[] = {tree.rootA + "\\", tree.rootA + "/", tree.rootA + "\\\\", tree.rootA + "//",
                                     tree.rootA + " ",  slashes,          slashes + "/",       cut + "\\\\" + last,
                                     cut + "//" + last, tree.rootA + ".", tree.rootA + "...",  tree.rootA + ". .\\"};
    for (const char* view : {"type", "folder"}) {
        const Outcome expected = RunReport(std::string("--format tsv --view ") + view + " \"" + tree.rootA + "\"");
        ASSERT_EQ(expected.exitCode, 0u) << expected.err;
        // The header, then the four types (text, PNG, QQQ, no extension) or every folder.
        const size_t rows = std::string(view) == "type" ? 4u : names::Tallies(false).size();
        // Makes sure the reference is a full report; otherwise the comparisons below could pass on
        // outputs that are equally empty.
        ASSERT_EQ(Lines(expected.out).size(), 1u + rows) << expected.out;
        for (const std::string& spelling : spellings) {
            // Backslashes before the closing quote are doubled, or they would escape it.
            std::string quoted = spelling;
            // Counts on the unchanged spelling while quoted grows. A path ending in two
            // backslashes gets two more, and the program's argument parser reads four before a
            // quote as two backslashes and the closing quote.
            for (size_t end = spelling.size(); end > 0 && spelling[end - 1] == '\\'; --end) quoted += '\\';
            const Outcome outcome = RunReport(std::string("--format tsv --view ") + view + " \"" + quoted + "\"");
            EXPECT_EQ(outcome.exitCode, 0u) << "[" << spelling << "] " << outcome.err;
            EXPECT_EQ(outcome.out, expected.out) << "[" << spelling << "]";
        }
    }
}

TEST(Win32Report, AFolderPathTooLongToSurveyIsSaidToBe) {
    WineTree tree;
    std::wstring relative;
    // Adds names of 40 characters until the whole path is longer than 300. With a root of 40
    // characters, six names give 286 and a seventh gives 327.
    while (tree.root.size() + 1 + relative.size() <= 300) {
        relative += (relative.empty() ? L"" : L"\\") + std::wstring(40, L'p');
        tree.Folder(relative);
    }
    const std::string path = tree.rootA + "\\" + Ansi(relative);
    // Shows that the folder does exist, so the refusal below is about its length and not its
    // absence. The long form of the path is needed to ask at this length.
    ASSERT_NE(GetFileAttributesW(Long(tree.Path(relative)).c_str()), INVALID_FILE_ATTRIBUTES);
    const Outcome outcome = RunReport("\"" + path + "\"");
    EXPECT_EQ(outcome.exitCode, 2u);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("plinkard-report: path too long to survey (" + std::to_string(path.size()) +
                               " characters, at most 255): " + path),
              std::string::npos)
        << outcome.err;
}

// --save and --compare with names in other scripts: the saved file in a
// folder so named, read back, compared with itself and with a later survey.
TEST(Win32Report, SavesAndComparesWhereNamesAreInOtherScripts) {
    NamesFixture tree;
    // The saved file goes into a tree of its own, so that writing it cannot change the survey it
    // is later compared with.
    WineTree out;
    out.Folder(win32test::Utf8("\xe8\xb3\x87\xe6\x96\x99"));
    const std::string saved = out.rootA + "\\\xe8\xb3\x87\xe6\x96\x99\\\xe8\xaa\xbf\xe6\x9f\xbb.json";
    const Outcome save = RunReport("--save \"" + saved + "\" --quiet \"" + tree.rootA + "\"");
    ASSERT_EQ(save.exitCode, 0u) << save.err;
    // The folder was made from UTF-8, while this path goes through the ANSI code page, so the two
    // meet only if that page is UTF-8 too.
    ASSERT_NE(GetFileAttributesW(win32test::Wide(saved).c_str()), INVALID_FILE_ATTRIBUTES) << "saved by its name";

    // Two saved files and no folder: nothing is surveyed, and a file compared with itself must
    // give "same" in every row.
    const Outcome itself = RunReport("--compare \"" + saved + "\" \"" + saved + "\" --view all --format json");
    ASSERT_EQ(itself.exitCode, 0u) << itself.err;
    const nlohmann::json comparison = nlohmann::json::parse(itself.out);
    std::set<std::string> folders;
    for (const auto& row : comparison["views"]["folder"]) {
        EXPECT_EQ(row["state"], "same") << row["name"];
        folders.insert(row["name"].get<std::string>());
    }
    std::set<std::string> expected;
    for (const auto& [relative, tally] : names::Tallies(false)) expected.insert(tree.PathA(relative));
    // Comparing sets finds folders that are missing or extra, whatever the order of the rows.
    EXPECT_EQ(folders, expected);

    tree.File(win32test::Utf8("\xe6\x97\xa5\xe6\x9c\xac\\\xe6\x96\xb0.txt"), 5000);
    const Outcome later = RunReport("--compare \"" + saved + "\" --view folder --format tsv \"" + tree.rootA + "\"");
    ASSERT_EQ(later.exitCode, 0u) << later.err;
    const std::vector<std::string> lines = win32test::TsvTexts(later.out);
    ASSERT_GE(lines.size(), 2u) << later.out;
    // The folder held one file of 300 bytes. With 5000 more it has two files and 5300 bytes, a
    // growth of 5000, and 5000 / 300 is 16.67 times what it was.
    EXPECT_EQ(lines[1], tree.PathA("\xe6\x97\xa5\xe6\x9c\xac") + "\t1\t2\t300\t5300\t5000\t16.666666666666668\tgrown");
}

// Options are the "--" ones: a root that begins with "/" is a path on the
// current drive; "/?" asks for help; an unknown option is named.
TEST(Win32Report, ARootThatBeginsWithASlashIsAPath) {
    WineTree tree;
    tree.Folder(L"sub");
    tree.File(L"sub\\a.txt", 10);
    // The tests run on Z:, the current drive, which holds the whole Linux tree.
    ASSERT_EQ(_getdrive(), 'Z' - 'A' + 1);
    const std::string slashes = win32test::UnixPathOf(tree.root);
    // UnixPathOf gives an empty text when Wine cannot answer, and the test stops here rather than
    // run without a path.
    ASSERT_EQ(slashes.rfind("/", 0), 0u) << slashes;
    std::string onZPath = "Z:" + slashes;
    for (char& c : onZPath) {
        if (c == '/') c = '\\';
    }
    const Outcome onZ = RunReport("--format tsv --view folder \"" + onZPath + "\"");
    // The path is passed bare, with the slash as the first character of the argument, where it
    // could be mistaken for an option. Unquoted, it must hold no blank.
    const Outcome rooted = RunReport("--format tsv --view folder " + slashes);
    ASSERT_EQ(rooted.exitCode, 0u) << rooted.err;
    std::vector<std::string> expected;
    // Takes the drive off the rows that begin with it; the header does not and stays whole.
    for (std::string line : Lines(onZ.out)) expected.push_back(line.rfind("Z:", 0) == 0 ? line.substr(2) : line);
    std::vector<std::string> lines = Lines(rooted.out);
    // The header, the root and sub, which also makes index 2 below valid.
    ASSERT_EQ(lines.size(), 3u) << rooted.out;
    EXPECT_EQ(lines, expected) << "the same rows, named as the path was given";
    const std::string sub = win32test::TsvTexts(rooted.out)[2];
    // The name is the text up to the first tab. It has backslashes although the path was given
    // with slashes, and no drive because none was given.
    EXPECT_EQ(sub.substr(0, sub.find('\t')), onZPath.substr(2) + "\\sub");

    struct Case {
        std::string arguments;
        DWORD exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"/?", 0, "Usage: plinkard-report [OPTIONS] FOLDER"},
        {"-z", 2, "plinkard-report: The following argument was not expected: -z"},
        {"--frob " + slashes, 2, "plinkard-report: The following argument was not expected: --frob"},
        {"/nonexistent-plinkard", 2, "plinkard-report: no such folder: /nonexistent-plinkard"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunReport(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
        // Both streams are searched together, so the case for help and those for errors can share
        // one check.
        EXPECT_NE((outcome.out + outcome.err).find(c.says), std::string::npos) << outcome.out << outcome.err;
    }
}

// What is no saved survey is refused at once, naming the file: a folder,
// devices, a pipe, a file too large, a damaged document naming its field;
// nothing is written.
TEST(Win32Report, WhatIsNoSavedSurveyIsRefusedAtOnce) {
    WineTree tree;
    tree.File(L"a.txt", 10);
    WineTree out;
    const std::string good = out.rootA + "\\good.json";
    ASSERT_EQ(RunReport("--quiet --save \"" + good + "\" \"" + tree.rootA + "\"").exitCode, 0u);
    std::string text = ReadText(good);
    const std::string cut = out.rootA + "\\cut.json";
    // Ends the document just before its "texts" key, which leaves the object around it open.
    WriteText(cut, text.substr(0, text.find("\"texts\"")));
    const std::string wrong = out.rootA + "\\wrong.json";
    // Nine is the length of the key with its quotes, colon and blank, so the position is that of
    // the number. Replacing no characters inserts the sign: 10 becomes -10.
    text.replace(text.find("\"bytes\": ") + 9, 0, "-");
    WriteText(wrong, text);
    out.Folder(L"folder.json");
    // One byte over the limit. The fixture just sets the length of a file this size, so no 2 GB
    // are written.
    out.File(L"huge.json", kLargestSavedFile + 1);
    ASSERT_TRUE(win32test::MakeOnLinux(out.root, {{"pipe.json", win32test::kPipe}}));
    const std::string snapshot = out.rootA + "\\snapshot.json";
    // Each run below also asks to save here, so this text surviving shows that the refusal came
    // before any writing.
    WriteText(snapshot, "saved before");
    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {out.rootA + "\\folder.json", ": a folder, not a saved survey"},
        {"NUL", ": not a file but a device, pipe or socket, so no saved survey"},
        {"Z:\\dev\\zero", ": cannot be read: "}, // a device of Linux, likewise
        {out.rootA + "\\huge.json", ": larger than 2 GB, which no saved survey is"},
        {cut, ": not a saved survey this program reads: /totals: the document ends here: it was cut short"},
        {wrong, ": not a saved survey this program reads: /totals/bytes: must be a whole number from 0 to "
                "18446744073709551615, not -"},
        // Wine opens a pipe of Linux as no file at all.
        {out.rootA + "\\pipe.json", ": cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DWORD started = GetTickCount();
        const Outcome outcome = RunReport("--compare \"" + c.path + "\" --save \"" + snapshot + "\" \"" + tree.rootA +
                                          "\"");
        // Unsigned subtraction gives the right time even if the tick count wraps to zero in
        // between.
        EXPECT_LT(GetTickCount() - started, 20000u) << "at once, not after reading what never ends";
        EXPECT_EQ(outcome.exitCode, 2u);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
        // Searching from position 0 alone means the message must open the error text, with the
        // file named as it was given.
        EXPECT_EQ(outcome.err.rfind("plinkard-report: " + c.path + c.says, 0), 0u) << outcome.err;
        EXPECT_EQ(ReadText(snapshot), "saved before");
    }
}

// The report command: its pure formatting, and the built program run on
// real trees.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/survey.h"
#include "fake_platform.h"
#include "run_python.h"
#include "run_report.h"
#include "temp_tree.h"
#include "report/report_options.h"
#include "report/report_output.h"
#include "results/age_view.h"
#include "results/column_titles.h"
#include "results/export_text.h"
#include "results/fill_results.h"
#include "results/result_rows.h"
#include "results/shown_list.h"
#include "results/survey_document.h"
#include "results/tally_display.h"
#include "results/view_mode.h"
#include "tests/names_tree.h"

namespace fs = std::filesystem;

namespace {

// Builds a row from shown texts and raw numbers given separately, so the two can disagree on
// purpose. Columns without a text stay empty. The average is a whole-number division, 700 / 7 =
// 100, and the share of disk is a quarter of the share given.
ResultRow Row(std::vector<std::string> texts, uint32_t files = 0, uint64_t bytes = 0, double share = 0.0,
              uint64_t onDisk = 0) {
    ResultRow row;
    for (size_t c = 0; c < static_cast<size_t>(COLUMN_COUNT) && c < texts.size(); ++c) row.texts[c] = texts[c];
    row.files = files;
    row.bytes = bytes;
    // A row without files has an average of 0, which avoids dividing by zero.
    row.average = files != 0 ? bytes / files : 0;
    row.shareOfTotal = share;
    row.shareOfDisk = share / 4;
    row.bytesOnDisk = onDisk;
    return row;
}

// A document of one view, the folder view, as the report prints it.
struct SampleReport : SurveyDocument {
    // Fills the document by hand, with no survey behind it, so that the formatting tests depend on
    // these values alone.
    SampleReport() {
        root = "/data";
        views.resize(1);
        views[0].mode = VIEW_BYFOLDER;
        SetViewHeaders(views[0]);
        // The text says "100 %" while the number says 0.5, so the output shows whether a format
        // took the texts, as the table does, or the numbers, as tsv and csv do.
        rows().push_back(
            Row({"/data", "1,024", "2,048 Kb", "2 Kb", "100 %", "  1 %", "4,096 Kb"}, 1024, 2097152, 0.5, 4194304));
        rows().push_back(
            Row({"/data/caf\xc3\xa9", "7", "1 Kb", "1 Kb", "  0 %", "  0 %", "28 Kb"}, 7, 700, 0.25, 28672));
        totalTexts[0] = "2 directories";
        totalTexts[1] = "1,031 files";
        totalTexts[2] = "2,049 Kb";
        totalTexts[3] = "4,124 Kb on disk";
        totalTexts[4] = "0 m, 3 s";
        complete = true;
    }
    // Refers to the first view's rows, so a test can add rows or cut them before formatting.
    std::vector<ResultRow>& rows() { return views[0].rows; }
};

using TempTree = temp::Tree;

// A small tree with names that need quoting in csv.
void Populate(const TempTree& tree) {
    // By default the survey finds six folders and seven files of 73362 bytes here: the root, docs,
    // the folder with the comma, src, src/lib and empty. Several tests below depend on these
    // counts.
    tree.Folder("docs/old, older");
    tree.Folder("src/lib");
    tree.Folder("empty");
    tree.Folder(".cache");
    tree.File("readme.txt", 1500);
    tree.File("Makefile", 300);
    tree.File("docs/a.txt", 1024);
    tree.File("docs/old, older/b \"quoted\".html", 5000);
    tree.File("src/main.c", 65537);
    tree.File("src/lib/util.c", 1);
    tree.File("src/lib/util.h", 0);
    // The one file a default survey leaves out. With dot folders included, the survey gains one
    // file and 999 bytes.
    tree.File(".cache/skipped.bin", 999);
}

// What the window would show: the same survey in this process, its rows'
// texts from the display operations, and the status bar's five totals.
struct Shown {
    // One entry for each row, holding the text of every column as displayed.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<std::string>> numbers; // each row's as files carry them

    // In the order of the status bar: folders, files, size, size on disk, time. ExpectTotals
    // insists on five.
    std::vector<std::string> totals;
    uint32_t files = 0;
    uint64_t bytes = 0;
};

// Runs the survey in the test's own process and fills the list for one view, then gathers both the
// shown texts and the raw numbers. The command's output is held against this, so the expected
// values need not be written out by hand.
Shown ShownInProcess(const std::string& root, int view) {
    ShownList results;
    fake::RecordingStatus status;
    TypeIcons icons(DefaultPlatform());
    Survey survey(&icons, nullptr, DefaultPlatform());
    // The order is fixed: the root is set, then the survey prepared, then run, and the rows are
    // filled from its result.
    survey.SetRoot(root.c_str());
    survey.Prepare();
    survey.Run();
    // The age view's rows are a part's, which lives while they are read.
    const std::unique_ptr<DrillDown> ages = view == VIEW_BYAGE ? AgesOf(survey) : nullptr;
    if (ages != nullptr) FillPart(*ages, &results, &status);
    else FillResults(survey, &results, &status, view);

    Shown shown;
    // The window opens its rows largest first, the report keeps the walk's
    // order: each of the window's rows as it shows it, in the walk's order.
    const std::vector<const TallyNode*> walked = ages != nullptr ? ages->Tallies() : TalliesOf(survey, view);
    EXPECT_EQ(walked.size(), results.Size());
    // Finds each walked node in the list by its address, since list and walk point at the same
    // nodes. Two rows with equal texts therefore cannot be mistaken for each other. The search is
    // linear, which is fine for small trees.
    for (const TallyNode* node : walked) {
        size_t row = 0;
        while (row < results.Size() && &results.Row(row) != node) ++row;
        // A node without a row is reported and skipped; going on would read past the end of the
        // list.
        if (row == results.Size()) {
            ADD_FAILURE() << "a row the window does not show: " << NameText(*node);
            continue;
        }
        std::vector<std::string> texts(COLUMN_COUNT);
        for (int column = 0; column < COLUMN_COUNT; ++column)
            texts[static_cast<size_t>(column)] = results.CellText(row, column);
        shown.rows.push_back(texts);
        // The seven values follow the columns of tsv and csv: name, files, bytes, average, share
        // of total, share of disk, bytes on disk. A change in that order has to be made here as
        // well.
        shown.numbers.push_back({texts[0], std::to_string(node->fileCount), std::to_string(node->totalBytes),
                                 std::to_string(node->average), FractionText(ShareOfTotal(*node)),
                                 FractionText(ShareOfDisk(*node)), std::to_string(node->bytesOnDisk)});
    }
    // Picks out the log lines that begin with "part" and a digit from 0 to 4; the text starts at
    // index 6, after the digit and one separator. A line with no text after that is skipped.
    for (const std::string& line : status.log) {
        if (line.size() > 6 && line.compare(0, 4, "part") == 0 && line[4] >= '0' && line[4] <= '4') {
            shown.totals.push_back(line.substr(6));
        }
    }
    shown.files = survey.fileCount;
    shown.bytes = survey.totalBytes;
    return shown;
}

// Writes a csv line independently of the program. A cell is quoted only for a comma or a quote,
// and quotes inside are doubled, so b "quoted" becomes b ""quoted"" within the outer quotes. Line
// breaks are not handled, and Populate's names have none.
std::string CsvLine(const std::vector<std::string>& texts) {
    std::string line;
    for (size_t c = 0; c < texts.size(); ++c) {
        if (c > 0) line += ',';
        if (texts[c].find_first_of(",\"") == std::string::npos) {
            line += texts[c];
            continue;
        }
        line += '"';
        for (char ch : texts[c]) line += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        line += '"';
    }
    return line;
}

// Joins with tabs and escapes nothing, so it suits only names without tabs, line breaks or
// backslashes.
std::string TsvLine(const std::vector<std::string>& texts) {
    std::string line;
    for (size_t c = 0; c < texts.size(); ++c) line += (c > 0 ? "\t" : "") + texts[c];
    return line;
}

// The first four totals are fixed by the tree; the time may differ by a
// second; the notes follow (Populate's tree has a dot folder).
void ExpectTotals(const std::string& line, const std::vector<std::string>& totals,
                  const std::string& notes = "   1 folder starting with '.' not surveyed") {
    // A failed ASSERT leaves this helper, not the calling test, which goes on.
    ASSERT_EQ(totals.size(), 5u);
    // Four texts with three blanks after each, compared exactly; only what follows them is matched
    // by pattern.
    const std::string fixed = totals[0] + "   " + totals[1] + "   " + totals[2] + "   " + totals[3] + "   ";
    EXPECT_EQ(line.substr(0, fixed.size()), fixed);
    // Accepts "0.4 s", "12 s" or "1 m 05 s" and then the notes, up to the end of the line. The
    // notes become part of the pattern, so a character such as a bracket in them would have to be
    // escaped.
    EXPECT_TRUE(std::regex_match(line.substr(fixed.size()),
                                 std::regex("([0-9]\\.[0-9] s|[0-9]+ s|[0-9]+ m [0-9]{2} s)" + notes)))
        << line;
}

} // namespace

// Checks that options may stand before or after FOLDER and take their value after a blank or an
// equals sign. What a case does not ask for must keep its default.
TEST(ReportArguments, AcceptedForms) {
    struct Case {
        std::vector<std::string> args;
        int view;
        ReportFormat format;
        std::string folder;
        bool quiet;
        // These defaults let a case leave out its last fields. A value of 0 threads stands for no
        // --threads given, since 0 itself is refused as an argument.
        uint32_t threads = 0;
        bool dotFolders = false;
        bool oneFileSystem = false;
    };
    // After "--" nothing is an option any more, which is how a folder named "--odd name" can be
    // surveyed. For threads, both ends of the accepted range are tried, 1 and 64.
    const Case cases[] = {
        {{"/x"}, 1, ReportFormat::Table, "/x", false},
        {{"--view", "folder", "/x"}, 2, ReportFormat::Table, "/x", false},
        {{"/x", "--view=root", "--format=csv"}, 3, ReportFormat::Csv, "/x", false},
        {{"--format", "tsv", "--view", "type", "-q", "/x"}, 1, ReportFormat::Tsv, "/x", true},
        {{"--quiet", "--format", "json", "--", "--odd name"}, 1, ReportFormat::Json, "--odd name", true},
        {{"--threads", "1", "/x"}, 1, ReportFormat::Table, "/x", false, 1},
        {{"/x", "--threads=64"}, 1, ReportFormat::Table, "/x", false, 64},
        {{"--dot-folders", "/x"}, 1, ReportFormat::Table, "/x", false, 0, true},
        {{"-x", "/x"}, 1, ReportFormat::Table, "/x", false, 0, false, true},
        {{"/x", "--one-file-system", "--dot-folders"}, 1, ReportFormat::Table, "/x", false, 0, true, true},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseReportArguments(c.args);
        ASSERT_TRUE(parsed.run) << c.args[0] << ": " << parsed.err;
        EXPECT_EQ(parsed.options.view, c.view) << c.args[0];
        EXPECT_EQ(parsed.options.format, c.format) << c.args[0];
        EXPECT_EQ(parsed.options.folder, c.folder) << c.args[0];
        EXPECT_EQ(parsed.options.quiet, c.quiet) << c.args[0];
        EXPECT_EQ(parsed.options.threads, c.threads) << c.args[0];
        EXPECT_EQ(parsed.options.dotFolders, c.dotFolders) << c.args[0];
        EXPECT_EQ(parsed.options.oneFileSystem, c.oneFileSystem) << c.args[0];
        // Joined, so that one check shows both texts empty: a successful parse prints nothing.
        EXPECT_EQ(parsed.out + parsed.err, "") << c.args[0];
    }
}

// run is false here although nothing went wrong; the exit code of 0 and the empty err tell these
// apart from a usage error.
TEST(ReportArguments, HelpAndVersionStopWithoutError) {
    const ParsedArguments help = ParseReportArguments({"--help"});
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // Generated from the options themselves: every one is listed, with its values.
    for (const char* text : {"--view", "--format", "--quiet", "--version", "FOLDER", "table", "json", "root", "Exit 0"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << " in\n" << help.out;
    // Help wins even when a folder is given, and the short form prints the same text.
    EXPECT_EQ(ParseReportArguments({"-h", "/x"}).out, help.out);

    const ParsedArguments version = ParseReportArguments({"--version"});
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "plinkard-report 1.0\n");
}

TEST(ReportArguments, RejectedFormsNameTheProblemOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // 0 and 65 lie just outside the accepted range of threads. An option at the end without its
    // value, a value outside the known set, a second folder and a value given to a flag are
    // refused as well.
    const Case cases[] = {
        {{}, "FOLDER"},
        {{"--view", "folder"}, "FOLDER"},
        {{"--bogus", "/x"}, "--bogus"},
        // An unknown option is named even where it leaves no FOLDER.
        {{"-z"}, "The following argument was not expected: -z"},
        {{"--view", "folder", "--frob"}, "--frob"},
        {{"/x", "--view"}, "--view"},
        {{"--view", "size", "/x"}, "size"},
        {{"--format=xml", "/x"}, "xml"},
        {{"/x", "/y"}, "/y"},
        {{"--quiet=maybe", "/x"}, "--quiet"},
        {{"--threads", "0", "/x"}, "--threads"},
        {{"--threads=65", "/x"}, "--threads"},
        {{"--threads", "two", "/x"}, "--threads"},
        {{"/x", "--threads"}, "--threads"},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseReportArguments(c.args);
        EXPECT_FALSE(parsed.run) << c.mentions;
        EXPECT_EQ(parsed.exitCode, 2) << c.mentions;
        EXPECT_EQ(parsed.out, "") << c.mentions;
        // Two lines exactly, the problem and the usage. A message that broke over two lines would
        // fail here.
        const std::vector<std::string> lines = Lines(parsed.err);
        ASSERT_EQ(lines.size(), 2u) << parsed.err;
        EXPECT_EQ(lines[0].rfind("plinkard-report: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
        // Lines strips the newline, so it is put back before comparing with the usage text, which
        // ends in one.
        EXPECT_EQ(lines[1] + "\n", ReportUsage());
    }
}

TEST(ReportOutput, SeparatedFormatsHoldOneLinePerRow) {
    SampleReport report;
    // This name holds a comma, quotes, a tab and a line break. The next holds a backslash before
    // an n, a carriage return and a byte that is not UTF-8.
    report.rows().push_back(
        Row({"/data/a,b \"c\"\td\ne", "1", "1 Kb", "1 Kb", "  0 %", "  0 %", "4 Kb"}, 1, 1000, 0, 4096));
    report.rows().push_back(Row({"/data/x\\ny\r\xe9", "2", "1 Kb", "1 Kb", "  0 %", "  0 %", "8 Kb"}, 2, 3, 0, 8192));
    struct Case {
        ReportFormat format;
        std::vector<std::string> lines;
    };
    // Numbers, not the texts shown: files, bytes, shares as fractions.
    const Case cases[] = {
        {ReportFormat::Tsv,
         {"Folder\tFiles\tBytes\tAverage bytes\tShare of total\tShare of disk\tBytes on disk",
          "/data\t1024\t2097152\t2048\t0.5\t0.125\t4194304", "/data/caf\xc3\xa9\t7\t700\t100\t0.25\t0.0625\t28672",
          "/data/a,b \"c\"\\td\\ne\t1\t1000\t1000\t0\t0\t4096", "/data/x\\\\ny\\r\\xe9\t2\t3\t1\t0\t0\t8192"}},
        {ReportFormat::Csv,
         {"Folder,Files,Bytes,Average bytes,Share of total,Share of disk,Bytes on disk",
          "/data,1024,2097152,2048,0.5,0.125,4194304", "/data/caf\xc3\xa9,7,700,100,0.25,0.0625,28672",
          "\"/data/a,b \"\"c\"\"\td", "e\",1,1000,1000,0,0,4096",
          "/data/x\\\\ny\\r\\xe9,2,3,1,0,0,8192"}}, // not UTF-8: written as in tsv
    };
    // In csv a quoted name keeps its line break, so splitting the output at newlines cuts that row
    // in two, which is why csv expects one entry more than tsv. In tsv a backslash is doubled, so
    // a backslash and n in a name cannot be read as an escaped line break.
    for (const Case& c : cases) {
        EXPECT_EQ(Lines(FormatReport(report, c.format)), c.lines);
    }
}

TEST(ReportOutput, TableAlignsColumnsAndEndsWithTheTotals) {
    // Each column is as wide as its widest text or heading, with two blanks between columns. Names
    // stand at the left and numbers at the right. The name with the accent takes 10 columns though
    // it has 11 bytes, and so sets the first column's width.
    const std::vector<std::string> expected = {
        "Folder      Files      Size  Average  % Total  % Disk   On Disk",
        "/data       1,024  2,048 Kb     2 Kb    100 %     1 %  4,096 Kb",
        "/data/caf\xc3\xa9      7      1 Kb     1 Kb      0 %     0 %     28 Kb",
        "",
        "2 directories   1,031 files   2,049 Kb   4,124 Kb on disk   0 m, 3 s",
    };
    EXPECT_EQ(Lines(FormatReport(SampleReport(), ReportFormat::Table)), expected);
}

TEST(ReportOutput, TableAlignsNamesByTheColumnsTheyTakeOnScreen) {
    SampleReport report;
    // Leaves only /data, so that the names added below decide the width of the first column.
    report.rows().resize(1);
    // Two columns for each Japanese character and the emoji, none for the
    // combining accent.
    report.rows().push_back(Row({"/data/\xe6\x97\xa5\xe6\x9c\xac", "7", "1 Kb", "1 Kb", "  0 %", "  0 %", "28 Kb"}));
    // Here the first accent is a character of its own after the e, while the last letter is one
    // accented character. The name takes 9 columns, against 10 for the Japanese one and 8 for the
    // emoji.
    report.rows().push_back(Row({"/data/e\xcc\x81t\xc3\xa9", "7", "1 Kb", "1 Kb", "  0 %", "  0 %", "28 Kb"}));
    report.rows().push_back(Row({"/data/\xf0\x9f\x98\x80", "7", "1 Kb", "1 Kb", "  0 %", "  0 %", "28 Kb"}));
    const std::vector<std::string> lines = Lines(FormatReport(report, ReportFormat::Table));
    const std::vector<std::string> expected = {
        "Folder      Files      Size  Average  % Total  % Disk   On Disk",
        "/data       1,024  2,048 Kb     2 Kb    100 %     1 %  4,096 Kb",
        "/data/\xe6\x97\xa5\xe6\x9c\xac      7      1 Kb     1 Kb      0 %     0 %     28 Kb",
        "/data/e\xcc\x81t\xc3\xa9       7      1 Kb     1 Kb      0 %     0 %     28 Kb",
        "/data/\xf0\x9f\x98\x80        7      1 Kb     1 Kb      0 %     0 %     28 Kb",
    };
    // Only the heading and the four rows are compared; the blank line and the totals after them
    // are left to the test above.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);

    // A name that is not UTF-8 is shown as tsv writes it: the table stays
    // UTF-8, and names that differ in a byte still differ.
    report.rows().resize(1);
    // Each stray byte takes four characters as an escape, so these names are 13 columns wide and
    // the column grows with them. The two differ only in the last digit.
    report.rows().push_back(Row({"/data/caf\xe9", "7", "1 Kb", "1 Kb", "  0 %", "  0 %", "28 Kb"}));
    report.rows().push_back(Row({"/data/caf\xe8", "7", "1 Kb", "1 Kb", "  0 %", "  0 %", "28 Kb"}));
    const std::vector<std::string> escaped = Lines(FormatReport(report, ReportFormat::Table));
    EXPECT_EQ(escaped[2], "/data/caf\\xe9      7      1 Kb     1 Kb      0 %     0 %     28 Kb");
    EXPECT_EQ(escaped[3], "/data/caf\\xe8      7      1 Kb     1 Kb      0 %     0 %     28 Kb");
}

TEST(ReportOutput, JsonIsTheWholeDocument) {
    SampleReport report;
    // The copy needs a mode of its own, as the views are stored under their names and two folder
    // views would share one key.
    report.views.push_back(report.views[0]);
    report.views[1].mode = VIEW_BYROOTFOLDER;
    const nlohmann::json json = nlohmann::json::parse(FormatReport(report, ReportFormat::Json));
    EXPECT_EQ(json["root"]["normalised"], "/data");
    ASSERT_EQ(json["views"].size(), 2u) << "every view of the document, the first not alone";
    EXPECT_EQ(json["views"]["folder"].size(), 2u);
    // The name appears as plain UTF-8 text once the JSON is read, with its accent intact.
    EXPECT_EQ(json["views"]["root"][1]["name"], "/data/caf\xc3\xa9");
}

TEST(ReportOutput, HeadersViewsAndProgress) {
    struct Case {
        ColumnTitle title;
        const char* text;
    };
    // The first seven stand in the order of the columns, because the loop further down uses the
    // column number as an index into this list. Folder comes last, as it is not an initial title.
    const Case headers[] = {
        {ColumnTitle::Type, "Type"},       {ColumnTitle::Files, "Files"},          {ColumnTitle::Size, "Size"},
        {ColumnTitle::Average, "Average"}, {ColumnTitle::ShareOfTotal, "% Total"}, {ColumnTitle::ShareOfDisk, "% Disk"},
        {ColumnTitle::OnDisk, "On Disk"},  {ColumnTitle::Folder, "Folder"}};
    for (const Case& c : headers) EXPECT_STREQ(ColumnTitleText(c.title), c.text) << c.text;
    for (int column = 0; column < COLUMN_COUNT; ++column)
        EXPECT_STREQ(ColumnTitleText(InitialColumnTitle(column)), headers[column].text) << "column " << column;
    EXPECT_STREQ(ViewName(VIEW_BYTYPE), "type");
    EXPECT_STREQ(ViewName(VIEW_BYFOLDER), "folder");
    EXPECT_STREQ(ViewName(VIEW_BYROOTFOLDER), "root");
    // A number that is no view gives an empty text and not a null pointer.
    EXPECT_STREQ(ViewName(0), "");
    SurveyStanding standing;
    EXPECT_EQ(ProgressLine("0 directories searched", standing), "0 directories searched, 0 files, 0 Kb")
        << "before the root is listed";
    // Once the number of known folders is set, the line gains "of 5,001". Sizes are rounded up to
    // whole Kb, so 1025 bytes read as 2 Kb.
    standing.foldersKnown = 5001;
    standing.files = 1234567;
    standing.bytes = 1025;
    EXPECT_EQ(ProgressLine("120 directories searched", standing),
              "120 directories searched of 5,001, 1,234,567 files, 2 Kb");
}

TEST(ReportCommand, SeparatedOutputIsWhatTheWindowShows) {
    TempTree tree;
    Populate(tree);
    struct Case {
        const char* view;
        int mode;
        const char* format;
        // Each case carries the function that writes its expected lines, so one loop serves both
        // formats.
        std::string (*line)(const std::vector<std::string>&);
    };
    const Case cases[] = {
        {"type", VIEW_BYTYPE, "tsv", TsvLine},       {"folder", VIEW_BYFOLDER, "tsv", TsvLine},
        {"root", VIEW_BYROOTFOLDER, "tsv", TsvLine}, {"type", VIEW_BYTYPE, "csv", CsvLine},
        {"folder", VIEW_BYFOLDER, "csv", CsvLine},   {"root", VIEW_BYROOTFOLDER, "csv", CsvLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.format);
        // The tree is surveyed twice, here and by the program, and must not change between the
        // two.
        const Shown shown = ShownInProcess(tree.root, c.mode);
        const Outcome outcome = RunReport({"--view", c.view, "--format", c.format, tree.root});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;

        std::vector<std::string> expected;
        // The first heading depends on the view, and the sizes are named as bytes because these
        // formats carry raw numbers.
        expected.push_back(c.line({c.mode == VIEW_BYTYPE ? "Type" : "Folder", "Files", "Bytes", "Average bytes",
                                   "Share of total", "Share of disk", "Bytes on disk"}));
        for (const std::vector<std::string>& row : shown.numbers) expected.push_back(c.line(row));
        EXPECT_EQ(Lines(outcome.out), expected);
        // For tsv and csv the totals go to standard error, so that standard output holds nothing
        // but the rows. That line must be the only one there.
        const std::vector<std::string> errLines = Lines(outcome.err);
        ASSERT_EQ(errLines.size(), 1u) << outcome.err;
        ExpectTotals(errLines[0], shown.totals);
    }
}

TEST(ReportCommand, NamesInEveryScriptAreExactInEveryFormat) {
    TempTree tree;
    // A size equal to kFolder marks an entry as a folder; any other value is the size of a file to
    // create.
    for (const names::Entry& entry : names::Tree()) {
        if (entry.size == names::kFolder) tree.Folder(entry.path);
        else tree.File(entry.path, static_cast<uint64_t>(entry.size));
    }
    // The Windows build's test checks its report against the same rows.
    for (const bool byRootFolder : {false, true}) {
        const Outcome tsv = RunReport({"--format", "tsv", "--view", byRootFolder ? "root" : "folder", tree.root});
        EXPECT_EQ(tsv.exitCode, 0) << tsv.err;
        // The same flag picks the view for the program and the rule for the expected rows, so the
        // two cannot drift apart.
        EXPECT_EQ(names::TsvRows(tsv.out), names::ExpectedRows(tree.root, '/', byRootFolder));
    }
    const Outcome json = RunReport({"--format", "json", "--view", "folder", tree.root});
    const Outcome csv = RunReport({"--format", "csv", "--view", "folder", tree.root});
    const Outcome table = RunReport({"--view", "folder", tree.root});
    for (const auto& [relative, tally] : names::Tallies(false)) {
        const std::string path = names::Join(tree.root, relative, '/');
        // With quotes on both sides the whole name must match, and a name written with escapes for
        // its letters would not be found.
        EXPECT_NE(json.out.find("\"" + path + "\""), std::string::npos) << path;
        const std::string csvName = path.find(',') == std::string::npos ? path : "\"" + path + "\"";
        // The newline before and the comma after tie the match to a whole first cell, so a longer
        // name that contains this one does not count.
        EXPECT_NE(csv.out.find("\n" + csvName + ","), std::string::npos) << path;
        EXPECT_NE(table.out.find("\n" + path + " "), std::string::npos) << path;
    }
}

// Counts the files with the standard library and not with the survey's own code, so a mistake in
// the walk cannot hide on both sides of the comparison.
TEST(ReportCommand, TypeRowsAddUpToAnIndependentCount) {
    TempTree tree;
    Populate(tree);
    uint32_t files = 0;
    for (auto it = fs::recursive_directory_iterator(tree.root); it != fs::recursive_directory_iterator(); ++it) {
        // Keeps the iterator out of dot folders, as the survey stays out of them by default.
        // Without this the count would be 8 and not 7.
        if (it->is_directory() && it->path().filename().string()[0] == '.') {
            it.disable_recursion_pending();
        } else if (!it->is_directory()) {
            files += 1;
        }
    }
    const Outcome outcome = RunReport({"--format", "tsv", tree.root});
    ASSERT_EQ(outcome.exitCode, 0);
    uint32_t summed = 0;
    const std::vector<std::string> lines = Lines(outcome.out);
    // Starts after the heading and cuts out the second field, the file count.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string count = lines[i].substr(lines[i].find('\t') + 1);
        count = count.substr(0, count.find('\t'));
        count.erase(std::remove(count.begin(), count.end(), ','), count.end());
        summed += static_cast<uint32_t>(std::stoul(count));
    }
    EXPECT_EQ(summed, files);
    EXPECT_EQ(files, 7u) << "the dot folder's file is not counted";
}

TEST(ReportCommand, TableAndJsonEndWithTheTotals) {
    TempTree tree;
    Populate(tree);
    const Shown shown = ShownInProcess(tree.root, VIEW_BYFOLDER);

    const Outcome table = RunReport({"--view", "folder", tree.root});
    EXPECT_EQ(table.exitCode, 0);
    // A table carries its totals on standard output, so standard error stays empty. In tsv and csv
    // it is the other way round.
    EXPECT_EQ(table.err, "");
    const std::vector<std::string> lines = Lines(table.out);
    // The heading, the rows, a blank line and the totals.
    ASSERT_EQ(lines.size(), 1 + shown.rows.size() + 2);
    EXPECT_EQ(lines[0].compare(0, 6, "Folder"), 0) << lines[0];
    EXPECT_EQ(lines[lines.size() - 2], "");
    ExpectTotals(lines.back(), shown.totals);

    const Outcome json = RunReport({"--view", "folder", "--format", "json", tree.root});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.err, "");
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["complete"], true);
    EXPECT_EQ(document["totals"]["files"], shown.files);
    EXPECT_EQ(document["totals"]["bytes"], shown.bytes);
    ASSERT_EQ(document["views"].size(), 1u) << "the view asked for alone";
    ASSERT_EQ(document["views"]["folder"].size(), shown.rows.size());
    // JSON holds the shown texts next to the raw numbers, and here the texts must equal the
    // window's.
    for (size_t r = 0; r < shown.rows.size(); ++r)
        EXPECT_EQ(document["views"]["folder"][r]["texts"].get<std::vector<std::string>>(), shown.rows[r]);
}

// Every field of the all-views document, against a fixture whose numbers are
// known, with one folder that cannot be read: the bottom of a chain whose path
// passes the platform's limit (a permission would not stop root).
// The table reads sizes as people do; --units kb brings back the kilobytes.
TEST(ReportCommand, UnitsOfTheTable) {
    TempTree tree;
    tree.File("big.bin", 470016); // 459 KB exactly
    tree.File("small.bin", 1);
    struct Case {
        std::vector<std::string> units;
        std::string size, total;
    };
    // The folder holds 470017 bytes, one more than 459 KB. Without --units the result is the same
    // as with auto, and the spelling differs between the two units: KB in auto, Kb in kb.
    const Case cases[] = {
        {{}, "459 KB", "459 KB"},
        {{"--units", "auto"}, "459 KB", "459 KB"},
        {{"--units", "kb"}, "460 Kb", "460 Kb"}, // a byte more than 459 Kb, rounded up
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.units;
        args.insert(args.end(), {"--view", "folder", tree.root});
        const Outcome table = RunReport(args);
        ASSERT_EQ(table.exitCode, 0) << table.err;
        const std::vector<std::string> lines = Lines(table.out);
        // The heading, the one folder, a blank line and the totals; the indexes below depend on
        // this.
        ASSERT_EQ(lines.size(), 4u) << table.out;
        // The two blanks on each side make sure that the whole cell is compared, not the end of a
        // longer number.
        EXPECT_NE(lines[1].find("  " + c.size + "  "), std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find("100 %"), std::string::npos) << lines[1];
        EXPECT_NE(lines[3].find("2 files   " + c.total + "   "), std::string::npos) << lines[3];
    }
    const Outcome bad = RunReport({"--units", "mb", tree.root});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("mb"), std::string::npos) << bad.err;
}

// Runs the program once on a tree that cannot be read whole and checks the document field by
// field, then checks each view against a survey made in this process.
TEST(ReportCommand, AllViewsDocumentHoldsEverythingAComparisonNeeds) {
    TempTree tree;
    tree.Folder("sub/deeper");
    tree.File("a.txt", 1000);
    tree.File("sub/b.txt", 3000);
    tree.File("sub/deeper/c.html", 6000);
    // Every level adds 251 characters with its slash. With a PATH_MAX of 4096 that makes 16 + 2 =
    // 18 levels and 4518 characters, past the limit whatever the length of the root's own path.
    ASSERT_TRUE(tree.Chain(std::string(250, 'd'), PATH_MAX / 251 + 2));
    const size_t folders = ShownInProcess(tree.root, VIEW_BYFOLDER).rows.size();
    // Taken before and after the run, so that the start and end times in the document must lie
    // between them.
    const int64_t before = static_cast<int64_t>(time(nullptr));
    // The slash at the end makes the folder as given differ from the normalised one, so that the
    // two fields can be told apart.
    const Outcome outcome = RunReport({"--view", "all", "--format", "json", tree.root + "/"});
    const int64_t after = static_cast<int64_t>(time(nullptr));
    EXPECT_EQ(outcome.exitCode, 1) << "a folder could not be read";
    // The folder is named on stderr as it is met, before the rest.
    const std::vector<std::string> err = Lines(outcome.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0].rfind("plinkard-report: " + tree.Path("ddd"), 0), 0u) << err[0];
    // The suffix with its colon and blank has 15 characters.
    EXPECT_EQ(err[0].substr(err[0].size() - 15), ": path too long") << err[0];

    // The ordered type keeps the keys as they stand in the text. The plain one would sort them,
    // and the order checked next would be lost.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(outcome.out);
    std::vector<std::string> keys;
    for (const auto& item : doc.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"program", "version", "format", "started", "finished", "root", "complete",
                                              "cancelled", "errors", "capacity", "free", "choices", "leftOut", "totals",
                                              "views"}));
    EXPECT_EQ(doc["program"], "Plinkard");
    EXPECT_EQ(doc["version"], "1.0");
    EXPECT_EQ(doc["format"], 3);
    EXPECT_EQ(doc["choices"].dump(), R"({"dotFolders":false,"oneFileSystem":false})");
    EXPECT_EQ(doc["leftOut"].dump(), R"({"dotFolders":0,"otherFileSystems":0})");
    int64_t started = 0, finished = 0;
    ASSERT_TRUE(ParseIsoUtc(doc["started"], &started)) << doc["started"];
    ASSERT_TRUE(ParseIsoUtc(doc["finished"], &finished)) << doc["finished"];
    EXPECT_LE(before, started);
    EXPECT_LE(started, finished);
    EXPECT_LE(finished, after);
    EXPECT_EQ(doc["root"]["given"], tree.root + "/");
    EXPECT_EQ(doc["root"]["normalised"], tree.root);
    EXPECT_EQ(doc["complete"], false);
    EXPECT_EQ(doc["cancelled"], false);
    ASSERT_EQ(doc["errors"].size(), 1u) << doc["errors"];
    EXPECT_EQ(doc["errors"][0]["reason"], "path too long");
    // Cuts the 17 characters of the program's prefix and the 15 of the reason off the line, which
    // leaves the folder's name.
    EXPECT_EQ(doc["errors"][0]["folder"], err[0].substr(17, err[0].size() - 17 - 15)) << "the folder stderr names";
    // The name must be kept at full length, even though it is about as long as a path may be.
    EXPECT_GT(doc["errors"][0]["folder"].get<std::string>().size(), static_cast<size_t>(PATH_MAX) - 2);
    struct statvfs fs;
    ASSERT_EQ(statvfs(tree.root.c_str(), &fs), 0);
    // The capacity is the number of blocks times the fragment size, the unit in which statvfs
    // counts blocks.
    EXPECT_EQ(doc["capacity"], static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize);
    // Other programs may write to the disk meanwhile, so the free space is checked for its type
    // and upper bound, not for a value.
    EXPECT_TRUE(doc["free"].is_number_unsigned());
    EXPECT_LE(doc["free"].get<uint64_t>(), doc["capacity"].get<uint64_t>());
    EXPECT_EQ(doc["totals"]["folders"], folders);
    EXPECT_EQ(doc["totals"]["files"], 3);
    EXPECT_EQ(doc["totals"]["bytes"], 10000);
    EXPECT_EQ(doc["totals"]["texts"][1], "3 files");
    // 10000 / 1024 is 9.765..., shown as 9.76: the third decimal is cut off, not rounded.
    EXPECT_EQ(doc["totals"]["texts"][2], "9.76 KB");

    ASSERT_EQ(doc["views"].size(), 5u) << "type, folder, root, age and files";
    // Each view's rows add up to the totals, and hold the window's texts.
    for (const auto& [name, mode] : std::vector<std::pair<std::string, int>>{
             {"type", VIEW_BYTYPE}, {"folder", VIEW_BYFOLDER}, {"root", VIEW_BYROOTFOLDER}, {"age", VIEW_BYAGE}}) {
        SCOPED_TRACE(name);
        // The in-process survey runs again for each view, over the same tree.
        const Shown shown = ShownInProcess(tree.root, mode);
        const nlohmann::ordered_json& rows = doc["views"][name];
        ASSERT_EQ(rows.size(), shown.rows.size());
        uint64_t files = 0, bytes = 0;
        double shares = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r]["texts"].get<std::vector<std::string>>(), shown.rows[r]);
            EXPECT_EQ(rows[r]["name"], shown.rows[r][0]);
            files += rows[r]["files"].get<uint64_t>();
            bytes += rows[r]["bytes"].get<uint64_t>();
            shares += rows[r]["shareOfTotal"].get<double>();
            EXPECT_DOUBLE_EQ(rows[r]["shareOfTotal"].get<double>(), rows[r]["bytes"].get<double>() / 10000.0);
            // A folder that holds no files has an average of 0; the condition also keeps the test
            // from dividing by zero.
            EXPECT_EQ(rows[r]["average"],
                      rows[r]["files"] == 0 ? 0 : rows[r]["bytes"].get<uint64_t>() / rows[r]["files"].get<uint64_t>());
        }
        EXPECT_EQ(files, 3u);
        EXPECT_EQ(bytes, 10000u);
        // The shares are fractions added in floating point, so their sum may miss 1 by a rounding
        // error.
        EXPECT_NEAR(shares, 1.0, 1e-12);
    }
    // The root folder "sub" holds everything below it.
    const nlohmann::ordered_json& roots = doc["views"]["root"];
    const auto sub = std::find_if(roots.begin(), roots.end(),
                                  [&](const auto& row) { return row["name"] == tree.Path("sub"); });
    // Asserted before the iterator is used, because end() must not be dereferenced. The sums below
    // are 3000 + 6000 bytes from two files.
    ASSERT_NE(sub, roots.end());
    EXPECT_EQ((*sub)["bytes"], 9000);
    EXPECT_EQ((*sub)["files"], 2);
}

TEST(ReportCommand, UsageErrorsExitWithTwo) {
    TempTree tree;
    tree.File("plain.txt", 3);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Wrong arguments and folders that cannot be surveyed end the same way, with exit code 2.
    // Three blanks count as no folder at all, and the long name is one character over PATH_MAX
    // because of its leading slash.
    const Case cases[] = {
        {{}, "FOLDER is required"},
        {{"--frob", tree.root}, "The following argument was not expected: --frob"},
        {{"--view", "size", tree.root}, "--view: size not in {type,folder,root,age,files,all,cross,age-cross}"},
        {{"--view", "all", tree.root}, "--view all needs --format json"},
        {{tree.Path("plain.txt")}, "not a folder: " + tree.Path("plain.txt")},
        {{tree.Path("absent")}, "no such folder: " + tree.Path("absent")},
        {{"   "}, "no folder named"},
        {{"/" + std::string(PATH_MAX, 'x')},
         "path too long to survey (" + std::to_string(PATH_MAX + 1) + " characters, at most " +
             std::to_string(PATH_MAX - 2) + "): /xxx"},
        // Natively a backslash is part of a name, not a separator.
        {{tree.root + "\\"}, "no such folder: " + tree.root + "\\"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunReport(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        // Nothing may reach standard output, where another program could take it for a report.
        EXPECT_EQ(outcome.out, "") << c.message;
        EXPECT_NE(outcome.err.find("plinkard-report: " + c.message), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("usage: plinkard-report"), std::string::npos) << outcome.err;
    }
}

TEST(ReportCommand, EverySpellingOfTheFolderGivesTheSameReport) {
    TempTree tree;
    Populate(tree);
    // Slashes and blanks at the end, a doubled slash at the front, and one before the last part,
    // so that /tmp/x becomes /tmp//x.
    const std::string spellings[] = {
        tree.root + "/", tree.root + "//",
        tree.root + " ", tree.root + "/ ",
        "/" + tree.root, tree.root.substr(0, tree.root.rfind('/')) + "//" + tree.root.substr(tree.root.rfind('/') + 1)};
    for (const char* view : {"type", "folder"}) {
        const Outcome expected = RunReport({"--view", view, "--format", "tsv", tree.root});
        ASSERT_EQ(expected.exitCode, 0);
        for (const std::string& spelling : spellings) {
            const Outcome outcome = RunReport({"--view", view, "--format", "tsv", spelling});
            EXPECT_EQ(outcome.exitCode, 0) << "[" << spelling << "] " << outcome.err;
            // The whole output can be compared as it is, since in tsv the time taken appears only
            // on standard error.
            EXPECT_EQ(outcome.out, expected.out) << "[" << spelling << "]";
            EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
        }
    }
}

// Names that need every escape, and two that would print alike without the
// backslash's own: the tsv and the json output, read by python's own readers,
// give back every name's exact bytes.
TEST(ReportCommand, AwkwardNamesReadBackExactly) {
    TempTree tree;
    // A line break and a backslash followed by n are both here, as are a UTF-8 accent and a lone
    // byte that is not UTF-8. A writer that escaped one of a pair but not the other would merge
    // them.
    const std::vector<std::string> names = {
        "tab\there",     "line\nfeed",  "line\\nfeed", "return\rhere", "back\\slash",
        "quote\"comma,", "caf\xc3\xa9", "caf\xe9",     "\xff\xfe",     "plain",
    };
    // The surveyed folder has a row too, so it belongs to the expected names.
    std::set<std::string> expected{tree.root};
    for (const std::string& name : names) {
        tree.Folder(name);
        tree.File(name + "/f.txt", 1);
        expected.insert(tree.root + "/" + name);
    }
    // Both files end up inside the surveyed tree, and the tsv file is there when the json run
    // starts. That does no harm, as only folder names are compared.
    const std::string tsvPath = tree.Path("..report.tsv"), jsonPath = tree.Path("..report.json");
    for (const std::string& format : {std::string("tsv"), std::string("json")}) {
        const Outcome outcome = RunReport({"--view", "folder", "--format", format, tree.root});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::ofstream(format == "tsv" ? tsvPath : jsonPath, std::ios::binary) << outcome.out;
    }
    // Each name comes back as hexadecimal bytes, one a line.
    const std::string reader = R"PY(
import csv, json, sys
)PY" + std::string(PYTHON_TSV_UNESCAPE) +
                               R"PY(
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    rows = list(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
for row in rows[1:]:
    print('tsv', unescape(row[0]).hex())
with open(sys.argv[2], 'rb') as f:
    report = json.loads(f.read().decode('utf-8'))
for row in report['views']['folder']:
    name = bytes.fromhex(row['nameBytes']) if 'nameBytes' in row else row['name'].encode('utf-8')
    print('json', name.hex())
)PY";
    const std::string script = tree.Path("..reader.py");
    std::ofstream(script) << reader;
    // The shell needs the quotes around the paths, and 2>&1 brings Python's own errors into the
    // text shown when a check fails.
    FILE* pipe = popen(("python3 '" + script + "' '" + tsvPath + "' '" + jsonPath + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[4096];
    // Reads to the end before pclose, so that the script is not cut off while it still has output
    // to write.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << printed;
    // A multiset for each format, so that a name printed twice shows up as a difference.
    std::map<std::string, std::multiset<std::string>> read;
    for (const std::string& line : Lines(printed)) {
        const size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << printed;
        std::string bytes;
        // Two hexadecimal digits make one byte. Passing names in this form keeps their line breaks
        // and invalid bytes from upsetting the line-by-line reading.
        for (size_t i = blank + 1; i + 1 < line.size(); i += 2)
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        read[line.substr(0, blank)].insert(bytes);
    }
    const std::multiset<std::string> names_(expected.begin(), expected.end());
    EXPECT_EQ(read["tsv"], names_);
    EXPECT_EQ(read["json"], names_);
}

TEST(ReportCommand, SaysHowManyNamesOfHardLinkedFilesWereNotCountedAgain) {
    TempTree tree;
    tree.File("a.bin", 4096);
    tree.Folder("b");
    // With this and the next link the file has three names. It is counted once, with its 4096
    // bytes, and the other two names are the ones reported.
    fs::create_hard_link(tree.Path("a.bin"), tree.Path("b/a.bin"));
    fs::create_hard_link(tree.Path("a.bin"), tree.Path("b/c.bin"));
    const Outcome tsv = RunReport({"--format", "tsv", tree.root});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const std::vector<std::string> err = Lines(tsv.err);
    ASSERT_EQ(err.size(), 1u) << tsv.err;
    EXPECT_NE(err[0].find("1 file   4.00 KB   "), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("   2 more names of hard-linked files not counted again"), std::string::npos) << err[0];
    const Outcome json = RunReport({"--format", "json", tree.root});
    ASSERT_EQ(json.exitCode, 0);
    const nlohmann::json totals = nlohmann::json::parse(json.out).at("totals");
    EXPECT_EQ(totals.at("files"), 1);
    EXPECT_EQ(totals.at("bytes"), 4096);
    EXPECT_EQ(totals.at("repeatedLinks"), 2);

    // A file with a single name must not add to the count. With one of the links removed, one
    // extra name is left, and the note turns to the singular.
    tree.File("single.txt", 1);
    fs::remove(tree.Path("b/c.bin"));
    EXPECT_NE(Lines(RunReport({"--format", "tsv", tree.root}).err)[0].find("1 more name of"), std::string::npos);
}

TEST(ReportCommand, IncompleteSurveyStillPrintsWhatItGathered) {
    TempTree tree;
    tree.File("top.txt", 10);
    // A chain whose bottom lies beyond PATH_MAX: those folders cannot be reached.
    ASSERT_TRUE(tree.Chain(std::string(250, 'd'), PATH_MAX / 251 + 2));
    const Shown shown = ShownInProcess(tree.root, VIEW_BYFOLDER);
    // The levels within the limit must have rows, or the comparison at the end would prove little.
    ASSERT_GT(shown.rows.size(), 1u);

    const Outcome outcome = RunReport({"--view", "folder", "--format", "tsv", tree.root});
    EXPECT_EQ(outcome.exitCode, 1);
    const std::vector<std::string> errLines = Lines(outcome.err);
    // The unread folder, the totals and the closing message, in this order.
    ASSERT_EQ(errLines.size(), 3u) << outcome.err;
    // The folder whose entry would pass the limit, named as it is met.
    EXPECT_EQ(errLines[0].rfind("plinkard-report: " + tree.root + "/ddd", 0), 0u) << errLines[0];
    EXPECT_EQ(errLines[0].substr(errLines[0].size() - 15), ": path too long") << errLines[0];
    // The tree has no dot folder, so no note may follow the time.
    ExpectTotals(errLines[1], shown.totals, "");
    EXPECT_EQ(errLines[2], "Search cancelled or failed to complete");
    EXPECT_EQ(Lines(outcome.out).size(), 1 + shown.rows.size());
}

// An entry the kernel will not measure leaves its folder not read whole: the
// report names the folder with the reason, prints what it could read and
// ends with 1; a name gone since it was listed is simply not there.
TEST(ReportCommand, AnEntryThatCannotBeMeasuredMakesTheSurveyIncomplete) {
    if (!failing_stat::kAvailable) GTEST_SKIP() << "no call filter for this machine";
    TempTree tree;
    tree.File("top.txt", 10);
    tree.Folder("A");
    tree.File("A/a.txt", 20);
    tree.Folder("B/C");
    // B and B/C hold no files, so nothing in them fails to be measured and they are not named.
    const std::vector<std::string> unread{tree.root, tree.Path("A")}; // the folders holding files, as walked
    // EIO stands for an entry that is there but cannot be measured, ENOENT for one that has
    // vanished. Only the first makes the survey incomplete.
    for (int error : {EIO, ENOENT}) {
        SCOPED_TRACE(std::strerror(error));
        const bool fails = error != ENOENT;
        RunOptions options;
        options.entryStatError = error;
        const Outcome tsv = RunReport({"--view", "folder", "--format", "tsv", tree.root}, options);
        EXPECT_EQ(tsv.exitCode, fails ? 1 : 0);
        std::vector<std::string> err = Lines(tsv.err);
        // With EIO two folders are named, then come the totals and the closing message; with
        // ENOENT there is just the totals line. The index of the totals below follows from this.
        ASSERT_EQ(err.size(), fails ? 4u : 1u) << tsv.err;
        for (size_t i = 0; fails && i < unread.size(); ++i)
            EXPECT_EQ(err[i], "plinkard-report: " + unread[i] + ": an entry could not be read");
        EXPECT_EQ(err[fails ? 2 : 0].rfind("4 directories   0 files   0 bytes   ", 0), 0u) << err[fails ? 2 : 0];
        if (fails) {
            EXPECT_EQ(err[3], "Search cancelled or failed to complete");
        }
        EXPECT_EQ(Lines(tsv.out).size(), 1u + 4u) << "every folder is still walked and shown";

        const Outcome json = RunReport({"--view", "folder", "--format", "json", tree.root}, options);
        EXPECT_EQ(json.exitCode, fails ? 1 : 0);
        const nlohmann::json document = nlohmann::json::parse(json.out);
        EXPECT_EQ(document["complete"], !fails);
        EXPECT_EQ(document["cancelled"], false);
        // Made as an empty array on purpose: a default JSON value is null and would not equal the
        // document's empty list.
        nlohmann::json errors = nlohmann::json::array();
        for (size_t i = 0; fails && i < unread.size(); ++i)
            errors.push_back({{"folder", unread[i]}, {"reason", "an entry could not be read"}});
        EXPECT_EQ(document["errors"], errors);
    }
}

// Dot folders are left out and counted, or with --dot-folders surveyed; the
// saved document says which, and what was left out.
TEST(ReportCommand, DotFoldersAreCountedOrSurveyedOnRequest) {
    TempTree tree;
    Populate(tree);
    // A folder inside a dot folder. It is not met when dot folders are left out, so it does not
    // add to their count of 2.
    tree.Folder(".config/deeper");
    const Outcome plain = RunReport({"--view", "all", "--format", "json", tree.root});
    const Outcome dots = RunReport({"--view", "all", "--format", "json", "--dot-folders", tree.root});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(dots.exitCode, 0) << dots.err;
    const nlohmann::json without = nlohmann::json::parse(plain.out);
    const nlohmann::json with = nlohmann::json::parse(dots.out);
    EXPECT_EQ(without["choices"]["dotFolders"], false);
    EXPECT_EQ(without["leftOut"]["dotFolders"], 2) << ".cache and .config, not what they hold";
    EXPECT_EQ(with["choices"]["dotFolders"], true);
    EXPECT_EQ(with["leftOut"]["dotFolders"], 0);
    EXPECT_EQ(with["totals"]["files"].get<uint64_t>(), without["totals"]["files"].get<uint64_t>() + 1);
    EXPECT_EQ(with["totals"]["bytes"].get<uint64_t>(), without["totals"]["bytes"].get<uint64_t>() + 999);
    // The three are .cache, .config and .config/deeper; the one extra file of 999 bytes is in
    // .cache.
    EXPECT_EQ(with["totals"]["folders"].get<uint64_t>(), without["totals"]["folders"].get<uint64_t>() + 3);
    const std::string line = Lines(RunReport({"--format", "tsv", tree.root}).err).at(0);
    EXPECT_NE(line.find("   2 folders starting with '.' not surveyed"), std::string::npos) << line;
    EXPECT_EQ(Lines(RunReport({"--format", "tsv", "--dot-folders", tree.root}).err).at(0).find("'.'"),
              std::string::npos);
}

// Ctrl-C, SIGTERM and SIGHUP cancel the walk rather than end the process:
// what it found is printed, exit 1.
TEST(ReportCommand, StopSignalsCancelTheWalk) {
    TempTree tree;
    Populate(tree);
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(stop));
        RunOptions options;
        options.heldSignal = stop;
        const Outcome outcome = RunReport({"--format", "tsv", tree.root}, options);
        // A process ended by a signal has no exit code of its own, so this is checked apart from
        // the code.
        EXPECT_FALSE(outcome.signalled) << "the signal cancels the walk instead of ending the process";
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find("Search cancelled or failed to complete"), std::string::npos) << outcome.err;
        // The heading is written even when there is no row to follow it.
        EXPECT_EQ(Lines(outcome.out), std::vector<std::string>{"Type\tFiles\tBytes\tAverage bytes\tShare of "
                                                               "total\tShare of disk\tBytes on disk"})
            << "cancelled before the root was listed";
    }
}

// A stop signal in the middle of the walk: the folders walked until then are
// printed, and the survey is not saved, the file saved before left whole.
TEST(ReportCommand, AStopSignalDuringTheWalkKeepsWhatWasFound) {
    if (!failing_stat::kAvailable) GTEST_SKIP() << "no call filter for this machine";
    // Each folder's one file cannot be measured, so each folder is named on
    // stderr as it is walked: more than a pipe holds, so the walk waits for
    // the test once it has read the first.
    TempTree tree;
    // With the root this makes 2001 folders, the number a walk that was not stopped would show.
    constexpr int kFolders = 2000;
    for (int i = 0; i < kFolders; ++i) {
        tree.Folder("f" + std::to_string(i));
        tree.File("f" + std::to_string(i) + "/x", 1);
    }
    // Kept outside the surveyed tree, so that the saved file adds nothing to the survey.
    TempTree out;
    const std::string saved = out.Path("saved.json");
    std::ofstream(saved) << "saved before";
    for (const int stop : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(stop));
        RunOptions options;
        options.entryStatError = EIO;
        // Looks at what has come on standard error so far; the first folder reported there shows
        // that the walk has begun, and the signal is due.
        options.signalWhen = [](const std::string& err) {
            return err.find("an entry could not be read") != std::string::npos;
        };
        options.signalToSend = stop;
        const Outcome outcome = RunReport(
            {"--threads", "1", "--view", "folder", "--format", "tsv", "--save", saved, tree.root}, options);
        EXPECT_FALSE(outcome.signalled);
        EXPECT_EQ(outcome.exitCode, 1);
        // Without the heading.
        const size_t rows = Lines(outcome.out).size() - 1;
        EXPECT_GE(rows, 1u) << "the folders walked before the signal";
        // 2001 rows would mean that the walk ran to its end in spite of the signal.
        EXPECT_LT(rows, kFolders + 1u) << "the walk stopped";
        EXPECT_NE(outcome.err.find(saved + " not saved: the survey was cancelled"), std::string::npos) << outcome.err;
        EXPECT_EQ(Lines(outcome.err).back(), "Search cancelled or failed to complete");
        std::ifstream in(saved);
        // The same file serves all three signals, so damage done in one round would also show in
        // the next.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved before");
    }
}

// timeout(1) sends its signal to the program and then to the program's
// process group, so that one request arrives twice, a moment apart: it
// cancels once, and the program ends as a cancelled one does.
TEST(ReportCommand, OneStopRequestSentTwiceCancelsOnce) {
    if (!failing_stat::kAvailable) GTEST_SKIP() << "no call filter for this machine";
    TempTree tree;
    constexpr int kFolders = 2000;
    for (int i = 0; i < kFolders; ++i) {
        tree.Folder("f" + std::to_string(i));
        tree.File("f" + std::to_string(i) + "/x", 1);
    }
    for (const int stop : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(stop));
        RunOptions options;
        options.entryStatError = EIO;
        // Sent once 200 folders are walked, whose rows then fill the small
        // pipe of stdout while the second is on its way: the program is
        // still there to meet it.
        options.signalWhen = [](const std::string& err) {
            // Counts the folders named so far. Searching again from the character after each match
            // cannot find the same one twice.
            size_t lines = 0;
            for (size_t at = err.find("could not be read"); at != std::string::npos;
                 at = err.find("could not be read", at + 1))
                ++lines;
            return lines >= 200;
        };
        options.signalToSend = stop;
        options.timesToSend = 2;
        // A small pipe fills after a few rows, which holds the program in its output until the
        // test reads on.
        options.stdoutPipeSize = 4096;
        const Outcome outcome = RunReport({"--threads", "1", "--view", "folder", "--format", "tsv", tree.root},
                                          options);
        EXPECT_FALSE(outcome.signalled) << "the second of one request does not end the program";
        EXPECT_EQ(outcome.exitCode, 1);
        const size_t rows = Lines(outcome.out).size() - 1;
        // 200 folders were named before the signal went out, so at least that many must have rows.
        EXPECT_GE(rows, 200u) << "the folders walked before the signal";
        EXPECT_LT(rows, kFolders + 1u) << "the walk stopped";
        EXPECT_EQ(Lines(outcome.err).back(), "Search cancelled or failed to complete");
    }
}

// Output that cannot be written is exit 3, with a message naming where;
// a --save that would replace what is no file is refused before the survey.
TEST(ReportCommand, OutputThatCannotBeWrittenExitsWithThree) {
    TempTree tree;
    Populate(tree);
    RunOptions full;
    // /dev/full can be opened like any file, but writing to it fails with ENOSPC, as on a disk
    // with no space left.
    full.stdoutFd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full.stdoutFd, 0);
    const Outcome noSpace = RunReport({"--format", "tsv", tree.root}, full);
    close(full.stdoutFd);
    EXPECT_EQ(noSpace.exitCode, 3);
    // The whole of standard error is compared, so no totals line may follow a report that was not
    // written.
    EXPECT_EQ(noSpace.err, "plinkard-report: the report could not be written to standard output: " +
                               std::string(strerror(ENOSPC)) + "\n");

    // A folder that takes no new file, whoever runs the test.
    const Outcome notSaved = RunReport({"--save", "/proc/plinkard-saved.json", "--format", "tsv", tree.root});
    EXPECT_EQ(notSaved.exitCode, 3);
    // The reason given by the system follows the colon and is left open here.
    EXPECT_EQ(Lines(notSaved.err)[0].rfind("plinkard-report: /proc/plinkard-saved.json not saved: ", 0), 0u)
        << notSaved.err;
    // A heading and five types: the failure to save changes the exit code but does not hold back
    // the report.
    EXPECT_EQ(Lines(notSaved.out).size(), 1u + 5u) << "the report itself is written";

    // Refused as a usage error with 2, unlike the failed write above, which ends with 3.
    const Outcome device = RunReport({"--save", "/dev/null", tree.root});
    EXPECT_EQ(device.exitCode, 2);
    EXPECT_EQ(Lines(device.err)[0], "plinkard-report: --save: not a regular file: /dev/null");
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "left as it was";
}

// A name made to drive a terminal (set its title, clear its screen) reaches
// it only as escapes, in every format; into a pipe csv keeps its bytes.
TEST(ReportCommand, ControlCharactersOfNamesNeverReachATerminal) {
    TempTree tree;
    const std::string hostile = "\x1b]0;pwned\x07\x1b[2J";
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit after it;
    // joined, the 31 would become part of the character. The two bytes are the UTF-8 form of a
    // control character that can open an escape sequence on its own.
    const std::string c1 = "csi\xc2\x9b"
                           "31m del\x7f";
    tree.Folder(hostile);
    tree.Folder(c1);
    tree.File(hostile + "/a.txt", 10);
    // Finds control characters left as they are. Tab, line feed and carriage return are let
    // through, since the output and the terminal use them for the layout.
    auto raw = [](const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return true;
            // The mask picks second bytes from 80 to 9f, the control characters above ASCII. A
            // byte such as a9 gives a0 under it and passes, so accented letters and signs are not
            // reported.
            if (c == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80)
                return true;
        }
        return false;
    };
    // What the report writes to a terminal that is its standard output and error.
    auto onTerminal = [&](const std::vector<std::string>& args) {
        // The test holds the master side of a pseudo-terminal and the program gets the other.
        // O_NOCTTY keeps it from becoming the test's controlling terminal.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        // Both calls must come before the other side is opened.
        grantpt(master);
        unlockpt(master);
        RunOptions options;
        options.stdoutFd = options.stderrFd = open(ptsname(master), O_RDWR | O_NOCTTY);
        const Outcome outcome = RunReport(args, options);
        // Closed before reading, because the loop ends only when nobody has that side open any
        // more; otherwise it would wait for more output. What the program wrote has to fit in the
        // terminal's buffer, as it is read only after the run.
        close(options.stdoutFd);
        std::string screen;
        char buffer[4096];
        for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
            screen.append(buffer, static_cast<size_t>(got));
        close(master);
        return screen;
    };
    for (const char* format : {"table", "tsv", "csv", "json"}) {
        SCOPED_TRACE(format);
        const std::string screen = onTerminal({"--view", "folder", "--format", format, tree.root});
        EXPECT_FALSE(raw(screen)) << screen;
        // JSON has its own form of escape; the other three formats write a backslash, x and two
        // digits. Finding it proves that the name was shown and not dropped.
        EXPECT_NE(screen.find(std::string(format) == "json" ? "\\u001b]0;pwned\\u0007\\u001b[2J"
                                                            : "\\x1b]0;pwned\\x07\\x1b[2J"),
                  std::string::npos)
            << screen;
    }
    // And a comparison with a saved survey that holds such names.
    TempTree out;
    const std::string saved = out.Path("saved.json");
    // Saved through a file and not the terminal, so that the comparison reads these names back
    // from a document.
    ASSERT_EQ(RunReport({"--quiet", "--save", saved, tree.root}).exitCode, 0);
    for (const char* format : {"table", "tsv", "csv", "json"}) {
        SCOPED_TRACE(std::string("compared, ") + format);
        const std::string screen = onTerminal({"--compare", saved, "--view", "folder", "--format", format, tree.root});
        EXPECT_FALSE(raw(screen)) << screen;
        EXPECT_NE(screen.find(std::string(format) == "json" ? "\\u001b]0;pwned\\u0007\\u001b[2J"
                                                            : "\\x1b]0;pwned\\x07\\x1b[2J"),
                  std::string::npos)
            << screen;
    }
    // Messages on the terminal too.
    const std::string message = onTerminal({"--folder", hostile + "x", tree.root});
    EXPECT_FALSE(raw(message)) << message;
    // The x added to the name makes it a folder that does not exist, so the name comes back in an
    // error message.
    EXPECT_NE(message.find("no folder \\x1b]0;pwned\\x07\\x1b[2Jx in "), std::string::npos) << message;

    // Into a pipe, csv quotes such a name and keeps its exact bytes; tsv and
    // json write their escapes, which read back to them.
    const Outcome csv = RunReport({"--view", "folder", "--format", "csv", tree.root});
    // The number after the name is the file count: 1 for the first folder and 0 for the second,
    // which holds nothing.
    EXPECT_NE(csv.out.find("\n\"" + tree.Path(hostile) + "\",1,"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\n\"" + tree.Path(c1) + "\",0,"), std::string::npos) << csv.out;
    const Outcome json = RunReport({"--view", "folder", "--format", "json", tree.root});
    const nlohmann::json document = nlohmann::json::parse(json.out);
    std::set<std::string> names;
    for (const auto& row : document["views"]["folder"]) names.insert(row["name"]);
    // Reading the JSON undoes its escapes, and the names must then be the original ones.
    EXPECT_EQ(names, (std::set<std::string>{tree.root, tree.Path(hostile), tree.Path(c1)}));
    EXPECT_FALSE(raw(json.out));
}

TEST(ReportCommand, ProgressLineOnlyOnATerminal) {
    TempTree tree;
    // With the root this makes 25 folders. The 24 files of 1000 bytes come to 24000 bytes, a
    // little over 23 Kb, which the progress line rounds up to 24.
    for (int i = 0; i < 24; ++i) {
        tree.Folder("f" + std::to_string(i));
        tree.File("f" + std::to_string(i) + "/a.txt", 1000);
    }

    const Outcome piped = RunReport({"--format", "tsv", tree.root});
    EXPECT_EQ(piped.exitCode, 0);
    // Standard error is a pipe here, so no progress may appear among the messages.
    EXPECT_EQ(piped.err.find("searched"), std::string::npos) << piped.err;

    // What the report draws on a terminal that is its standard error.
    auto onTerminal = [&](std::vector<std::string> args, std::string* screen) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        // ASSERT needs a function returning void, so the screen's text is handed back through a
        // pointer.
        ASSERT_GE(master, 0);
        ASSERT_EQ(0, grantpt(master));
        ASSERT_EQ(0, unlockpt(master));
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        RunOptions options;
        // Standard output stays as RunReport sets it up, so the screen holds only what goes to
        // standard error.
        options.stderrFd = terminal;
        const Outcome outcome = RunReport(args, options);
        close(terminal);
        char buffer[4096];
        // On Linux the read fails once the other side is closed and its output is used up, and
        // that ends the loop.
        for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
            screen->append(buffer, static_cast<size_t>(got));
        close(master);
        EXPECT_EQ(outcome.exitCode, 0);
    };
    std::string screen;
    onTerminal({"--format", "tsv", tree.root}, &screen);
    EXPECT_NE(screen.find("0 directories searched, 0 files, 0 Kb"), std::string::npos) << screen;
    EXPECT_NE(screen.find("20 directories searched of 25, 24 files, 24 Kb"), std::string::npos)
        << "the folders, files and size at the end: " << screen;

    std::string quiet;
    onTerminal({"--quiet", "--format", "tsv", tree.root}, &quiet);
    // --quiet takes away the progress line even on a terminal, but not the totals, which are
    // checked next.
    EXPECT_EQ(quiet.find("searched"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("25 directories"), std::string::npos) << "the totals still come: " << quiet;
}

// The report's largest files and ages of the space, run on a real tree whose
// files have set modification times, read back as JSON, tsv and CSV.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "report/report_options.h"
#include "results/document_reader.h"
#include "results/survey_document.h"
#include "run_python.h"
#include "run_report.h"
#include "temp_tree.h"

namespace {

using Json = nlohmann::json;

// The local midnight that begins the month `back` months before this one,
// as the C library tells it.
int64_t MonthStart(int back) {
    // Both values follow the clock and time zone of the machine, so periods such as "this month"
    // are built when the test runs rather than written as fixed dates.
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // The day becomes 1 before mktime sees the month. Stepping back from the 31st would otherwise
    // name a day that a shorter month lacks, and mktime would roll it into the month after.
    local.tm_mday = 1;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // The month may go below zero here. In March (tm_mon 2) a step of 12 gives -10, which mktime
    // turns into March of the year before.
    local.tm_mon -= back;
    // A negative flag makes mktime work out daylight saving for the target date. Keeping today's
    // flag could move the result by an hour, over the edge of the month.
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

// The period name as the age rows spell it, such as "2024-03": MonthStart finds the month, and the
// same local clock formats it.
std::string MonthName(int back) {
    const time_t start = static_cast<time_t>(MonthStart(back));
    struct tm local {};
    localtime_r(&start, &local);
    char name[16];
    std::strftime(name, sizeof name, "%Y-%m", &local);
    return name;
}

// Local wall-clock time to seconds since the epoch, with the same daylight saving rule as
// MonthStart. The month is 1 to 12, and struct tm wants it from 0 and the year from 1900.
int64_t LocalMoment(int year, int month, int day, int hour) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

// Sets the access and modification times to a whole second. It returns void because ASSERT_EQ
// needs that, and a failure leaves only this helper, not the calling test.
void SetModified(const temp::Tree& tree, const std::string& file, int64_t seconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path(file).c_str(), times, 0), 0) << file;
}

// Sizes with ties, a deep folder, and dates on every boundary that matters.
struct AgesTree {
    AgesTree() {
        // This one call has to provide a as well as a/b, since files are put straight into a
        // below.
        tree.Folder("a/b");
        tree.Folder("b");
        // The sizes add up to 15500 bytes. The two files of 2000 bytes make the tie, and several
        // dates sit exactly on a period's edge, so a shift of one second would move them to
        // another row.
        const struct {
            const char* file;
            uint64_t size;
            int64_t modified;
        } files[] = {
            {"big.bin", 5000, LocalMoment(2020, 6, 15, 12)},
            {"a/mid.txt", 3000, MonthStart(0)},            // this month, its first second
            {"a/same1.dat", 2000, MonthStart(0) - 1},      // the month before, its last second
            {"a/same2.dat", 2000, MonthStart(1) + 3600},   // the month before
            {"a/b/small.txt", 1000, MonthStart(12) - 1},   // before the twelve months
            {"b/x.txt", 1500, LocalMoment(2020, 1, 1, 0)}, // a year's first moment
            {"b/future.txt", 700, time(nullptr) + 86400 * 30},
            {"b/old.txt", 300, LocalMoment(1975, 5, 5, 5)},
        };
        // The time is set after the file is written, because writing would put the current time
        // back. The same value goes into the map under the path relative to the root, for tests to
        // compare with what the report read.
        for (const auto& f : files) {
            tree.File(f.file, f.size);
            SetModified(tree, f.file, f.modified);
            modified[f.file] = f.modified;
        }
    }
    temp::Tree tree;
    std::map<std::string, int64_t> modified;
};

// Runs the report and parses its standard output. A failed run is noted with its error text first,
// since parsing empty or broken output then throws and ends the test.
Json RunJson(const std::vector<std::string>& args) {
    const Outcome outcome = RunReport(args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return Json::parse(outcome.out);
}

Json ReadCsv(const std::string& text) {
    // Python's csv module reads the table, so the quoting is checked by a reader other than the
    // program's own. newline='' leaves line breaks inside quoted cells to that module. Each cell
    // comes back as a string, numbers too.
    return Json::parse(Python("import csv, json, sys\n"
                              "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))\n",
                              text));
}

// The names of the files a part of --view files lists, read from its csv.
std::vector<std::string> CsvNames(std::vector<std::string> args, const std::string& root) {
    // args is a copy, so the caller's list stays as it was. The fixed options go in front and the
    // root goes last, after the caller's own.
    args.insert(args.begin(), {"--view", "files", "--format", "csv", "--quiet"});
    args.push_back(root);
    const Outcome outcome = RunReport(args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<std::string> names;
    const Json table = ReadCsv(outcome.out);
    // Row 0 is the header, and the name is the first column. An empty listing gives an empty
    // result.
    for (size_t r = 1; r < table.size(); ++r) names.push_back(table[r][0]);
    return names;
}

// Keeps the order of the rows, so a comparison checks the sorting too. A row without a name
// throws.
std::vector<std::string> NamesOf(const Json& rows) {
    std::vector<std::string> names;
    for (const Json& row : rows) names.push_back(row.at("name").get<std::string>());
    return names;
}

// Adds one numeric field over the rows, giving 0 for no rows. A row that lacks the key throws
// rather than counting as 0.
uint64_t Sum(const Json& rows, const char* key) {
    uint64_t sum = 0;
    for (const Json& row : rows) sum += row.at(key).get<uint64_t>();
    return sum;
}

} // namespace

TEST(ReportFilesArguments, FormsAndMisfits) {
    // Only the parser runs here, so no survey is made of /x. The views are compared by number: 5
    // for files and 4 for age.
    const ParsedArguments files = ParseReportArguments({"--view", "files", "--top", "5", "--type", "X", "/x"});
    ASSERT_TRUE(files.run) << files.err;
    EXPECT_EQ(files.options.view, 5);
    EXPECT_EQ(files.options.top, 5u);
    EXPECT_TRUE(files.options.byType);
    EXPECT_EQ(ParseReportArguments({"--view", "age", "--type", "X", "/x"}).options.view, 4);
    EXPECT_EQ(ParseReportArguments({"--view", "age-cross", "--format", "csv", "/x"}).options.view,
              REPORT_AGE_CROSS_VIEW);
    // Each message is a piece to be found in the error text, not the whole of it. For a --top of 0
    // it is enough that the option is named.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } misfits[] = {
        {{"--top", "3", "/x"}, "--top goes with --view files"},
        {{"--view", "files", "--top", "0", "/x"}, "--top"},
        {{"--view", "age", "--folder", "a", "/x"}, "--folder goes with --view type or files"},
        {{"--view", "age-cross", "/x"}, "--view age-cross needs --format csv"},
        {{"--view", "files", "--compare", "old.json", "/x"}, "--compare compares the type, folder, root and age"},
    };
    for (const auto& m : misfits) {
        const ParsedArguments parsed = ParseReportArguments(m.args);
        // A refused command line must not go on to run, and must leave both exit code 2 and a
        // message.
        EXPECT_FALSE(parsed.run) << m.message;
        EXPECT_EQ(parsed.exitCode, 2);
        EXPECT_NE(parsed.err.find(m.message), std::string::npos) << parsed.err;
    }
}

// The largest files in order (one size by name), with their folders, types,
// sizes and times; the same rows as CSV and tsv; --top; a type's, a root
// folder's and a folder's own files.
TEST(ReportFiles, LargestFilesInOrderInEveryFormat) {
    AgesTree ages;
    const std::string& root = ages.tree.root;
    const Json doc = RunJson({"--view", "files", "--format", "json", "--quiet", root});
    EXPECT_EQ(doc.at("format"), SurveyDocument::kFormat);
    // A reference into doc, which has to outlive it.
    const Json& rows = doc.at("views").at("files");
    // same1.dat comes before same2.dat only through the tie rule, as both have 2000 bytes.
    EXPECT_EQ(NamesOf(rows), (std::vector<std::string>{"big.bin", "mid.txt", "same1.dat", "same2.dat", "x.txt",
                                                       "small.txt", "future.txt", "old.txt"}));
    for (const Json& row : rows) {
        // Turns the full folder path back into a key of ages.modified. Cutting off the root leaves
        // "/a" or nothing, so adding the name gives "/a/mid.txt" or "/big.bin", and the leading
        // slash is dropped next.
        const std::string relative = row.at("folder").get<std::string>().substr(root.size()) + "/" +
                                     row.at("name").get<std::string>();
        const std::string file = relative.substr(1);
        SCOPED_TRACE(file);
        int64_t modified = 0;
        // The JSON time is in UTC and must come back as the very second that was set, whatever the
        // local zone.
        ASSERT_TRUE(ParseIsoUtc(row.at("modified"), &modified));
        EXPECT_EQ(modified, ages.modified.at(file));
        // The shown cells are name, folder, type, size, size on disk and time, in the order of the
        // CSV header below.
        EXPECT_EQ(row.at("texts").size(), 6u);
        EXPECT_EQ(row.at("texts")[0], row.at("name"));
        EXPECT_EQ(row.at("texts")[1], row.at("folder"));
        EXPECT_EQ(row.at("texts")[2], row.at("type"));
        // Holds while the files' content is fully allocated; a sparse file or a compressing file
        // system could take less than its length.
        EXPECT_GE(row.at("bytesOnDisk").get<uint64_t>(), row.at("bytes").get<uint64_t>());
        // The local time, to the minute.
        const time_t at = static_cast<time_t>(modified);
        struct tm local {};
        localtime_r(&at, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
        EXPECT_EQ(row.at("texts")[5], text);
    }
    EXPECT_EQ(rows[0].at("bytes"), 5000);
    // Sizes read in the units of the other views: chosen by --units.
    EXPECT_EQ(rows[0].at("texts")[3], "4.88 KB");
    const Json inKb = RunJson({"--view", "files", "--units", "kb", "--format", "json", "--quiet", root});
    EXPECT_EQ(inKb.at("views").at("files")[0].at("texts")[3], "5 Kb");
    // The default format for people to read must follow --units as well, not just the JSON texts.
    const Outcome shownInKb = RunReport({"--view", "files", "--units", "kb", "--top", "1", "--quiet", root});
    EXPECT_NE(shownInKb.out.find("5 Kb"), std::string::npos) << shownInKb.out;

    const Outcome csv = RunReport({"--view", "files", "--format", "csv", "--quiet", root});
    ASSERT_EQ(csv.exitCode, 0);
    const Json table = ReadCsv(csv.out);
    // One line more than the rows, for the header. This stops the test on a mismatch, because the
    // loop below indexes table[r + 1].
    ASSERT_EQ(table.size(), rows.size() + 1);
    // Sizes in bytes, for a spreadsheet to add; the rest as shown.
    EXPECT_EQ(table[0], Json::parse(R"(["Name","Folder","Type","Bytes","Bytes on disk","Modified"])"));
    for (size_t r = 0; r < rows.size(); ++r) {
        // A copy of the shown cells with the two sizes swapped for plain byte counts, written as
        // strings because ReadCsv returns strings: "4.88 KB" becomes "5000".
        Json expected = rows[r].at("texts");
        expected[3] = std::to_string(rows[r].at("bytes").get<uint64_t>());
        expected[4] = std::to_string(rows[r].at("bytesOnDisk").get<uint64_t>());
        EXPECT_EQ(table[r + 1], expected) << r;
    }

    const Outcome top = RunReport({"--view", "files", "--top", "2", "--format", "tsv", "--quiet", root});
    ASSERT_EQ(Lines(top.out).size(), 3u) << top.out;
    EXPECT_EQ(Lines(top.out)[2].substr(0, 8), "mid.txt\t");

    // The type of mid.txt, whatever the platform calls it.
    const std::string text = rows[1].at("type");
    std::vector<std::string> ofText;
    for (const Json& row : rows)
        if (row.at("type") == text) ofText.push_back(row.at("name"));
    EXPECT_EQ(CsvNames({"--type", text}, root), ofText);
    EXPECT_EQ(CsvNames({"--folder", "a", "--subtree"}, root),
              (std::vector<std::string>{"mid.txt", "same1.dat", "same2.dat", "small.txt"}))
        << "the root folder a and all beneath it";
    EXPECT_EQ(CsvNames({"--folder", "a"}, root), (std::vector<std::string>{"mid.txt", "same1.dat", "same2.dat"}))
        << "a folder's own files";
}

// A folder's own files are all listed, read again from it; its root
// folder's row keeps the 100 largest; a folder that is gone is an error.
TEST(ReportFiles, AFoldersOwnFilesAreAllOfThem) {
    temp::Tree tree;
    tree.Folder("many");
    // Names run from f1000 to f1149, all of one length, so order by name is order by number. Sizes
    // go from 10 to 16 bytes, and the first with 16 is i = 6, hence f1006.dat at the front below.
    for (int i = 0; i < 150; ++i) tree.File("many/f" + std::to_string(1000 + i) + ".dat", 10 + i % 7);
    // 150 is chosen to exceed the 100 that a root folder's row keeps; with fewer files both
    // listings would look alike.
    EXPECT_EQ(CsvNames({"--folder", "many"}, tree.root).size(), 150u);
    const std::vector<std::string> kept = CsvNames({"--folder", "many", "--subtree"}, tree.root);
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), "f1006.dat") << "the largest size first, then by name";
    const Outcome notRoot = RunReport({"--view", "files", "--folder", "nowhere", tree.root});
    EXPECT_EQ(notRoot.exitCode, 2);
    EXPECT_NE(notRoot.err.find("no folder nowhere"), std::string::npos) << notRoot.err;
}

// The age rows, newest first, add up to the survey and each type's to its
// row of the type view, to the byte; the boundaries of months and years in
// local time; future and pre-1980 dates under "Unknown date"; the cross
// table adds up both ways.
TEST(ReportAges, PeriodsAddUpAndKeepTheirBoundaries) {
    AgesTree ages;
    const std::string& root = ages.tree.root;
    const Json all = RunJson({"--view", "all", "--format", "json", "--quiet", root});
    const Json& age = all.at("views").at("age");
    // Comparing whole maps also fails on a period too many, even an empty one. A map hides
    // repeated names and order, so the sums and the first and last rows are checked apart.
    std::map<std::string, uint64_t> bytes;
    for (const Json& row : age) bytes[row.at("name")] = row.at("bytes");
    // Last month's 4000 is same1.dat and same2.dat, one in its last second and one in its first
    // hours. 2020 has 5000 + 1500, the latter from the year's first moment, and "Unknown date" has
    // 700 from the future and 300 from 1975.
    const std::map<std::string, uint64_t> expected = {{MonthName(0), 3000},
                                                      {MonthName(1), 4000},
                                                      {"2020", 6500},
                                                      {"Unknown date", 1000},
                                                      {std::to_string(std::stoi(MonthName(12).substr(0, 4))), 1000}};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(age.front().at("name"), MonthName(0)) << "newest first";
    EXPECT_EQ(age.back().at("name"), "Unknown date");
    EXPECT_EQ(Sum(age, "bytes"), all.at("totals").at("bytes"));
    EXPECT_EQ(Sum(age, "files"), all.at("totals").at("files"));
    EXPECT_EQ(Sum(age, "bytesOnDisk"), all.at("totals").at("bytesOnDisk"));

    // Asks for the ages of each type in a run of its own, and checks that its file counts add up
    // to that type's row in the run above.
    for (const Json& type : all.at("views").at("type")) {
        const std::string name = type.at("name");
        SCOPED_TRACE(name);
        const Outcome tsv = RunReport({"--view", "age", "--type", name, "--format", "tsv", "--quiet", root});
        ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
        const std::vector<std::string> lines = Lines(tsv.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].substr(0, 7), "Period\t");
        uint64_t files = 0;
        // The count is the second cell. stoull starts after the first tab and stops at the next
        // character that is no digit, so the rest of the line doesn't matter.
        for (size_t l = 1; l < lines.size(); ++l) files += std::stoull(lines[l].substr(lines[l].find('\t') + 1));
        EXPECT_EQ(files, type.at("files").get<uint64_t>());
    }

    const Outcome cross = RunReport({"--view", "age-cross", "--format", "csv", "--quiet", root});
    ASSERT_EQ(cross.exitCode, 0) << cross.err;
    const Json table = ReadCsv(cross.out);
    ASSERT_EQ(table[0][0], "Type");
    // One column for the type and one for each age row, which is what lets column c + 1 be
    // compared with age[c] below.
    ASSERT_EQ(table[0].size(), age.size() + 1);
    std::map<std::string, uint64_t> typeBytes;
    for (const Json& type : all.at("views").at("type")) typeBytes[type.at("name")] = type.at("bytes");
    // Running totals by period, filled while the rows are read, so one pass gives the sums both
    // across and down.
    std::vector<uint64_t> columns(age.size(), 0);
    for (size_t r = 1; r < table.size(); ++r) {
        uint64_t row = 0;
        for (size_t c = 1; c < table[r].size(); ++c) {
            row += std::stoull(table[r][c].get<std::string>());
            columns[c - 1] += std::stoull(table[r][c].get<std::string>());
        }
        // A type the type view doesn't have makes at() throw, so the table can't bring in names of
        // its own.
        EXPECT_EQ(row, typeBytes.at(table[r][0])) << table[r][0];
    }
    for (size_t c = 0; c < age.size(); ++c) {
        EXPECT_EQ(table[0][c + 1], age[c].at("name"));
        EXPECT_EQ(columns[c], age[c].at("bytes").get<uint64_t>()) << age[c].at("name");
    }
}

// A saved survey compares with a later one by period; one saved before the
// age view (format 2) still reads, and compares by the views it has.
TEST(ReportAges, CompareByPeriodAndReadTheOlderFormat) {
    AgesTree ages;
    // The saved surveys go into a second tree; inside the surveyed one they would count as files
    // themselves and change the totals.
    temp::Tree out;
    const std::string& root = ages.tree.root;
    const std::string saved = out.Path("then.json");
    ASSERT_EQ(RunReport({"--save", saved, "--quiet", root}).exitCode, 0);
    ages.tree.File("b/new.txt", 900);
    // Puts the new file in 2020, which grows from 6500 to 7400 bytes. Without this it would count
    // under the current month.
    SetModified(ages.tree, "b/new.txt", LocalMoment(2020, 3, 3, 3));
    // This month grows from 3000 to 3500 bytes. The other periods are left alone, so they must
    // read "same".
    ages.tree.File("a/mid.txt", 3500); // rewritten now: still this month

    const Json compared = RunJson({"--compare", saved, "--view", "age", "--format", "json", "--quiet", root});
    std::map<std::string, std::string> states;
    for (const Json& row : compared.at("views").at("age")) states[row.at("name")] = row.at("state");
    EXPECT_EQ(states.at("2020"), "grown");
    EXPECT_EQ(states.at(MonthName(0)), "grown");
    EXPECT_EQ(states.at(MonthName(1)), "same");
    EXPECT_EQ(states.at("Unknown date"), "same");

    // Makes the older document from the new one, by lowering the format number and taking out the
    // two views it didn't have.
    std::ifstream in(saved);
    Json old = Json::parse(in);
    old["format"] = 2;
    old["views"].erase("age");
    old["views"].erase("files");
    const std::string older = out.Path("older.json");
    // The stream is a temporary, closed and flushed at the end of this statement, so the reads
    // below find the complete file.
    std::ofstream(older) << old.dump(2);
    SurveyDocument read;
    std::string error;
    std::ifstream again(older);
    ASSERT_TRUE(ReadJsonDocument(std::string(std::istreambuf_iterator<char>(again), {}), &read, &error)) << error;
    // The three views left after the two were erased. A missing files view must be reported
    // through hasFiles, not as an error.
    EXPECT_EQ(read.views.size(), 3u);
    EXPECT_FALSE(read.hasFiles);
    const Outcome types = RunReport({"--compare", older, "--view", "type", "--format", "tsv", "--quiet", root});
    EXPECT_EQ(types.exitCode, 0) << types.err;
    // With "all", a view missing from the saved survey is left out and the run succeeds. Asking
    // for that view by name, as the last run does with age, is an error with exit code 2.
    const Outcome allViews = RunReport({"--compare", older, "--view", "all", "--format", "json", "--quiet", root});
    ASSERT_EQ(allViews.exitCode, 0) << allViews.err;
    EXPECT_EQ(Json::parse(allViews.out).at("views").size(), 3u) << "the views both have";
    const Outcome noAge = RunReport({"--compare", older, "--view", "age", "--quiet", root});
    EXPECT_EQ(noAge.exitCode, 2);
    EXPECT_NE(noAge.err.find("holds no \"age\" view"), std::string::npos) << noAge.err;
}

// The report's parts of a survey: the folders of one type, the types of one
// folder, the cross table; their options, and the program run on real trees.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "report/report_options.h"
#include "run_python.h"
#include "run_report.h"
#include "temp_tree.h"

// Calls the parser alone, so nothing is surveyed. By itself --type gives view 2 and --folder gives
// view 1; a fitting --view overrides that, as --type with --view root gives 3.
TEST(ReportPartArguments, AcceptedFormsAndTheViewTheyImply) {
    struct Case {
        std::vector<std::string> args;
        int view;
        bool byType, byFolder, subtree;
        std::string typeName, folderPath;
    };
    // An empty --type still sets byType and leaves typeName empty, so the flag and not the text
    // tells whether the option was given. The cross view sets a view number of its own and none of
    // the three flags.
    const Case cases[] = {
        {{"--type", "PNG image", "/x"}, 2, true, false, false, "PNG image", ""},
        {{"--type=Text Document", "--view", "root", "/x"}, 3, true, false, false, "Text Document", ""},
        {{"--view", "folder", "--type", "", "/x"}, 2, true, false, false, "", ""},
        {{"--folder", "/x/a", "/x"}, 1, false, true, false, "", "/x/a"},
        {{"--folder", "a", "--subtree", "--view", "type", "--format", "csv", "/x"}, 1, false, true, true, "", "a"},
        {{"--view", "cross", "--format", "csv", "/x"}, REPORT_CROSS_VIEW, false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        // The trace reads two arguments, so a new case needs at least two.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ParsedArguments parsed = ParseReportArguments(c.args);
        ASSERT_TRUE(parsed.run) << parsed.err;
        EXPECT_EQ(parsed.options.view, c.view);
        EXPECT_EQ(parsed.options.byType, c.byType);
        EXPECT_EQ(parsed.options.byFolder, c.byFolder);
        EXPECT_EQ(parsed.options.subtree, c.subtree);
        EXPECT_EQ(parsed.options.typeName, c.typeName);
        EXPECT_EQ(parsed.options.folderPath, c.folderPath);
        // folder is the tree to survey, folderPath the part asked for inside it. Every case ends
        // in /x, which must stay apart from values such as /x/a.
        EXPECT_EQ(parsed.options.folder, "/x");
    }
    const ParsedArguments plain = ParseReportArguments({"/x"});
    EXPECT_FALSE(plain.options.byType || plain.options.byFolder || plain.options.subtree);
    // The search is case-sensitive: the help must hold "exit 2" with a small e.
    const ParsedArguments help = ParseReportArguments({"--help"});
    for (const char* text : {"--type", "--folder", "--subtree", "cross", "exit 2"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(ReportPartArguments, MisfitsAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The formats given with all and cross in the --type cases are the ones those views need, so
    // it is --type that is refused there and not the format. In the last case /x is taken as the
    // type's name, which leaves no FOLDER.
    const Case cases[] = {
        {{"--type", "X", "--view", "type", "/x"}, "--type goes with --view folder, root, files or age"},
        {{"--type", "X", "--view", "all", "--format", "json", "/x"},
         "--type goes with --view folder, root, files or age"},
        {{"--folder", "a", "--view", "folder", "/x"}, "--folder goes with --view type or files"},
        {{"--folder", "a", "--view", "root", "/x"}, "--folder goes with --view type or files"},
        {{"--type", "X", "--format", "json", "/x"}, "--type and --folder write table, tsv or csv"},
        {{"--folder", "a", "--format", "json", "/x"}, "--type and --folder write table, tsv or csv"},
        {{"--view", "cross", "/x"}, "--view cross needs --format csv"},
        {{"--view", "cross", "--format", "tsv", "/x"}, "--view cross needs --format csv"},
        {{"--view", "cross", "--format", "csv", "--type", "X", "/x"},
         "--type goes with --view folder, root, files or age"},
        {{"--subtree", "/x"}, "--subtree requires --folder"},
        {{"--type", "X", "--folder", "a", "/x"}, "--type excludes --folder"},
        {{"--type", "/x"}, "FOLDER"},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseReportArguments(c.args);
        EXPECT_FALSE(parsed.run) << c.message;
        EXPECT_EQ(parsed.exitCode, 2) << c.message;
        // The message must start right after the program's prefix, not just occur somewhere.
        // sizeof counts the closing null of the literal, so 18 - 1 gives the prefix's 17
        // characters, the index where the message begins.
        EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')).find(c.message), sizeof "plinkard-report: " - 1)
            << parsed.err;
        // Everything after the first newline must be the usage text exactly, which also proves
        // that the message itself takes one line.
        EXPECT_EQ(parsed.err.substr(parsed.err.find('\n') + 1), ReportUsage()) << c.message;
    }
}

namespace {

using Json = nlohmann::json;

// Types in several folders, a name with a comma and quotes, a folder whose
// name another begins with, an empty folder and a dot folder.
void PartsTree(const temp::Tree& tree) {
    tree.Folder("docs/old, \"older\"");
    tree.Folder("src/lib");
    // src and srcx begin alike, so a subtree picked by comparing bare path beginnings would take
    // srcx along with src. The "2 directories" check further down depends on this pair.
    tree.Folder("srcx");
    tree.Folder("empty");
    tree.Folder(".cache");
    // The surveyed .txt files come to 1500 + 1 + 1024 + 2049 + 0 = 4574 bytes, a sum that a test
    // below uses as a literal. Change a size here and that number must change too.
    tree.File("readme.txt", 1500);
    tree.File("notes.txt", 1);
    tree.File("docs/a.txt", 1024);
    tree.File("docs/old, \"older\"/b.html", 5000);
    tree.File("docs/old, \"older\"/c.txt", 2049);
    tree.File("src/main.c", 65537);
    tree.File("src/lib/util.c", 1);
    // An empty file still counts as a file and still puts its folder among those of its type,
    // although it adds no bytes.
    tree.File("src/lib/notes.txt", 0);
    tree.File("srcx/x.c", 7);
    // Left out of a survey by default. If it were counted, the text type would have 5573 bytes
    // instead of 4574.
    tree.File(".cache/hidden.txt", 999);
}

// The whole survey as the report saves it: every view's rows with their numbers and texts.
Json AllViews(const std::string& root) {
    const Outcome all = RunReport({"--view", "all", "--format", "json", "--quiet", root});
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. If
    // the program printed no JSON, the parse below throws and the test fails there.
    EXPECT_EQ(all.exitCode, 0) << all.err;
    return Json::parse(all.out);
}

// Splits at tabs and leaves escapes as they are, which is enough for PartsTree, whose names hold
// no tab, line break or backslash. An empty last cell would be lost, since getline yields nothing
// after a final tab.
std::vector<std::vector<std::string>> TsvRows(const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    // The check comes first because erasing begin() of an empty vector is undefined.
    if (!rows.empty()) rows.erase(rows.begin()); // the header
    return rows;
}

// Keeps the ASCII digits and drops the rest, so "1,024" gives 1024 and "2 directories" gives 2; a
// text without digits gives 0. A decimal point is dropped as well, so this suits counts but not
// sizes such as "9.76 KB".
uint64_t Number(std::string text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0 : std::stoull(digits);
}

// The totals line's first three texts: "N directories", "F files", "K Kb".
std::vector<std::string> Totals(const std::string& err) {
    std::vector<std::string> texts;
    // Only the first line of standard error is read, so the run must have written no message
    // before its totals.
    const std::string line = err.substr(0, err.find('\n'));
    // Cuts at three blanks and stops after four texts; the callers use the fourth for the size on
    // disk. In "2 directories   1,031 files" the first gap is at 13, so the next text starts at
    // 16. A text with no gap after it is taken to the line's end.
    for (size_t at = 0; texts.size() < 4 && at < line.size();) {
        const size_t gap = line.find("   ", at);
        texts.push_back(line.substr(at, gap == std::string::npos ? std::string::npos : gap - at));
        if (gap == std::string::npos) break;
        at = gap + 3;
    }
    return texts;
}

// Returns a reference into the document, so the document must outlive it. A view that is missing
// throws instead of reading as empty.
const Json& ViewRows(const Json& document, const char* view) { return document.at("views").at(view); }

// Python's csv module, as a spreadsheet reads the file: its cells as JSON.
Json ReadCsv(const std::string& text) {
    // The script opens its argument as a file, with newline='' so that the csv module itself deals
    // with line breaks inside quotes. Every cell comes back as a string, numbers too, and the
    // header is row 0.
    return Json::parse(Python("import csv, json, sys\n"
                              "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))\n",
                              text));
}

} // namespace

// The folders of each type add up to its row of the type view, whether by
// folder or by root folder, and their totals are the type's.
TEST(ReportParts, TheFoldersOfATypeAddUpToItsRow) {
    temp::Tree tree;
    PartsTree(tree);
    // One run with every view is the yardstick; each part below comes from a run of its own over
    // the same unchanged tree.
    const Json all = AllViews(tree.root);
    std::set<std::string> folderNames;
    for (const Json& folder : ViewRows(all, "folder")) folderNames.insert(folder.at("name").get<std::string>());
    // Without this check a survey that found no types would pass, as the loop would have nothing
    // to do.
    ASSERT_GE(ViewRows(all, "type").size(), 3u);
    for (const Json& type : ViewRows(all, "type")) {
        const std::string name = type.at("name");
        for (const char* view : {"folder", "root"}) {
            SCOPED_TRACE(name + " by " + view);
            const Outcome part = RunReport({"--type", name, "--view", view, "--format", "tsv", tree.root});
            ASSERT_EQ(part.exitCode, 0) << part.err;
            uint64_t files = 0;
            for (const auto& row : TsvRows(part.out)) {
                ASSERT_EQ(row.size(), 7u);
                files += Number(row[1]);
                // The std::string matters: == on two char pointers would compare addresses, not
                // text.
                if (std::string(view) == "folder") {
                    EXPECT_EQ(folderNames.count(row[0]), 1u) << row[0];
                }
            }
            EXPECT_EQ(files, type.at("files").get<uint64_t>());
            const std::vector<std::string> totals = Totals(part.err);
            ASSERT_EQ(totals.size(), 4u) << part.err;
            // In texts, index 1 is the file count, 2 the size and 6 the size on disk, in the order
            // of the columns. The count decides between "1 file" and "N files".
            const std::string count = type.at("texts")[1].get<std::string>();
            EXPECT_EQ(totals[1], count + (count == "1" ? " file" : " files"));
            EXPECT_EQ(totals[2], type.at("texts")[2].get<std::string>()) << "the type's bytes, to the byte";
            EXPECT_EQ(totals[3], type.at("texts")[6].get<std::string>() + " on disk") << "and on disk";
            EXPECT_EQ(Number(totals[0]), TsvRows(part.out).size()) << "a folder a row";
        }
    }
    // One type's folders, as a user asks for them: by its name in any case.
    const Outcome text = RunReport({"--type", "PLAIN TEXT DOCUMENT", "--format", "tsv", tree.root});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const auto rows = TsvRows(text.out);
    std::vector<std::string> names, expected;
    for (const auto& row : rows) names.push_back(row[0]);
    const std::set<std::string> holding{tree.root, tree.Path("docs"), tree.Path("docs/old, \"older\""),
                                        tree.Path("src/lib")};
    // The expected order is taken from the folder view and not from the set, which sorts its
    // names. src is missing from the set because its only text file lies in src/lib.
    for (const Json& folder : ViewRows(all, "folder"))
        if (holding.count(folder.at("name")) != 0) expected.push_back(folder.at("name"));
    EXPECT_EQ(names, expected) << "own files, in the walk's order, never the dot folder's";
    ASSERT_EQ(rows[0][0], tree.root);
    // Column 4 is the share as a fraction, here about 0.328. It is measured against the type's
    // bytes and not the whole survey's, and the text must read back to the same double within a
    // few units in the last place.
    EXPECT_DOUBLE_EQ(std::stod(rows[0][4]), 1501.0 / 4574.0)
        << "readme.txt and notes.txt: 1501 of the type's 4574 bytes";
    const Outcome csv = RunReport({"--type", "Plain text document", "--view", "root", "--format", "csv", tree.root});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const Json read = ReadCsv(csv.out);
    ASSERT_EQ(read.size(), 4u) << csv.out;
    EXPECT_EQ(read[0][0], "Folder");
    std::map<std::string, std::string> filesByRoot;
    for (size_t r = 1; r < read.size(); ++r) filesByRoot[read[r][0]] = read[r][1];
    // The surveyed folder counts its own readme.txt and notes.txt, docs its a.txt and the c.txt
    // below it, src the empty notes.txt in lib. srcx and empty hold no text file and so have no
    // row.
    EXPECT_EQ(filesByRoot,
              (std::map<std::string, std::string>{{tree.root, "2"}, {tree.Path("docs"), "2"}, {tree.Path("src"), "1"}}))
        << "each root folder with all beneath it";
}

// The types of each folder add up to its row: its own files to the folder
// view's, all beneath a root folder to the root-folder view's.
TEST(ReportParts, TheTypesOfAFolderAddUpToItsRow) {
    temp::Tree tree;
    PartsTree(tree);
    const Json all = AllViews(tree.root);
    // The lambda returns void, so a failed ASSERT leaves the lambda alone and the loops go on with
    // the next folder.
    auto check = [](const Outcome& part, const Json& row) {
        ASSERT_EQ(part.exitCode, 0) << part.err;
        uint64_t files = 0;
        for (const auto& type : TsvRows(part.out)) files += Number(type[1]);
        EXPECT_EQ(files, row.at("files").get<uint64_t>());
        const std::vector<std::string> totals = Totals(part.err);
        ASSERT_EQ(totals.size(), 4u) << part.err;
        EXPECT_EQ(totals[2], row.at("texts")[2].get<std::string>());
        EXPECT_EQ(totals[3], row.at("texts")[6].get<std::string>() + " on disk");
    };
    for (const Json& folder : ViewRows(all, "folder")) {
        const std::string name = folder.at("name");
        SCOPED_TRACE(name);
        // Folders without files of their own are asked for too: such a part must end with 0, not
        // with the error for an unknown folder, and its file counts must add up to 0.
        check(RunReport({"--folder", name, "--format", "tsv", tree.root}), folder);
        // The options may also follow FOLDER. Without --subtree the part is one folder, however
        // many lie below it.
        EXPECT_EQ(Totals(RunReport({"--folder", name, tree.root, "--format", "csv"}).err)[0], "1 directory");
    }
    bool first = true;
    // The first row is the surveyed folder itself. With --subtree it would take in the whole tree
    // and no longer match its row, so it is asked for without.
    for (const Json& root : ViewRows(all, "root")) {
        const std::string name = root.at("name");
        SCOPED_TRACE(name);
        // The chosen folder's row counts its own files; every other's all beneath it.
        if (first) check(RunReport({"--folder", name, "--format", "tsv", tree.root}), root);
        else check(RunReport({"--folder", name, "--subtree", "--format", "tsv", tree.root}), root);
        first = false;
    }
    // Below the surveyed folder, as a user types it, and the whole tree.
    const Outcome relative = RunReport({"--folder", "src/", "--subtree", "--format", "tsv", tree.root});
    const Outcome full = RunReport({"--folder", tree.Path("src"), "--subtree", "--format", "tsv", tree.root});
    ASSERT_EQ(relative.exitCode, 0) << relative.err;
    // The trailing slash and the relative form must lead to the same folder as its full path.
    EXPECT_EQ(relative.out, full.out);
    EXPECT_EQ(Totals(relative.err)[0], "2 directories") << "src and src/lib, not srcx";
    const Outcome whole = RunReport({"--folder", tree.root, "--subtree", "--format", "tsv", tree.root});
    const Outcome types = RunReport({"--format", "tsv", tree.root});
    EXPECT_EQ(whole.out, types.out) << "the whole tree's types are the type view";
}

// The cross table, read as a spreadsheet reads it: a row per root folder, a
// column per type, largest first, whose rows and columns add up to the
// root-folder and type views to the byte.
TEST(ReportParts, TheCrossTableAddsUpToTheRootFolderAndTypeViews) {
    temp::Tree tree;
    PartsTree(tree);
    const Json all = AllViews(tree.root);
    const Outcome cross = RunReport({"--view", "cross", "--format", "csv", tree.root});
    ASSERT_EQ(cross.exitCode, 0) << cross.err;
    // Lines end in a bare line feed; Python's reader would accept carriage returns too, so this
    // has to be checked on the raw text.
    EXPECT_EQ(cross.out.find('\r'), std::string::npos);
    const Json table = ReadCsv(cross.out);
    std::map<std::string, uint64_t> typeBytes, rootBytes;
    for (const Json& type : ViewRows(all, "type")) typeBytes[type.at("name")] = type.at("bytes");
    for (const Json& root : ViewRows(all, "root")) rootBytes[root.at("name")] = root.at("bytes");
    // One more than the views, for the header row and for the column of folder names. Both sizes
    // are asserted because the loops below index by them.
    ASSERT_EQ(table.size(), rootBytes.size() + 1);
    ASSERT_EQ(table[0].size(), typeBytes.size() + 1);
    EXPECT_EQ(table[0][0], "Folder");
    std::vector<uint64_t> columns(typeBytes.size(), 0);
    // Each cell is added to its row's sum and to its column's. For src the row is 65537 + 1 =
    // 65538 bytes, and the .c files of src, src/lib and srcx make a column of 65545.
    for (size_t r = 1; r < table.size(); ++r) {
        EXPECT_EQ(table[r][0], ViewRows(all, "root")[r - 1].at("name")) << "the root view's rows, in its order";
        uint64_t row = 0;
        for (size_t c = 1; c < table[r].size(); ++c) {
            const uint64_t cell = std::stoull(table[r][c].get<std::string>());
            row += cell;
            columns[c - 1] += cell;
        }
        EXPECT_EQ(row, rootBytes.at(table[r][0])) << table[r][0];
    }
    for (size_t c = 1; c < table[0].size(); ++c) {
        EXPECT_EQ(columns[c - 1], typeBytes.at(table[0][c])) << table[0][c];
        // Compares each type with the one to its left, so it starts at the second. Types of equal
        // size may stand in either order.
        if (c > 1) {
            EXPECT_GE(typeBytes.at(table[0][c - 1]), typeBytes.at(table[0][c])) << "largest first";
        }
    }
    EXPECT_EQ(Totals(cross.err)[1], all.at("totals").at("texts")[1].get<std::string>()) << "the survey's totals";
}

// The output with the time the survey took left out: two runs may differ in it.
std::string WithoutTime(const std::string& output) {
    // Matches times such as "3 s", "0.4 s" and "1 m 05 s". The word boundary keeps it from biting
    // into a word that begins with s. Static, so the pattern is compiled once.
    static const std::regex time("([0-9]+ m )?[0-9]+(\\.[0-9])? s\\b");
    return std::regex_replace(output, time, "TIME");
}

// However many threads list the folders, every part reads the same.
TEST(ReportParts, ListingThreadsChangeNoPart) {
    temp::Tree tree;
    PartsTree(tree);
    // Twenty .c and ten .txt files of 10 to 39 bytes.
    for (int i = 0; i < 30; ++i) tree.File("src/lib/more" + std::to_string(i) + (i % 3 ? ".c" : ".txt"), 10 + i);
    // The first list names its type so that the loop can deduce the element type; the lists after
    // it need not.
    for (const std::vector<std::string>& asked : {std::vector<std::string>{"--view", "cross", "--format", "csv"},
                                                  {"--type", "C source code", "--format", "csv"},
                                                  {"--type", "Plain text document", "--view", "root"},
                                                  {"--folder", "src", "--subtree"}}) {
        SCOPED_TRACE(asked[0] + " " + asked[1]);
        std::vector<std::string> one = asked, many = asked;
        for (auto* args : {&one, &many}) args->push_back(tree.root);
        one.insert(one.begin(), {"--threads", "1"});
        many.insert(many.begin(), {"--threads", "6"});
        const Outcome a = RunReport(one), b = RunReport(many);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        // The last two parts are tables, whose totals line with the time is on standard output, so
        // the time must go before comparing.
        EXPECT_EQ(WithoutTime(a.out), WithoutTime(b.out));
    }
}

// A type or folder that the survey did not meet is an error: one line that
// names it, the usage line, exit 2, nothing on standard output and nothing
// saved.
TEST(ReportParts, AnUnknownTypeOrFolderIsAUsageError) {
    temp::Tree tree;
    PartsTree(tree);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The near misses matter most: "Plain text" is only the beginning of a type's name, .cache
    // exists but is not surveyed, readme.txt is a file, and SRC differs in case, which counts for
    // folders though not for types.
    const Case cases[] = {
        {{"--type", "No Such Type"}, "no files of type \"No Such Type\" in " + tree.root},
        {{"--type", "Plain text"}, "no files of type \"Plain text\""},
        {{"--folder", "missing"}, "no folder missing in " + tree.root + " "},
        {{"--folder", ".cache"}, "no folder .cache"},
        {{"--folder", "readme.txt", "--subtree"}, "no folder readme.txt"},
        {{"--folder", "/"}, "no folder /"},
        {{"--folder", "SRC"}, "no folder SRC"},
    };
    // The survey saved before is left whole, whether the part could be
    // found missing before the survey or only after it.
    temp::Tree out;
    // Kept in a second tree, so that the saved file is not itself part of the survey.
    const std::string saved = out.Path("saved.json");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(saved) << "the survey saved before";
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save", saved, tree.root});
        const Outcome outcome = RunReport(args);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        // rfind with position 0 matches at the very start or not at all.
        EXPECT_EQ(outcome.err.rfind("plinkard-report: " + c.message, 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(ReportUsage()), std::string::npos) << outcome.err;
        std::ifstream in(saved);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the survey saved before") << c.message;
    }
}

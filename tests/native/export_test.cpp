// The rows that leave the program: the row model, the tsv and csv writers
// and the saved document, read back by independent readers.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/survey.h"
#include "fake_platform.h"
#include "results/document_reader.h"
#include "results/export_text.h"
#include "results/result_rows.h"
#include "results/saved_view.h"
#include "results/survey_document.h"
#include "results/tally_display.h"
#include "results/view_mode.h"
#include "run_python.h"
#include "temp_tree.h"

using fake::FakePlatform;

namespace {

// Names that need every rule: a comma, quotes, a tab, line breaks, a
// backslash, non-ASCII letters, and bytes that are no UTF-8.
// clang-format off
const std::vector<std::string> kAwkwardNames = {
    "R/comma, here", "R/say \"hi\"", "R/tab\there", "R/line\nfeed", "R/cr\rlf\r\n", "R/back\\slash",
    "R/caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "R/caf\xe9", "R/plain",
};
// clang-format on

// A survey of a fake tree with one folder of each awkward name.
struct AwkwardSurvey {
    // Sizes run from 1000 to 9000 over the nine names, which with top.txt makes 10 files and 45010
    // bytes. R/locked cannot be listed, so a document made from this survey is incomplete and
    // carries one error.
    AwkwardSurvey() : survey(nullptr, nullptr, fs) {
        fs.Type("txt", "Text Document").Folder("R").File("R/top.txt", 10);
        // The size on disk is one block more than the whole blocks in the size, plus 512: 1000
        // bytes take 4608, 5000 take 8704. It is above the size for each of these files, so mixing
        // up the two numbers shows in a test.
        uint64_t size = 1000;
        for (const std::string& name : kAwkwardNames) {
            // Each takes a whole number of blocks and a little more on disk.
            fs.Folder(name).FileOnDisk(name + "/f.txt", size, (size / 4096 + 1) * 4096 + 512);
            size += 1000;
        }
        fs.Folder("R/locked").Unreadable("R/locked");
        survey.SetRoot("R");
        survey.Prepare();
        survey.Run();
    }
    // Declared before survey because the constructor passes fs to it, and members are initialised
    // in the order of declaration.
    FakePlatform fs;
    Survey survey;
};

// Every field of the view as hex bytes, a row a line, fields by blanks.
std::string HexLines(const ResultView& view) {
    // Hex keeps the tabs, line breaks and blanks inside names from being taken for the separators
    // between fields and rows.
    std::string lines;
    auto line = [&](const std::string* texts) {
        for (int c = 0; c < COLUMN_COUNT; ++c) lines += (c > 0 ? " " : "") + HexBytes(texts[c]);
        lines += "\n";
    };
    line(view.headers);
    for (const ResultRow& row : view.rows) line(row.texts);
    return lines;
}

// 17 significant digits tell any two different doubles apart, and Python's '%.17g' writes the same
// text, so comparing strings compares the doubles exactly. One third gives 0.33333333333333331.
std::string Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// What the readers below print of a file of numbers: the header names, each
// row's name in hex and its numbers read as a spreadsheet would (integers
// and doubles), then the sums of the files and bytes columns.
std::string NumberLines(const ResultView& view) {
    // Must match the output of kPrintNumbers character for character, down to the bar after the
    // last header and the single blanks that Python's print puts between values. A change to
    // either one needs the same change in the other.
    std::string lines;
    for (const std::string& header : NumberHeaders(view)) lines += header + "|";
    lines += "\n";
    uint64_t files = 0, bytes = 0;
    for (const ResultRow& row : view.rows) {
        lines += HexBytes(row.texts[0]) + " " + std::to_string(row.files) + " " + std::to_string(row.bytes) + " " +
                 std::to_string(row.average) + " " + Exact(row.shareOfTotal) + " " + Exact(row.shareOfDisk) + "\n";
        files += row.files;
        bytes += row.bytes;
    }
    lines += "sum " + std::to_string(files) + " " + std::to_string(bytes) + "\n";
    return lines;
}

// The tail of both Python readers. The part before it must set header to a list of strings and
// rows to lists whose first entry is bytes, since name.hex() needs bytes. int() raises an error on
// anything but a whole number, so a formatted size such as the list shows would fail here.
const char kPrintNumbers[] = R"PY(
files = total = 0
print(''.join(h + '|' for h in header))
for row in rows:
    name = row[0]
    n, b, a = int(row[1]), int(row[2]), int(row[3])
    files += n; total += b
    print(name.hex(), n, b, a, '%.17g' % float(row[4]), '%.17g' % float(row[5]))
print('sum', files, total)
)PY";

} // namespace

TEST(ResultRows, HoldTheShownTextsAndTheNumbersInViewOrder) {
    AwkwardSurvey awkward;
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER}) {
        SCOPED_TRACE(mode);
        // Taken once and used for the view and for the checks below, so row r and tally r belong
        // together.
        const std::vector<const TallyNode*> tallies = TalliesOf(awkward.survey, mode);
        const ResultView view = ViewOf(mode, tallies);
        EXPECT_EQ(view.headers[0], mode == VIEW_BYTYPE ? "Type" : "Folder");
        EXPECT_EQ(view.headers[5], "% Disk");
        EXPECT_EQ(view.headers[6], "On Disk");
        // Fatal, because the loop below indexes view.rows by the tallies' count.
        ASSERT_EQ(view.rows.size(), tallies.size());
        uint64_t files = 0, bytes = 0, onDisk = 0;
        double share = 0;
        for (size_t r = 0; r < tallies.size(); ++r) {
            const TallyNode& node = *tallies[r];
            const ResultRow& row = view.rows[r];
            EXPECT_EQ(row.texts[0], node.name->Text());
            EXPECT_EQ(row.texts[2], TotalText(node));
            EXPECT_EQ(row.texts[5], ShareOfDiskText(node));
            EXPECT_EQ(row.texts[6], OnDiskText(node));
            EXPECT_EQ(row.bytes, node.totalBytes);
            EXPECT_EQ(row.bytesOnDisk, node.bytesOnDisk);
            // The share of the disk comes from the files' sizes, not from their space on disk. The
            // fake drive holds 1000000 bytes.
            EXPECT_DOUBLE_EQ(row.shareOfDisk, static_cast<double>(node.totalBytes) / 1000000.0);
            files += row.files;
            bytes += row.bytes;
            onDisk += row.bytesOnDisk;
            share += row.shareOfTotal;
        }
        // Each of the three views splits up the same files, so each mode has to reach the same
        // totals: 10 files and 45010 bytes.
        EXPECT_EQ(files, awkward.survey.fileCount);
        EXPECT_EQ(bytes, awkward.survey.totalBytes);
        EXPECT_EQ(onDisk, awkward.survey.totalBytesOnDisk);
        EXPECT_GT(onDisk, bytes) << "the files take more on disk than their sizes here";
        // Adding rounded fractions need not give exactly 1, hence the tolerance.
        EXPECT_NEAR(share, 1.0, 1e-12) << "the fractions add up as the list's do";
    }
    EXPECT_EQ(ViewOf(VIEW_BYFOLDER, TalliesOf(awkward.survey, VIEW_BYFOLDER)).rows[0].texts[0], "R")
        << "collection order: the walk's";
}

// Python's own csv reader gets back every name exactly and every number as
// a number, BOM and CRLF or not, and the columns add up to the survey's totals.
TEST(ExportText, CsvAndTsvReadBackExactlyWithIndependentReaders) {
    AwkwardSurvey awkward;
    const ResultView view = ViewOf(VIEW_BYFOLDER, TalliesOf(awkward.survey, VIEW_BYFOLDER));
    // 'utf-8-sig' removes a byte order mark if there is one, so one reader serves both layouts.
    // newline='' keeps StringIO from translating the line breaks inside quoted names, which would
    // change R/cr\rlf\r\n before the csv module sees it.
    const std::string csvReader = R"PY(
import csv, io, sys
text = open(sys.argv[1], 'rb').read().decode('utf-8-sig')
lines = list(csv.reader(io.StringIO(text, newline='')))
header, rows = lines[0], [[row[0].encode('utf-8')] + row[1:] for row in lines[1:]]
)PY" + std::string(kPrintNumbers);
    // Splitting on plain tabs and line ends works only because tsv escapes those characters inside
    // names; a raw one would break a row apart. The [:-1] drops the empty piece after the last
    // line end. unescape comes from PYTHON_TSV_UNESCAPE and has to give bytes for the shared tail.
    const std::string tsvReader = R"PY(
import csv, sys
)PY" + std::string(PYTHON_TSV_UNESCAPE) +
                                  R"PY(
text = open(sys.argv[1], 'rb').read().decode('utf-8-sig')
lines = [line.split('\t') for line in text.split('\r\n' if '\r\n' in text else '\n')[:-1]]
header, rows = lines[0], [[unescape(row[0])] + row[1:] for row in lines[1:]]
)PY" + std::string(kPrintNumbers);
    // Both extremes: neither a byte order mark nor CRLF, then both.
    for (const TextLayout layout : {TextLayout{false, false}, TextLayout{true, true}}) {
        SCOPED_TRACE(layout.crlf);
        const std::string csv = CsvText(view, layout);
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the mark.
        EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0) == 0, layout.byteOrderMark);
        // csv writes a name that is not UTF-8 as tsv does, so compare with that.
        ResultView readable = view;
        // Only R/caf\xe9 changes: its last byte opens a UTF-8 sequence that never continues. The
        // csv reader does not undo the tsv escaping, so the escaped form is what it should report.
        // The tsv reader does undo it and is compared with the untouched view.
        for (ResultRow& row : readable.rows)
            row.texts[0] = IsUtf8(row.texts[0]) ? row.texts[0] : TsvField(row.texts[0]);
        EXPECT_EQ(Python(csvReader, csv), NumberLines(readable));
        EXPECT_EQ(Python(tsvReader, TsvText(view, layout)), NumberLines(view));
    }
    // Ties the numbers to the survey itself and not just to the view they were written from: "sum
    // 10 45010".
    const std::string sums = "sum " + std::to_string(awkward.survey.fileCount) + " " +
                             std::to_string(awkward.survey.totalBytes) + "\n";
    EXPECT_NE(NumberLines(view).find(sums), std::string::npos) << "the columns add up to the survey's totals";
    // The header is 75 characters, and the 76th is the line end. Without a layout that is a bare
    // line feed, with no byte order mark before the text.
    EXPECT_EQ(CsvText(view).substr(0, 76),
              "Folder,Files,Bytes,Average bytes,Share of total,Share of disk,Bytes on disk\n");

    // The clipboard's text holds the texts as shown, only tabs and line
    // breaks made blanks.
    const std::string pasted = PasteText(view);
    EXPECT_EQ(pasted.substr(0, 50), "Folder\tFiles\tSize\tAverage\t% Total\t% Disk\tOn Disk\r\n");
    EXPECT_NE(pasted.find("\r\nR/back\\slash\t"), std::string::npos) << "no escaping of a backslash";
    EXPECT_NE(pasted.find("\r\nR/tab here\t"), std::string::npos);
    // Each byte of a break becomes one blank, so the \r\n that ends this name leaves two before
    // the tab.
    EXPECT_NE(pasted.find("\r\nR/cr lf  \t"), std::string::npos);
    EXPECT_NE(pasted.find("\r\nR/caf\xe9\t"), std::string::npos) << "the bytes as the list has them";

    // Quoting by RFC 4180, and only where needed.
    EXPECT_EQ(CsvField("plain"), "plain");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvField("cr\rhere"), "\"cr\rhere\"");
    // A control character, a tab among them, is kept as it is, inside quotes.
    EXPECT_EQ(CsvField("tab\tkept"), "\"tab\tkept\"");
    EXPECT_EQ(CsvField("\x1b]0;t\a\x7f\xc2\x9b"), "\"\x1b]0;t\a\x7f\xc2\x9b\"");
    // The first field of the layout is crlf and the second byteOrderMark: this text starts
    // directly with the header and has \r\n at position 75.
    EXPECT_EQ(CsvText(view, {true, false}).substr(0, 75),
              "Folder,Files,Bytes,Average bytes,Share of total,Share of disk,Bytes on disk");
    EXPECT_EQ(CsvText(view, {true, false}).substr(75, 2), "\r\n");
    // Shares as the shortest fraction that reads back to the same double.
    for (double share : {0.0, 1.0, 0.25, 1.0 / 3.0, 1e-5, 0.1 + 0.2})
        EXPECT_EQ(std::stod(FractionText(share)), share) << FractionText(share);
    // Neither padding zeros nor a decimal point where none is needed.
    EXPECT_EQ(FractionText(0.25), "0.25");
    EXPECT_EQ(FractionText(1.0), "1");
}

TEST(SurveyDocument, TimesAreUtcIso8601) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // The start of the epoch, the leap day of 2000 (a century year that has one), the first of
    // March in 2100 (a century year without one), and a second before the epoch, which must count
    // back into the previous day. The 2100 value does not fit in 32 signed bits.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},          {951782400, "2000-02-29T00:00:00Z"}, {1798759679, "2026-12-31T23:27:59Z"},
        {4107542400, "2100-03-01T00:00:00Z"}, {-1, "1969-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoUtc(c.seconds), c.text);
        // None of the cases is 7 seconds, so a parser that returned true without storing a result
        // would be noticed. Starting from 0 would hide that in the first case.
        int64_t back = 7;
        EXPECT_TRUE(ParseIsoUtc(c.text, &back)) << c.text;
        EXPECT_EQ(back, c.seconds) << c.text;
    }
    int64_t unused = 0;
    // Nothing, a date alone, a time without its Z, a month 13, and a blank after a correct time:
    // the whole text has to fit the form.
    for (const char* bad : {"", "2026-12-22", "2026-12-22T09:48:00", "2026-13-01T00:00:00Z", "2026-12-22T09:48:00Z "})
        EXPECT_FALSE(ParseIsoUtc(bad, &unused)) << bad;
}

// Written by nlohmann, read by Python's json and by the document's own
// reader: the same rows, exact names, every field.
TEST(SurveyDocument, RoundTripsEveryFieldAndExactNames) {
    AwkwardSurvey awkward;
    std::vector<ResultView> views;
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER})
        views.push_back(ViewOf(mode, TalliesOf(awkward.survey, mode)));
    // Set after the run, so only the recorded text changes and root stays "R". The byte FF never
    // occurs in UTF-8, which forces the document to keep the given root as bytes as well.
    awkward.survey.givenRoot = "R/ \xff";
    const SurveyDocument written = DocumentOf(awkward.survey, views);
    EXPECT_FALSE(written.complete) << "R/locked could not be listed";
    ASSERT_EQ(written.errors.size(), 1u);
    EXPECT_EQ(written.errors[0].folder, "R/locked");
    EXPECT_EQ(written.errors[0].reason, "access denied");
    EXPECT_TRUE(written.capacityKnown);
    EXPECT_EQ(written.capacity, 1000000u);
    EXPECT_EQ(written.free, 250000u);
    // JSON strings cannot hold arbitrary bytes, so a name that is not UTF-8 carries its exact
    // bytes as hex in nameBytes. The Python script below prefers that field and otherwise encodes
    // the plain name, and its strict decode fails on any stray byte in the document.
    const std::string json = JsonText(written);

    // Python reads it as strict UTF-8 JSON and finds each name's exact bytes.
    const std::string names = Python(R"PY(
import json, sys
doc = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'))
for row in doc['views']['folder']:
    print(bytes.fromhex(row['nameBytes']).hex() if 'nameBytes' in row else row['name'].encode('utf-8').hex())
print(doc['format'], doc['root']['givenBytes'], doc['errors'][0]['reason'], doc['free'])
)PY",
                                     json);
    // views[1] is the folder view, by the order of the modes above, and so matches
    // doc['views']['folder']. The final line holds the format number, the given root in hex, the
    // error's reason and the free space.
    std::string expected;
    for (const ResultRow& row : views[1].rows) expected += HexBytes(row.texts[0]) + "\n";
    expected += "2 " + HexBytes("R/ \xff") + " access denied 250000\n";
    EXPECT_EQ(names, expected);

    SurveyDocument read;
    std::string error;
    ASSERT_TRUE(ReadJsonDocument(json, &read, &error)) << error;
    EXPECT_EQ(read.program, "Plinkard");
    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.started, written.started);
    EXPECT_EQ(read.finished, written.finished);
    EXPECT_EQ(read.givenRoot, "R/ \xff");
    EXPECT_EQ(read.root, "R");
    EXPECT_EQ(read.complete, false);
    EXPECT_EQ(read.cancelled, false);
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_EQ(read.errors[0].folder, "R/locked");
    EXPECT_EQ(read.capacity, written.capacity);
    EXPECT_EQ(read.freeKnown, true);
    EXPECT_EQ(read.files, written.files);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.bytesOnDisk, written.bytesOnDisk);
    for (int t = 0; t < kTotalsTexts; ++t) EXPECT_EQ(read.totalTexts[t], written.totalTexts[t]);
    // Fatal, since the loop below indexes three views.
    ASSERT_EQ(read.views.size(), 3u);
    for (size_t v = 0; v < 3; ++v) {
        EXPECT_EQ(read.views[v].mode, views[v].mode);
        // Covers the headers and all the shown texts; the numbers behind them are compared one by
        // one below.
        EXPECT_EQ(HexLines(read.views[v]), HexLines(views[v])) << "the same rows, exactly";
        for (size_t r = 0; r < views[v].rows.size(); ++r) {
            EXPECT_EQ(read.views[v].rows[r].files, views[v].rows[r].files);
            EXPECT_EQ(read.views[v].rows[r].average, views[v].rows[r].average);
            EXPECT_EQ(read.views[v].rows[r].bytesOnDisk, views[v].rows[r].bytesOnDisk);
            // Plain equality on doubles, on purpose: the JSON has to carry enough digits to give
            // back the same value.
            EXPECT_EQ(read.views[v].rows[r].shareOfTotal, views[v].rows[r].shareOfTotal) << "shares read back exactly";
        }
    }
}

TEST(SurveyDocument, UnknownCapacityIsNullAndBadDocumentsAreRefused) {
    FakePlatform fs;
    fs.Folder("R").File("R/a.txt", 5);
    // The platform cannot tell the drive's size or free space. The document then has to say null,
    // since 0 would read as a known value.
    fs.hasCapacity = false;
    fs.hasFreeSpace = false;
    Survey survey(nullptr, nullptr, fs);
    survey.SetRoot("R");
    survey.Run();
    const std::string json = JsonText(DocumentOf(survey, {}));
    const nlohmann::json parsed = nlohmann::json::parse(json);
    EXPECT_TRUE(parsed["capacity"].is_null());
    EXPECT_TRUE(parsed["free"].is_null());
    EXPECT_EQ(parsed["complete"], true);
    // Empty lists stay an array and an object instead of null or a missing key, so a reader can
    // walk them without a special case.
    EXPECT_EQ(parsed["errors"], nlohmann::json::array());
    EXPECT_EQ(parsed["views"], nlohmann::json::object());

    // Each bad document is a copy of the good one with a single thing spoiled, so the error can
    // have only that cause.
    nlohmann::json newer = parsed;
    newer["format"] = 3;
    nlohmann::json noTotals = parsed;
    noTotals.erase("totals");
    nlohmann::json badTime = parsed;
    badTime["started"] = "yesterday";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {newer.dump(), "format 3 is newer than this program reads (2)"},
        {noTotals.dump(), "/totals: missing"},
        {badTime.dump(), "/started: must be a UTC time such as 2026-12-22T09:48:00Z, not the text \"yesterday\""},
        {json.substr(0, json.size() / 2), "the document ends here: it was cut short"},
    };
    for (const Case& c : cases) {
        SurveyDocument read;
        // A marker the survey cannot produce, as it has one file. It is still there after a
        // refusal only if the reader leaves the caller's document alone until all of the text is
        // accepted.
        read.files = 77;
        std::string error;
        EXPECT_FALSE(ReadJsonDocument(c.text, &read, &error)) << c.error;
        // Looks for the expected words anywhere in the message, so it may say more around them.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(read.files, 77u) << "nothing is taken from a refused document";
    }
}

// A document of format 1 (no sizes on disk, six texts a row, four totals)
// still reads: the same rows and totals, nothing on disk.
TEST(SurveyDocument, FormatOneStillReads) {
    AwkwardSurvey awkward;
    std::vector<ResultView> views;
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER})
        views.push_back(ViewOf(mode, TalliesOf(awkward.survey, mode)));
    const SurveyDocument written = DocumentOf(awkward.survey, views);
    // An old document is made from a current one by taking out what format 1 did not have, so all
    // the rest can be compared with what was written.
    nlohmann::json old = nlohmann::json::parse(JsonText(written));
    old["format"] = 1;
    old.erase("choices");
    old.erase("leftOut");
    nlohmann::json& totals = old["totals"];
    for (const char* key : {"bytesOnDisk", "repeatedFolders", "otherFileSystems", "onlineOnly", "sizesTooLarge"})
        totals.erase(key);
    // Erasing entry 3, the size on disk, moves the time from place 4 to place 3. The reader has to
    // put it back at 4 and leave 3 empty, as checked below.
    totals["texts"].erase(3);
    for (auto& [name, rows] : old["views"].items()) {
        for (nlohmann::json& row : rows) {
            row.erase("bytesOnDisk");
            // On Disk is column 6, the last one, so the six texts before it keep their places.
            row["texts"].erase(6);
        }
    }
    SurveyDocument read;
    std::string error;
    ASSERT_TRUE(ReadJsonDocument(old.dump(), &read, &error)) << error;
    EXPECT_EQ(read.format, 1);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.bytesOnDisk, 0u);
    EXPECT_EQ(read.totalTexts[2], written.totalTexts[2]);
    EXPECT_EQ(read.totalTexts[3], "") << "no size on disk was saved";
    EXPECT_EQ(read.totalTexts[4], written.totalTexts[4]) << "the time, where it always was";
    ASSERT_EQ(read.views.size(), 3u);
    for (size_t v = 0; v < 3; ++v) {
        ASSERT_EQ(read.views[v].rows.size(), views[v].rows.size());
        for (size_t r = 0; r < views[v].rows.size(); ++r) {
            const ResultRow& row = read.views[v].rows[r];
            // The columns before On Disk, the six that a format 1 row holds.
            for (int c = 0; c < ON_DISK_COLUMN; ++c) EXPECT_EQ(row.texts[c], views[v].rows[r].texts[c]);
            EXPECT_EQ(row.texts[ON_DISK_COLUMN], "");
            EXPECT_EQ(row.bytes, views[v].rows[r].bytes);
            EXPECT_EQ(row.bytesOnDisk, 0u);
        }
    }
    // Format 2 asks for what it holds.
    nlohmann::json incomplete = nlohmann::json::parse(JsonText(written));
    // The field whose absence was accepted above is required here: what may be missing depends on
    // the format number the document states.
    incomplete["views"]["folder"][0].erase("bytesOnDisk");
    EXPECT_FALSE(ReadJsonDocument(incomplete.dump(), &read, &error));
    EXPECT_NE(error.find("bytesOnDisk"), std::string::npos) << error;
}

TEST(SavedView, SuggestedNamesAndTheFilesBytes) {
    struct Case {
        std::string root;
        char separator;
        int mode;
        SaveFormat format;
        std::string name;
    };
    // The name is the last part of the root, with a closing separator ignored. A drive root keeps
    // only its letter, because the colon is dropped, and "/" has no part to use, so the program's
    // name stands in. Commas and non-ASCII letters stay. Tsv files end in .txt.
    const Case cases[] = {
        {"C:\\Users\\ann\\Documents", '\\', VIEW_BYTYPE, SaveFormat::Csv, "Documents - by type.csv"},
        {"C:\\Users\\ann\\Documents\\", '\\', VIEW_BYFOLDER, SaveFormat::Tsv, "Documents - by folder.txt"},
        {"C:\\", '\\', VIEW_BYROOTFOLDER, SaveFormat::Json, "C - by root folder.json"},
        {"/home/ann/caf\xc3\xa9, notes", '/', VIEW_BYTYPE, SaveFormat::Csv, "caf\xc3\xa9, notes - by type.csv"},
        {"/", '/', VIEW_BYFOLDER, SaveFormat::Csv, "Plinkard - by folder.csv"},
    };
    for (const Case& c : cases) EXPECT_EQ(SuggestedFileName(c.root, c.separator, c.mode, c.format), c.name) << c.root;

    // name is what was entered, type the file type selected beside it, and format the one expected
    // to be written.
    struct Chosen {
        std::string name;
        SaveFormat type;
        SaveFormat format;
    };
    // clang-format off
    const Chosen chosen[] = {
        {"C:\\a\\b.csv", SaveFormat::Json, SaveFormat::Csv}, {"b.TSV", SaveFormat::Csv, SaveFormat::Tsv},
        {"b.txt", SaveFormat::Json, SaveFormat::Tsv},          {"b.Json", SaveFormat::Tsv, SaveFormat::Json},
        {"b", SaveFormat::Tsv, SaveFormat::Tsv},               {"b.xlsx", SaveFormat::Json, SaveFormat::Json},
        {"C:\\a.csv\\b", SaveFormat::Tsv, SaveFormat::Tsv},
    };
    // clang-format on
    for (const Chosen& c : chosen) EXPECT_EQ(SaveFormatFor(c.name, c.type), c.format) << c.name;

    AwkwardSurvey awkward;
    std::vector<ResultView> views;
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER})
        views.push_back(ViewOf(mode, TalliesOf(awkward.survey, mode)));
    const SurveyDocument document = DocumentOf(awkward.survey, views);
    // Saved csv and tsv files use CRLF and a byte order mark, unlike the text CsvText gives
    // without a layout.
    EXPECT_EQ(SavedText(document, VIEW_BYFOLDER, SaveFormat::Csv), CsvText(views[1], {true, true}));
    EXPECT_EQ(SavedText(document, VIEW_BYROOTFOLDER, SaveFormat::Tsv), TsvText(views[2], {true, true}));
    EXPECT_EQ(SavedText(document, VIEW_BYTYPE, SaveFormat::Json), JsonText(document))
        << "every view, whichever is shown";
    // A document that lacks the wanted view still gives a header line, with its first column named
    // after the mode.
    EXPECT_EQ(SavedText(DocumentOf(awkward.survey, {}), VIEW_BYTYPE, SaveFormat::Csv),
              "\xEF\xBB\xBFType,Files,Bytes,Average bytes,Share of total,Share of disk,Bytes on disk\r\n");
}

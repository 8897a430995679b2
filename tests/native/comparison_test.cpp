// Comparing a survey with a saved one: how rows pair, what each compared
// row says, the texts of a change, the order of the rows, the JSON of a
// comparison, and the report's --save and --compare on real trees.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/saved_files.h"
#include "engine/survey.h"
#include "fake_platform.h"
#include "report/report_options.h"
#include "results/document_reader.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "results/comparison_json.h"
#include "results/survey_comparison.h"
#include "results/survey_document.h"
#include "results/view_mode.h"
#include "run_report.h"
#include "temp_tree.h"

namespace fs = std::filesystem;

namespace {

// A tree surveyed, then changed: a file grown, a file shrunk, a folder
// added with a new type, a folder removed with the last file of its type, a
// subfolder gone and another come, and a folder of one empty file that now
// has bytes. `now` picks the changed tree; `root` where it stands.
void Tree(fake::FakePlatform& platform, bool now, const std::string& root = "/r") {
    // Both trees hold eight files: two go (o.txt, p.png) and two come (d.txt, n.html), so the
    // totals show 0 files changed although most rows differ. The bytes go from 19100 to 13500, a
    // change of -5600. Editing any size here shifts the expected tables below and the totals texts
    // in the tests.
    platform.Type("txt", "Text").Type("png", "PNG").Type("mp3", "MP3").Type("html", "HTML");
    platform.Folder(root).File(root + "/keep.txt", 1000);
    platform.Folder(root + "/docs").File(root + "/docs/a.txt", now ? 5000 : 3000).File(root + "/docs/b.txt", 2000);
    if (now) platform.Folder(root + "/docs/deep").File(root + "/docs/deep/d.txt", 300);
    else platform.Folder(root + "/docs/old").File(root + "/docs/old/o.txt", 100);
    if (!now) platform.Folder(root + "/pics").File(root + "/pics/p.png", 4000);
    platform.Folder(root + "/music").File(root + "/music/s.mp3", now ? 1000 : 6000).File(root + "/music/t.mp3", 3000);
    // The folder exists on both sides but held 0 bytes then. That gives a row whose state is
    // "grown" while its percentage is "n/a", as there is no size to divide by.
    platform.Folder(root + "/empty").File(root + "/empty/z.txt", now ? 500 : 0);
    if (now) platform.Folder(root + "/new").File(root + "/new/n.html", 700);
}

// The saved document of a survey, written and read back as a later run would.
SurveyDocument Saved(fake::FakePlatform& platform, const std::string& root, int64_t started, uint64_t freeSpace) {
    // Must be set before the survey runs, which is when the platform is asked. The caller passes a
    // different value for each side so that the change in free space is known.
    platform.freeSpace = freeSpace;
    Survey survey(nullptr, nullptr, platform);
    survey.SetRoot(root.c_str());
    survey.Prepare();
    survey.Run();
    // Overwrites the time that the run itself recorded, so that the interval and the dates in the
    // totals line are fixed and can be compared as text.
    survey.startedAt = started;
    std::vector<ResultView> views;
    // Relies on the three view constants being consecutive, with the type view first. The
    // documents therefore hold their views in that order, which a later test uses when it keeps
    // only the first one.
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
        views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    // Going through the JSON text rather than using the document directly means that each
    // comparison test also depends on the writer and the reader agreeing.
    SurveyDocument read;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one. After a failure the caller gets whatever was read and its
    // own checks fail too.
    EXPECT_TRUE(ReadJsonDocument(JsonText(DocumentOf(survey, std::move(views))), &read, &error)) << error;
    return read;
}

// One row as a test table states it. The counts and sizes are numbers, while the change and the
// percentage are the texts a user reads, so rounding is checked along with the arithmetic.
struct Expected {
    std::string key; // the folder below the root, or the type
    const char* state;
    uint32_t filesThen, filesNow;
    uint64_t bytesThen, bytesNow;
    const char* change;
    const char* percent;
};

// Each compared row of a view by its key, as "state files bytes change
// percent"; a gone row is named as it was then.
std::map<std::string, std::string> ByKey(const ComparedView& view, const std::string& root,
                                         const std::string& thenRoot = "/r") {
    // Keyed by the path below the root, so the order of the rows plays no part here and one table
    // of expectations serves trees at different roots. Two rows with the same key would leave just
    // one entry.
    std::map<std::string, std::string> rows;
    for (const ComparedRow& row : view.rows) {
        // The texts come in column order: name, files then, files now, size then, size now,
        // change, percentage, state. Hence 5, 6 and 7 below are the change, the percentage and the
        // state.
        const std::vector<std::string> texts = ComparedTexts(row);
        // A gone row still carries its old path, so the old root has to be cut from it. With the
        // tree now at /backup/r2, "/r/pics" gives "pics" only when measured against "/r".
        rows[std::string(ComparisonKey(view.mode, *row.name, row.now ? root : thenRoot))] =
            texts[7] + " " + std::to_string(row.filesThen) + ">" + std::to_string(row.filesNow) + " " +
            std::to_string(row.bytesThen) + ">" + std::to_string(row.bytesNow) + " " + texts[5] + " " + texts[6];
    }
    return rows;
}

// Builds strings in exactly the format of the overload above, so that the two maps compare
// directly and a failure prints readable rows. A change to one format has to be made in the other.
std::map<std::string, std::string> ByKey(const std::vector<Expected>& expected) {
    std::map<std::string, std::string> rows;
    for (const Expected& e : expected) {
        rows[e.key] = std::string(e.state) + " " + std::to_string(e.filesThen) + ">" + std::to_string(e.filesNow) +
                      " " + std::to_string(e.bytesThen) + ">" + std::to_string(e.bytesNow) + " " + e.change + " " +
                      e.percent;
    }
    return rows;
}

const std::vector<Expected>& ExpectedTypes() {
    // Percentages and sizes are cut, not rounded: MP3 loses 5000 of 9000 bytes, which is 55.5 per
    // cent and reads "-55 %", and PNG loses 4000 bytes, 3.906 KB, which reads "-3.90 KB".
    static const std::vector<Expected> rows = {
        {"Text", "grown", 5, 5, 6100, 8800, "+2.63 KB", "+44 %"},
        {"PNG", "gone", 1, 0, 4000, 0, "-3.90 KB", "-100 %"},
        {"MP3", "shrunk", 2, 2, 9000, 4000, "-4.88 KB", "-55 %"},
        {"HTML", "new", 0, 1, 0, 700, "+700 bytes", "n/a"},
    };
    return rows;
}

const std::vector<Expected>& ExpectedFolders() {
    // Each folder counts its own files only: docs goes from 3000 + 2000 to 5000 + 2000 bytes, and
    // docs/old and docs/deep have rows of their own. The empty key is the root itself with
    // keep.txt.
    static const std::vector<Expected> rows = {
        {"", "same", 1, 1, 1000, 1000, "0 bytes", "0 %"},
        {"docs", "grown", 2, 2, 5000, 7000, "+1.95 KB", "+40 %"},
        {"docs/old", "gone", 1, 0, 100, 0, "-100 bytes", "-100 %"},
        {"docs/deep", "new", 0, 1, 0, 300, "+300 bytes", "n/a"},
        {"pics", "gone", 1, 0, 4000, 0, "-3.90 KB", "-100 %"},
        {"music", "shrunk", 2, 2, 9000, 4000, "-4.88 KB", "-55 %"},
        {"empty", "grown", 1, 1, 0, 500, "+500 bytes", "n/a"},
        {"new", "new", 0, 1, 0, 700, "+700 bytes", "n/a"},
    };
    return rows;
}

const std::vector<Expected>& ExpectedRootFolders() {
    // Here a top folder includes all beneath it, so docs takes in its subfolders: 3000 + 2000 +
    // 100 = 5100 then and 5000 + 2000 + 300 = 7300 now. The subfolder that went and the one that
    // came leave no rows, and the count stays at 3.
    static const std::vector<Expected> rows = {
        {"", "same", 1, 1, 1000, 1000, "0 bytes", "0 %"},
        {"docs", "grown", 3, 3, 5100, 7300, "+2.14 KB", "+43 %"},
        {"pics", "gone", 1, 0, 4000, 0, "-3.90 KB", "-100 %"},
        {"music", "shrunk", 2, 2, 9000, 4000, "-4.88 KB", "-55 %"},
        {"empty", "grown", 1, 1, 0, 500, "+500 bytes", "n/a"},
        {"new", "new", 0, 1, 0, 700, "+700 bytes", "n/a"},
    };
    return rows;
}

std::string ReadAll(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string, with no error of its own.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Comparison, EveryStateWithItsNumbersInEveryView) {
    fake::FakePlatform thenTree, nowTree;
    Tree(thenTree, false);
    Tree(nowTree, true);
    // Three days and two hours apart, with 5,000 bytes less free.
    const SurveyDocument then = Saved(thenTree, "/r", 1700000000, 250000);
    const SurveyDocument now = Saved(nowTree, "/r", 1700000000 + 3 * 86400 + 7200, 245000);
    SurveyComparison comparison;
    std::string error;
    // The views of the result follow the order of this list, not that of the documents, so the
    // indices 0, 1 and 2 below are type, folder and root folder.
    ASSERT_TRUE(CompareDocuments(then, now, {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER}, &comparison, &error))
        << error;
    ASSERT_EQ(comparison.views.size(), 3u);
    EXPECT_EQ(ByKey(comparison.views[0], "/r"), ByKey(ExpectedTypes()));
    EXPECT_EQ(ByKey(comparison.views[1], "/r"), ByKey(ExpectedFolders()));
    EXPECT_EQ(ByKey(comparison.views[2], "/r"), ByKey(ExpectedRootFolders()));
    // What is there now comes in its own order, what is gone after it.
    const std::vector<ComparedRow>& folders = comparison.views[1].rows;
    // Fatal, because the next two checks index the rows. Six folders exist now, so the two gone
    // ones must stand at 6 and 7.
    ASSERT_EQ(folders.size(), 8u);
    EXPECT_EQ(*folders[6].name, "/r/docs/old");
    EXPECT_EQ(*folders[7].name, "/r/pics");
    // The size change is 13500 - 19100 = -5600 bytes, or -5.46 KB. Free space fell by 5000 bytes,
    // or -4.88 KB. The interval is kept to its two largest units.
    EXPECT_EQ(ComparisonTotalsLine(comparison),
              "0 files   -5.46 KB   free space -4.88 KB   3 d, 2 h since the saved survey "
              "(2023-11-14T22:13:20Z to 2023-11-18T00:13:20Z)");

    // A copy of the tree elsewhere pairs the same way.
    fake::FakePlatform copyTree;
    Tree(copyTree, true, "/backup/r2");
    const SurveyDocument copy = Saved(copyTree, "/backup/r2", 1700000000, 245000);
    // The same result object is used again, and the list has one view this time. The folder view
    // is then at index 0, which holds only if the call replaces the earlier views and does not add
    // to them.
    ASSERT_TRUE(CompareDocuments(then, copy, {VIEW_BYFOLDER}, &comparison, &error)) << error;
    EXPECT_EQ(ByKey(comparison.views[0], "/backup/r2"), ByKey(ExpectedFolders()));
    // CompareDocuments has just accepted two different roots. Refusing such a pair is left to the
    // caller: the report command does so with exit code 2 unless it is given --any-root.
    EXPECT_FALSE(SameRoot(then.root, copy.root));

    // A document compared with itself: nothing changed anywhere.
    ASSERT_TRUE(CompareDocuments(now, now, {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER}, &comparison, &error));
    for (const ComparedView& view : comparison.views) {
        for (const ComparedRow& row : view.rows) {
            EXPECT_EQ(row.State(), ChangeState::Same) << *row.name;
            EXPECT_EQ(ComparedTexts(row)[5], "0 bytes") << *row.name;
        }
    }
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The dates that follow in the line are left out of the check.
    EXPECT_EQ(ComparisonTotalsLine(comparison)
                  .rfind("0 files   0 bytes   free space 0 bytes   0 s since the saved survey", 0),
              0u)
        << ComparisonTotalsLine(comparison);

    // A view the saved survey lacks is named.
    SurveyDocument typesOnly = then;
    // Keeps the first view alone, which is the type view because Saved adds the views in the order
    // of their constants.
    typesOnly.views.resize(1);
    EXPECT_FALSE(CompareDocuments(typesOnly, now, {VIEW_BYFOLDER}, &comparison, &error));
    EXPECT_EQ(error, "the saved survey holds no \"folder\" view");
}

TEST(Comparison, KeysAndPairing) {
    struct KeyCase {
        int mode;
        const char* name;
        const char* root;
        const char* key;
    };
    // A root is cut off only where a separator ends it: "/data2/x" is not below "/data" and keeps
    // its whole path. Roots that end in a separator themselves ("C:\", "/") and the empty root
    // must not cost the key its first letter.
    const KeyCase keys[] = {
        {VIEW_BYFOLDER, "/r/a/b", "/r", "a/b"},
        {VIEW_BYFOLDER, "/r", "/r", ""},
        {VIEW_BYROOTFOLDER, "C:\\Users\\ann", "C:\\Users", "ann"},
        {VIEW_BYFOLDER, "C:\\Windows", "C:\\", "Windows"},
        {VIEW_BYFOLDER, "/usr/lib", "/", "usr/lib"},
        {VIEW_BYFOLDER, "/usr", "", "usr"},
        {VIEW_BYFOLDER, "/data2/x", "/data", "/data2/x"}, // another folder
        {VIEW_BYFOLDER, "/elsewhere", "/r", "/elsewhere"},
        {VIEW_BYTYPE, "/r/Text", "/r", "/r/Text"}, // a type is its name
    };
    for (const KeyCase& c : keys) EXPECT_EQ(ComparisonKey(c.mode, c.name, c.root), c.key) << c.name << " in " << c.root;

    // In the result, thenOfNow has one entry for each row of now: the index of its partner in
    // then, or -1 for a new row. The list gone holds the indices in then that no row of now took.
    struct PairCase {
        const char* what;
        int mode;
        std::vector<std::string_view> then, now;
        std::vector<int32_t> thenOfNow;
        std::vector<uint32_t> gone;
    };
    // In the first case "text document" takes row 0, JPEG finds nothing and gets -1, and PNG, row
    // 1, is left over as gone. Where a key occurs twice, each row is paired at most once: the
    // first pair is made and the surplus row counts as gone or new.
    const PairCase pairs[] = {
        {"types ignore case", VIEW_BYTYPE, {"Text Document", "PNG"}, {"text document", "JPEG"}, {0, -1}, {1}},
        {"folders do not", VIEW_BYFOLDER, {"Docs", "a"}, {"docs", "a"}, {-1, 1}, {0}},
        {"a key twice then", VIEW_BYFOLDER, {"a", "a"}, {"a"}, {0}, {1}},
        {"a key twice now", VIEW_BYROOTFOLDER, {"a"}, {"a", "a"}, {0, -1}, {}},
        {"nothing then", VIEW_BYFOLDER, {}, {"a", "b"}, {-1, -1}, {}},
        {"nothing now", VIEW_BYTYPE, {"x", "y"}, {}, {}, {0, 1}},
    };
    for (const PairCase& c : pairs) {
        const RowMatch match = MatchRows(c.mode, c.then, c.now);
        EXPECT_EQ(match.thenOfNow, c.thenOfNow) << c.what;
        EXPECT_EQ(match.gone, c.gone) << c.what;
    }
    // The roots of a drive path match without regard to letter case, although the folder keys
    // below them do not. The second check makes sure that a root which merely begins another is
    // not taken for it.
    EXPECT_TRUE(SameRoot("C:\\Users\\Ann", "c:\\users\\ann"));
    EXPECT_FALSE(SameRoot("/data", "/data2"));
}

TEST(Comparison, TextsOfAChange) {
    struct ChangeCase {
        int64_t bytes;
        const char* automatic;
        const char* kilobytes;
    };
    // The automatic unit cuts to two decimals, so -1025 bytes is "-1.00 KB", while kilobytes round
    // away from zero, so it is "-2 Kb" and a single byte is "+1 Kb". The smallest 64-bit value is
    // included because its magnitude, 2 to the power of 63, does not fit the signed type, and
    // negating it there would overflow.
    for (const ChangeCase& c : {ChangeCase{0, "0 bytes", "0 Kb"},
                                {1, "+1 byte", "+1 Kb"},
                                {-1, "-1 byte", "-1 Kb"},
                                {1024, "+1.00 KB", "+1 Kb"},
                                {-1025, "-1.00 KB", "-2 Kb"},
                                {1263616, "+1.20 MB", "+1,234 Kb"},
                                {INT64_MIN, "-8.00 EB", "-9,007,199,254,740,992 Kb"}}) {
        EXPECT_EQ(FormatChange(c.bytes), c.automatic) << c.bytes;
        EXPECT_EQ(FormatChange(c.bytes, SizeUnits::Kilobytes), c.kilobytes) << c.bytes;
    }
    struct PercentCase {
        bool then, now;
        uint64_t bytesThen, bytesNow;
        const char* text;
    };
    // The sign survives when the number is cut to zero: 1000 to 1004 is 0.4 per cent and reads "+0
    // %", whereas plain "0 %" means no change in size. From a size of 0 there is no percentage,
    // except that 0 to 0 is "0 %" for a row that existed before; a new row reads "n/a" even with 0
    // bytes.
    for (const PercentCase& c : {PercentCase{true, true, 1000, 1004, "+0 %"},
                                 {true, true, 1000, 1000, "0 %"},
                                 {true, true, 1000, 999, "-0 %"},
                                 {true, false, 1000, 0, "-100 %"},
                                 {true, true, 0, 0, "0 %"},
                                 {false, true, 0, 5, "n/a"},
                                 {false, true, 0, 0, "n/a"},
                                 {true, true, 0, 5, "n/a"},
                                 {true, true, 100, 1000, "+900 %"},
                                 {true, true, 1, 20000, "+1,999,900 %"},
                                 {true, true, 3, 2, "-33 %"}}) {
        ComparedRow row;
        row.then = c.then;
        row.now = c.now;
        row.bytesThen = c.bytesThen;
        row.bytesNow = c.bytesNow;
        EXPECT_EQ(PercentText(row), c.text) << c.bytesThen << " to " << c.bytesNow;
    }
    struct IntervalCase {
        int64_t seconds;
        const char* text;
    };
    // The two largest units are shown and the rest is dropped: 3 days, 4 hours and 5 seconds gives
    // "3 d, 4 h". Values on each side of a minute, an hour and a day check where the units switch,
    // and days are not turned into anything larger.
    for (const IntervalCase& c : {IntervalCase{0, "0 s"},
                                  {59, "59 s"},
                                  {60, "1 m, 0 s"},
                                  {3599, "59 m, 59 s"},
                                  {3600, "1 h, 0 m"},
                                  {86399, "23 h, 59 m"},
                                  {86400 * 3 + 3600 * 4 + 5, "3 d, 4 h"},
                                  {86400 * 1500, "1,500 d, 0 h"}}) {
        EXPECT_EQ(FormatInterval(c.seconds), c.text) << c.seconds;
    }
    // Same size, other files: not "same", which means nothing changed.
    ComparedRow row;
    // The sizes stay equal and only the counts differ, 2 then and 3 now, so the state has to be
    // decided by the number of files once the bytes give no answer.
    row.then = row.now = true;
    row.filesThen = 2;
    row.filesNow = 3;
    EXPECT_EQ(row.State(), ChangeState::Grown);
}

TEST(Comparison, RowsSortByTheChosenColumn) {
    // A row holds only a pointer to its name, so these strings have to outlive every row and every
    // copy of one made below.
    const std::string a = "alpha", b = "Beta", c = "gamma", d = "delta", e = "epsilon";
    auto Row = [](const std::string& name, bool then, bool now, uint64_t bytesThen, uint64_t bytesNow) {
        ComparedRow row;
        // Takes the address of the caller's string. A string literal passed here would make a
        // temporary and leave the pointer dangling after the call.
        row.name = &name;
        row.then = then;
        row.now = now;
        row.filesThen = then ? 1 : 0;
        row.filesNow = now ? 1 : 0;
        row.bytesThen = bytesThen;
        row.bytesNow = bytesNow;
        return row;
    };
    const std::vector<ComparedRow> rows = {Row(a, true, true, 100, 150), Row(b, true, false, 500, 0),
                                           Row(c, false, true, 0, 20), Row(d, true, true, 10, 10),
                                           Row(e, true, true, 1000, 400)};
    struct Case {
        ComparedColumn column;
        std::vector<std::string> order;
    };
    // The changes are +50, -500, +20, 0 and -600 bytes for alpha, Beta, gamma, delta and epsilon.
    // Numbers sort largest first, names sort upwards and ignore case, and states sort as new,
    // grown, shrunk, gone, same, which puts the unchanged rows last.
    const Case cases[] = {
        {ComparedColumn::Change, {"alpha", "gamma", "delta", "Beta", "epsilon"}},
        {ComparedColumn::Name, {"alpha", "Beta", "delta", "epsilon", "gamma"}},
        {ComparedColumn::SizeThen, {"epsilon", "Beta", "alpha", "delta", "gamma"}},
        {ComparedColumn::SizeNow, {"epsilon", "alpha", "gamma", "delta", "Beta"}},
        // Growth from nothing has no per cent and comes above every other.
        {ComparedColumn::Percent, {"gamma", "alpha", "delta", "epsilon", "Beta"}},
        {ComparedColumn::State, {"gamma", "alpha", "epsilon", "Beta", "delta"}},
    };
    for (const Case& test : cases) {
        // Each case sorts a fresh copy, so that no result depends on the order left by the case
        // before.
        std::vector<ComparedRow> sorted = rows;
        SortComparedRows(sorted, test.column);
        std::vector<std::string> order;
        for (const ComparedRow& row : sorted) order.push_back(*row.name);
        EXPECT_EQ(order, test.order) << static_cast<int>(test.column);
    }
}

TEST(Comparison, JsonCarriesBothSidesAndIsNoSavedSurvey) {
    fake::FakePlatform thenTree, nowTree;
    Tree(thenTree, false);
    Tree(nowTree, true);
    // Set before the survey below, so that its document records free space as unknown. The 0
    // passed to Saved is then not a reading of a full disk, and the change in free space must come
    // out as null rather than as -250000.
    nowTree.hasFreeSpace = false;
    SurveyDocument then = Saved(thenTree, "/r", 1700000000, 250000);
    // Marks the older survey as cut short. The comparison is still made, and the totals text ends
    // with a remark that says so.
    then.complete = false;
    const SurveyDocument now = Saved(nowTree, "/r", 1700003600, 0);
    SurveyComparison comparison;
    std::string error;
    ASSERT_TRUE(CompareDocuments(then, now, {VIEW_BYFOLDER, VIEW_BYTYPE}, &comparison, &error));
    // The parser throws on malformed text, which fails the test, so the checks below can assume a
    // valid document.
    const nlohmann::json json = nlohmann::json::parse(ComparisonJsonText(comparison));
    EXPECT_EQ(json["format"], 1);
    EXPECT_EQ(json["comparison"]["then"]["root"]["normalised"], "/r");
    EXPECT_EQ(json["comparison"]["then"]["complete"], false);
    EXPECT_EQ(json["comparison"]["seconds"], 3600);
    EXPECT_EQ(json["comparison"]["change"]["files"], 0);
    EXPECT_EQ(json["comparison"]["change"]["bytes"], -5600);
    EXPECT_TRUE(json["comparison"]["change"]["free"].is_null()) << "free space unknown now";
    EXPECT_EQ(json["comparison"]["text"],
              "0 files   -5.46 KB   free space unknown   1 h, 0 m since the saved survey "
              "(2023-11-14T22:13:20Z to 2023-11-14T23:13:20Z)   the saved survey is incomplete");
    ASSERT_EQ(json["views"].size(), 2u);
    std::map<std::string, nlohmann::json> folders;
    // Gathers the rows by full path, because the tests here are about what a row carries and not
    // about its place in the array.
    for (const auto& row : json["views"]["folder"]) folders[row["name"]] = row;
    ASSERT_EQ(folders.size(), 8u);
    EXPECT_EQ(folders["/r/new"]["state"], "new");
    EXPECT_TRUE(folders["/r/new"]["percent"].is_null());
    EXPECT_EQ(folders["/r/pics"]["change"], -4000);
    // This number is in per cent, 2000 of 5000 being 40.0, unlike the fraction that the tsv and
    // csv output carry.
    EXPECT_DOUBLE_EQ(folders["/r/docs"]["percent"].get<double>(), 40.0);
    EXPECT_EQ(folders["/r/docs"]["texts"],
              nlohmann::json({"/r/docs", "2", "2", "4.88 KB", "6.83 KB", "+1.95 KB", "+40 %", "grown"}));
    EXPECT_EQ(json["views"]["type"].size(), 4u);
    // A comparison given where a saved survey belongs is refused by name.
    SurveyDocument read;
    // The output has a "format" and "views" much like a saved survey, so without a check of its
    // own it could be mistaken for one. The message tells the user what the file really is.
    EXPECT_FALSE(ReadJsonDocument(ComparisonJsonText(comparison), &read, &error));
    EXPECT_EQ(error, "a comparison of two surveys, not one survey");
}

// The window's half: the tallies shown paired with a saved survey, the gone
// rows as tallies of no files, and the status bar's text.
TEST(Comparison, ListPairsTheTalliesShownAndMakesTheGoneRows) {
    fake::FakePlatform thenTree, nowTree;
    Tree(thenTree, false);
    Tree(nowTree, true);
    // The time is handed over as ready text and appears unchanged in the status bar. It differs
    // from the UTC time in the document by an hour, which shows that the text is not worked out
    // again from the document.
    ListComparison comparison(Saved(thenTree, "/r", 1700000000, 250000), "/saved.json", "2023-11-14 23:13");
    Survey survey(nullptr, nullptr, nowTree);
    survey.SetRoot("/r");
    survey.Prepare();
    survey.Run();
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER}) {
        SCOPED_TRACE(ViewName(mode));
        const std::vector<const TallyNode*> tallies = TalliesOf(survey, mode);
        // Pairs anew for each view, using the same object. The gone rows and change texts
        // afterwards belong to this view alone, or the maps below would hold keys of the view
        // before.
        comparison.Pair(mode, "/r", tallies);
        const std::vector<Expected>& expected = mode == VIEW_BYTYPE     ? ExpectedTypes()
                                                : mode == VIEW_BYFOLDER ? ExpectedFolders()
                                                                        : ExpectedRootFolders();
        std::map<std::string, std::string> shown, wanted;
        // Takes the node by reference because IsGone is asked by address: a copy would have
        // another address than the row that the comparison made.
        auto add = [&](const TallyNode& node) {
            const std::string change = comparison.ChangeText(node);
            shown[std::string(ComparisonKey(mode, node.name->Text(), "/r"))] =
                std::to_string(node.fileCount) + " " + change + (comparison.IsGone(&node) ? " gone" : "");
        };
        for (const TallyNode* node : tallies) add(*node);
        // These rows have no counterpart in the survey, so the comparison supplies them. They hold
        // no files and keep the old path as their name, which is why they get the same key as in
        // the expected table.
        for (const auto& node : comparison.GoneTallies()) {
            add(*node);
            // Its files are gone, and with them any icons of its own.
            EXPECT_EQ(node->iconNumber, kNoIcons) << node->name->Text();
        }
        for (const Expected& e : expected)
            wanted[e.key] = std::to_string(e.filesNow) + " " + e.change +
                            (std::string(e.state) == "gone" ? " gone" : "");
        EXPECT_EQ(shown, wanted);
    }
    EXPECT_EQ(comparison.StatusText(survey), "-5.46 KB since 2023-11-14 23:13");
    // The change is -5600 bytes, or 5.47 KB: cut to "-5.46 KB" in the automatic unit and rounded
    // up to 6 in whole kilobytes.
    EXPECT_EQ(comparison.StatusText(survey, SizeUnits::Kilobytes), "-6 Kb since 2023-11-14 23:13");
    // Changes the outcome alone and leaves the tallies as they are, so the number stays and only
    // the remark in brackets is added.
    survey.outcome = SurveyOutcome::Failed;
    EXPECT_EQ(comparison.StatusText(survey), "-5.46 KB since 2023-11-14 23:13 (this survey is incomplete)");
}

// ---- The report command ----

TEST(ReportComparison, OptionsAreParsed) {
    // The cases mix both spellings, "--save=x" and "--save x", and put options before and after
    // each other. Without --sort the column is the change, so the largest growth comes first.
    struct Case {
        std::vector<std::string> args;
        std::string save, compare;
        bool anyRoot;
        ComparedColumn sort;
    };
    // clang-format off
    const Case cases[] = {
        {{"/x"}, "", "", false, ComparedColumn::Change},
        {{"--save=s.json", "/x"}, "s.json", "", false, ComparedColumn::Change},
        {{"--compare", "old.json", "--any-root", "--sort", "size-now", "new.json"}, "", "old.json", true,
         ComparedColumn::SizeNow},
        {{"--sort=state", "--compare=o", "--save", "n", "/x"}, "n", "o", false, ComparedColumn::State},
        {{"--compare", "o", "--sort", "files-then", "/x"}, "", "o", false, ComparedColumn::FilesThen},
    };
    // clang-format on
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseReportArguments(c.args);
        ASSERT_TRUE(parsed.run) << c.args[0] << ": " << parsed.err;
        EXPECT_EQ(parsed.options.saveFile, c.save) << c.args[0];
        EXPECT_EQ(parsed.options.compareFile, c.compare) << c.args[0];
        EXPECT_EQ(parsed.options.anyRoot, c.anyRoot) << c.args[0];
        EXPECT_EQ(parsed.options.sort, c.sort) << c.args[0];
    }
}

TEST(ReportComparison, SaveThenChangeThenCompareInEveryFormat) {
    // The saved documents go to a second tree, outside the one surveyed. Written into the first,
    // they would be counted as files and change the totals.
    temp::Tree tree;
    temp::Tree out;
    const std::string root = tree.Path("data");
    tree.Folder("data/docs/old");
    tree.Folder("data/pics");
    tree.Folder("data/music");
    tree.File("data/keep.txt", 1000);
    tree.File("data/docs/a.txt", 3000);
    tree.File("data/docs/old/o.txt", 100);
    tree.File("data/pics/p.png", 4000);
    tree.File("data/music/s.mp3", 6000);
    const std::string saved = out.Path("then.json");
    // The tsv output shows just the type view, yet the saved document must hold all three, as a
    // later comparison may ask for another view than this run did.
    const Outcome first = RunReport({"--save", saved, "--quiet", "--format", "tsv", root});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out.substr(0, 5), "Type\t") << "the usual output as well";
    SurveyDocument then;
    std::string error;
    ASSERT_TRUE(ReadJsonDocument(ReadAll(saved), &then, &error)) << error;
    ASSERT_EQ(then.views.size(), 3u) << "every view is saved";
    EXPECT_EQ(then.root, root);

    // A file grown, a folder added with a type new here, a folder removed with its type.
    tree.File("data/docs/a.txt", 5000);
    tree.Folder("data/new");
    tree.File("data/new/n.html", 700);
    // Removes the only png file, so its type goes as well as its folder. In all the tree falls
    // from 14100 to 12800 bytes, -1300 or "-1.26 KB", with five files on both sides.
    fs::remove_all(tree.Path("data/pics"));

    const Outcome tsv = RunReport({"--compare", saved, "--view", "folder", "--format", "tsv", root});
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    const std::vector<std::string> lines = Lines(tsv.out);
    // The header and six rows: five folders that exist now and the one removed. It is fatal
    // because the lines are indexed up to 6 below.
    ASSERT_EQ(lines.size(), 7u) << tsv.out;
    // Numbers: counts, bytes, the change in bytes and as a fraction (none
    // where there was no size then).
    EXPECT_EQ(lines[0], "Folder\tFiles then\tFiles now\tBytes then\tBytes now\tChange bytes\tChange fraction\tState");
    // Largest growth first, what shrank or went last.
    EXPECT_EQ(lines[1], root + "/docs\t1\t1\t3000\t5000\t2000\t0.6666666666666667\tgrown");
    // The two tabs in a row are the empty fraction of a folder that had no size before. The field
    // stays in place so that the state is still the eighth column.
    EXPECT_EQ(lines[2], root + "/new\t0\t1\t0\t700\t700\t\tnew");
    EXPECT_EQ(lines[6], root + "/pics\t1\t0\t4000\t0\t-4000\t-1\tgone");
    // These three rows all changed by 0 bytes, so the chosen column does not order them. Comparing
    // them as a set checks their contents without fixing an order among them.
    std::set<std::string> middle(lines.begin() + 3, lines.begin() + 6);
    EXPECT_EQ(middle, (std::set<std::string>{root + "\t1\t1\t1000\t1000\t0\t0\tsame",
                                             root + "/docs/old\t1\t1\t100\t100\t0\t0\tsame",
                                             root + "/music\t1\t1\t6000\t6000\t0\t0\tsame"}));
    // The amount of free space comes from the real disk and can move between two runs, so only the
    // text around it is checked.
    EXPECT_NE(tsv.err.find("0 files   -1.26 KB   free space "), std::string::npos) << tsv.err;
    EXPECT_NE(tsv.err.find(" since the saved survey ("), std::string::npos) << tsv.err;

    // The table, csv and json carry the same comparison; the type view has a
    // new type and a gone one whatever the machine names them.
    const Outcome table = RunReport({"--compare", saved, "--view", "folder", root});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_NE(table.out.find("+66 %  grown"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("+1.95 KB     +66 %  grown"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("\n\n0 files   -1.26 KB"), std::string::npos) << table.out;
    const Outcome kilobytes = RunReport({"--compare", saved, "--view", "folder", "--units", "kb", root});
    // The growth of docs is 2000 bytes, 1.95 KB, which rounds up to 2. The percentage does not
    // depend on the unit.
    EXPECT_NE(kilobytes.out.find("+2 Kb     +66 %  grown"), std::string::npos) << kilobytes.out;
    const Outcome csv = RunReport({"--compare", saved, "--view", "root", "--format", "csv", "--sort", "name", root});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // The root's path is the beginning of all the others, so by name it comes first although its
    // change is 0.
    EXPECT_EQ(Lines(csv.out)[1], root + ",1,1,1000,1000,0,0,same") << "sorted by name";
    const Outcome json = RunReport({"--compare", saved, "--view", "all", "--format", "json", root});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    // Only the states are gathered, since the type names come from the machine that runs the test.
    // One new type (html) and one gone (png) are expected wherever it runs.
    std::multiset<std::string> typeStates;
    for (const auto& row : document["views"]["type"]) typeStates.insert(row["state"].get<std::string>());
    EXPECT_EQ(typeStates.count("new"), 1u) << json.out;
    EXPECT_EQ(typeStates.count("gone"), 1u) << json.out;
    EXPECT_EQ(document["views"]["root"].size(), 5u);

    // Two saved surveys compare without a survey, and give the same rows.
    const std::string later = out.Path("now.json");
    // The tree has not changed since the comparisons above, so this document describes the same
    // state that they surveyed live.
    ASSERT_EQ(RunReport({"--save", later, "--quiet", root}).exitCode, 0);
    // The document after --compare is the older side and the one standing in place of the folder
    // is the newer.
    const Outcome documents = RunReport({"--compare", saved, later, "--view", "folder", "--format", "tsv"});
    ASSERT_EQ(documents.exitCode, 0) << documents.err;
    EXPECT_EQ(documents.out, tsv.out);
    const Outcome itself = RunReport({"--compare", later, later, "--view", "all", "--format", "json"});
    ASSERT_EQ(itself.exitCode, 0) << itself.err;
    const nlohmann::json same = nlohmann::json::parse(itself.out);
    for (const auto& [view, rows] : same["views"].items())
        for (const auto& row : rows) EXPECT_EQ(row["state"], "same") << view << " " << row["name"];
}

TEST(ReportComparison, RefusedDocumentsAndRootsExitWithTwoAndWriteNothing) {
    temp::Tree tree;
    temp::Tree out;
    const std::string root = tree.Path("data");
    const std::string other = tree.Path("other");
    tree.Folder("data/sub");
    tree.Folder("other");
    tree.File("data/sub/a.txt", 10);
    const std::string good = out.Path("good.json");
    ASSERT_EQ(RunReport({"--save", good, "--quiet", root}).exitCode, 0);
    const std::string text = ReadAll(good);
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before its path is handed to a run of the report.
        std::ofstream(out.Path(name), std::ios::binary) << bytes;
        return out.Path(name);
    };
    std::string newer = text;
    // The 11 is the length of the text searched for. If the writer moved to another format number,
    // the search would find nothing and replace would throw, which fails the test here instead of
    // passing with an unaltered document.
    newer.replace(newer.find("\"format\": 2"), 11, "\"format\": 3");
    // Half of a valid document is JSON that breaks off in the middle, as an interrupted copy would
    // leave it.
    const std::string damaged = write("damaged.json", text.substr(0, text.size() / 2));
    const std::string future = write("newer.json", newer);
    const Outcome typeView = RunReport({"--format", "json", "--quiet", root});
    ASSERT_EQ(typeView.exitCode, 0);
    // Ordinary JSON output can serve as a saved survey, but it holds only the view that was asked
    // for, here the type view. Asking for folders then fails on the missing view and not on the
    // file.
    const std::string typesOnly = write("types.json", typeView.out);
    const std::string snapshot = out.Path("snapshot.json");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string mentions;
        bool usage; // a usage error, which the usage line follows; else input that cannot be read
    };
    const Case cases[] = {
        {"a damaged document",
         {"--compare", damaged, "--save", snapshot, root},
         "damaged.json: not a saved survey",
         false},
        {"a newer format", {"--compare", future, "--save", snapshot, root}, "format 3 is newer", false},
        {"a missing file", {"--compare", out.Path("none.json"), root}, "none.json: cannot be read", false},
        {"another root",
         {"--compare", good, "--save", snapshot, other},
         "the saved survey is of " + root + ", this one of " + other,
         true},
        {"a damaged new document", {"--compare", good, damaged}, "damaged.json: not a saved survey", false},
        {"a view not saved", {"--compare", typesOnly, "--view", "folder", root}, "holds no \"folder\" view", false},
        {"--save with two documents", {"--compare", good, "--save", snapshot, good}, "--save needs a folder", true},
        {"--save into no folder", {"--save", out.Path("none/x.json"), root}, "--save: no such folder", true},
        {"--sort alone", {"--sort", "name", root}, "--sort needs --compare", true},
        {"--any-root alone", {"--any-root", root}, "--any-root needs --compare", true},
        {"a bad column", {"--compare", good, "--sort", "size", root}, "size", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunReport(c.args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(c.mentions), std::string::npos) << outcome.err;
        // Input that cannot be used gives a single line. A mistake in the command gives a second
        // line with the usage. Both kinds exit with 2, so the number of lines is what tells them
        // apart.
        EXPECT_EQ(Lines(outcome.err).size(), c.usage ? 2u : 1u)
            << "one line, and the usage after a usage error: " << outcome.err;
        // The path is shared by all cases and never created beforehand, so a single case that
        // wrote it would be caught here at once.
        EXPECT_FALSE(fs::exists(snapshot)) << "nothing is written";
    }
    EXPECT_EQ(ReadAll(good), text);

    // --any-root compares them all the same: the folder below each pairs.
    tree.Folder("other/sub");
    tree.File("other/sub/a.txt", 2000);
    // The two roots differ, but data/sub and other/sub both have the key "sub" and pair: 10 to
    // 2000 bytes is +1990, a fraction of 199.
    const Outcome anyRoot = RunReport({"--compare", good, "--any-root", "--view", "folder", "--format", "csv", other});
    ASSERT_EQ(anyRoot.exitCode, 0) << anyRoot.err;
    EXPECT_EQ(Lines(anyRoot.out)[1], other + "/sub,1,1,10,2000,1990,199,grown");
}

// What is no file of a saved survey is refused at once, before any survey,
// naming the file: a pipe (which would wait for a writer for ever), devices
// (which never end), a folder, a file too large, an empty one. Nothing is
// written.
TEST(ReportComparison, WhatIsNoSavedSurveyFileIsRefusedAtOnce) {
    temp::Tree tree;
    temp::Tree out;
    const std::string root = tree.Path("data");
    tree.Folder("data");
    tree.File("data/a.txt", 10);
    const std::string good = out.Path("good.json");
    ASSERT_EQ(RunReport({"--save", good, "--quiet", root}).exitCode, 0);
    const std::string pipe = out.Path("pipe.json");
    // Opening a pipe to read it normally waits until someone writes, so a run that opened it that
    // way would hang this test rather than fail it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    out.Folder("folder.json");
    // One byte above the limit, the smallest size that must be refused. Being sparse, the file has
    // that length without its bytes being written.
    out.SparseFile("huge.json", kLargestSavedFile + 1);
    out.File("empty.json", 0);
    const std::string snapshot = out.Path("snapshot.json");
    // The file exists beforehand, so the check is stronger than that of a missing file: a run that
    // emptied or replaced it before reading the older survey would show.
    std::ofstream(snapshot) << "saved before";
    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {pipe, ": not a file but a device, pipe or socket, so no saved survey"},
        {"/dev/zero", ": not a file but a device, pipe or socket, so no saved survey"},
        {"/dev/urandom", ": not a file but a device, pipe or socket, so no saved survey"},
        {out.Path("folder.json"), ": a folder, not a saved survey"},
        {out.Path("huge.json"), ": larger than 2 GB, which no saved survey is"},
        {out.Path("empty.json"), ": not a saved survey this program reads: the document is empty"},
        {out.Path("none.json"), ": cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome outcome = RunReport({"--compare", c.path, "--save", snapshot, root});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.out, "");
        // The whole text is compared, so there is one line with the path and the reason and no
        // usage line after it.
        EXPECT_EQ(outcome.err, "plinkard-report: " + c.path + c.says + "\n");
        EXPECT_EQ(ReadAll(snapshot), "saved before") << "nothing is written";
        // Nor is any of them read as the newer of two saved surveys.
        if (c.path == out.Path("folder.json") || c.path == out.Path("none.json")) continue;
        // Here the older survey is good and the odd file stands where the newer one belongs; the
        // answer must be word for word the same. The folder is left out because a folder in this
        // place is a tree to survey.
        const Outcome second = RunReport({"--compare", good, c.path});
        EXPECT_EQ(second.exitCode, 2);
        EXPECT_EQ(second.err, "plinkard-report: " + c.path + c.says + "\n");
    }
}

TEST(SavedFiles, ReplaceWholeOrLeaveAsItWas) {
    temp::Tree tree;
    const std::string path = tree.Path("saved.json");
    std::string reason;
    ASSERT_TRUE(ReplaceFileWith(path, "first", &reason)) << reason;
    ASSERT_TRUE(ReplaceFileWith(path, "second, longer", &reason)) << reason;
    EXPECT_EQ(ReadAll(path), "second, longer");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process: a file created by another thread in between would get wider
    // permissions.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022, for example, this is 0644. A replacement that kept the private 0600 of a
    // temporary file would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the permissions of any new file";
    // A folder in the way: refused with the reason, nothing left behind.
    tree.Folder("a folder");
    EXPECT_FALSE(ReplaceFileWith(tree.Path("a folder"), "x", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(fs::is_directory(tree.Path("a folder")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.root)) names.push_back(entry.path().filename().string());
    // The directory is listed in no particular order, so the names are sorted before they are
    // compared. A temporary file left by the refused replacement would show up as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a folder", "saved.json"}));
}

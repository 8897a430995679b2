/*
 * Tests what a survey keeps beside its tallies: the largest files of the tree, of each type and of
 * each root folder, and sums by age. The Survey tests build a folder tree in FakePlatform, run the
 * survey over it with Survey_ and compare its lists, often as text made by Described. AgePeriods
 * and LargestFiles are also tested alone. The broadest check collects and sorts the files of
 * random trees itself, through Collect and Top, and expects the survey's lists to match. Times are
 * written in the fake's local clock and converted by Local.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/civil_time.h"
#include "engine/file_ages.h"
#include "engine/largest_files.h"
#include "engine/survey.h"
#include "fake_platform.h"

using fake::FakePlatform;

namespace {

// Seconds since 1970 UTC of a moment of the fake's local clock.
int64_t Local(const FakePlatform& fs, int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
              int second = 0) {
    // Subtracting the offset turns local time into UTC: with the fake's clock an hour ahead,
    // midnight on 1 December is 23:00 UTC on 30 November.
    return DaysFromCivilDate(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - fs.localOffset;
}

std::string NameOfSlot(const AgePeriods& periods, int64_t modified) { return periods.Name(periods.SlotOf(modified)); }

// Names the types of the common extensions. Collect looks these names up with at(), so in a tree
// given to it an extension without a name would throw.
void Types(FakePlatform& fs) {
    fs.Type("txt", "Text Document").Type("bmp", "Bitmap Image").Type("", "File").Type("dat", "DAT File");
}

// The calls build on each other: the root first, then Prepare, then Run. A setting such as
// keepsFiles has to be made before this call.
void Survey_(Survey& survey, const char* root) {
    survey.SetRoot(root);
    survey.Prepare();
    survey.Run();
}

// A folder node's name is its whole path, so an entry reads like "R/a/big.bmp 5000".
std::vector<std::string> Described(const std::vector<KeptFile>& files) {
    std::vector<std::string> texts;
    for (const KeptFile& file : files)
        texts.push_back(std::string(file.folder->name->Text()) + "/" + file.name + " " + std::to_string(file.size));
    return texts;
}

// Follows the siblings through right. Returns null if no root folder has this path; callers use
// the result without a check, so the path they pass must exist in the tree.
const TallyNode* RootFolderNamed(const Survey& survey, const std::string& path) {
    for (const TallyNode* node = survey.rootFolders->first; node != nullptr; node = node->right)
        if (path == node->name->Text()) return node;
    return nullptr;
}

// Type numbers run from 0 to TypeCount() - 1. As above, the result is null for an unknown name and
// callers rely on a known one.
const TallyNode* TypeNamed(const Survey& survey, const std::string& name) {
    for (uint32_t t = 0; t < survey.TypeCount(); ++t)
        if (name == survey.TypeNumbered(t)->name->Text()) return survey.TypeNumbered(t);
    return nullptr;
}

} // namespace

// The periods run newest first from the month of the survey's moment, by
// the local clock (an hour ahead of UTC here): twelve months, then years.
TEST(AgePeriods, MonthsThenYearsInLocalTime) {
    FakePlatform fs;
    const AgePeriods periods(fs, fs.now); // 2026-12-15 13:00 local
    // Slot 0 is for unknown dates, 1 to 12 are the months 2026-12 back to 2026-01, and 13 to 58
    // are the 46 years from 2025 back to 1980. ASSERT, since the lines below ask for names by
    // slot.
    ASSERT_EQ(periods.Count(), 1u + 12u + (2025u - 1980u + 1u));
    EXPECT_EQ(periods.Name(0), "Unknown date");
    EXPECT_EQ(periods.Name(1), "2026-12");
    EXPECT_EQ(periods.Name(12), "2026-01");
    EXPECT_EQ(periods.Name(13), "2025");
    EXPECT_EQ(periods.Name(periods.Count() - 1), "1980");

    // The cases stand on both sides of the borders: the first second of a month or year belongs to
    // it, and the second before belongs to the older period. A time before 1980, 0 and negative
    // ones included, or after the survey's moment has no period.
    struct Case {
        int64_t modified;
        const char* period;
    } cases[] = {
        {fs.now, "2026-12"},
        {fs.now + 1, "Unknown date"}, // after the survey began
        {Local(fs, 2026, 12, 1), "2026-12"},
        {Local(fs, 2026, 12, 1) - 1, "2026-11"}, // 23:59:59 local on the last of November
        {Local(fs, 2026, 1, 1), "2026-01"},
        {Local(fs, 2026, 1, 1) - 1, "2025"},
        {Local(fs, 2025, 6, 30, 12), "2025"},
        {Local(fs, 1980, 1, 1), "1980"},
        {Local(fs, 1980, 1, 1) - 1, "Unknown date"},
        {0, "Unknown date"},
        {-86400, "Unknown date"},
        {Local(fs, 2031, 1, 1), "Unknown date"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameOfSlot(periods, c.modified), c.period) << c.modified;
}

// In the middle of a year, the year of the oldest month holds the months
// before it only.
TEST(AgePeriods, TheOldestMonthsYearHoldsTheRest) {
    FakePlatform fs;
    // June 2026 back to July 2025 use up the twelve months, which leaves January to June for slot
    // 13, "2025".
    const AgePeriods periods(fs, Local(fs, 2026, 6, 10, 9));
    EXPECT_EQ(periods.Name(1), "2026-06");
    EXPECT_EQ(periods.Name(12), "2025-07");
    EXPECT_EQ(periods.Name(13), "2025");
    EXPECT_EQ(periods.Name(14), "2024");
    EXPECT_EQ(NameOfSlot(periods, Local(fs, 2025, 7, 1)), "2025-07");
    EXPECT_EQ(NameOfSlot(periods, Local(fs, 2025, 7, 1) - 1), "2025");
    EXPECT_EQ(NameOfSlot(periods, Local(fs, 2025, 1, 1)), "2025");
    EXPECT_EQ(NameOfSlot(periods, Local(fs, 2025, 1, 1) - 1), "2024");
    // Start belongs to its period and End does not, so Start and End - 1 must both lead back to
    // the slot. Slot 0 is left out: unknown dates lie on both sides of the periods, not in one
    // span.
    for (size_t slot = 1; slot < periods.Count(); ++slot) {
        EXPECT_EQ(periods.SlotOf(periods.Start(slot)), slot) << periods.Name(slot);
        EXPECT_EQ(periods.SlotOf(periods.End(slot) - 1), slot) << periods.Name(slot);
    }
}

// The platform's own clock: a month that begins in summer time begins an
// hour earlier in UTC than one in winter time.
TEST(AgePeriods, MonthsBeginAtLocalMidnightBySummerTime) {
    const char* saved = std::getenv("TZ");
    // Copied, because setenv may change the memory that getenv pointed to.
    const std::string before = saved != nullptr ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the changed TZ.
    tzset();
    Platform& platform = DefaultPlatform();
    // Winter time is UTC+1, so January begins at 23:00 UTC on 31 December. April begins in summer
    // time, UTC+2, at 22:00 UTC on 31 March.
    EXPECT_EQ(platform.LocalMonthStart(2026, 1), DaysFromCivilDate(2025, 12, 31) * 86400 + 23 * 3600);
    EXPECT_EQ(platform.LocalMonthStart(2026, 4), DaysFromCivilDate(2026, 3, 31) * 86400 + 22 * 3600);
    // 22:30 UTC on 1 July is 00:30 local time on 2 July, so the day has to change along with the
    // hour.
    const LocalTime summer = platform.LocalTimeOf(DaysFromCivilDate(2026, 7, 1) * 86400 + 22 * 3600 + 30 * 60);
    EXPECT_EQ(summer.month, 7);
    EXPECT_EQ(summer.day, 2);
    EXPECT_EQ(summer.hour, 0);
    EXPECT_EQ(summer.minute, 30);
    // Put back for tests that run later in this process. The checks above are EXPECT, so a failed
    // one does not skip this; a variable that was not set before is removed again.
    if (saved != nullptr) setenv("TZ", before.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// Largest first, one size by name; the bound keeps the largest and, of
// files of one size, those whose names come first.
TEST(LargestFiles, BoundedLargestFirstTiesByName) {
    // In "ties by name", a comes before B, so case does not count: by bytes, B would be first. In
    // "a late tie wins by name", c arrives when x and y already fill the list, and y, the last by
    // name, has to go.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint64_t>> offered;
        size_t bound;
        std::vector<std::string> kept;
    } cases[] = {
        {"by size", {{"a", 5}, {"b", 9}, {"c", 7}}, 3, {"b", "c", "a"}},
        {"the smallest goes", {{"a", 5}, {"b", 9}, {"c", 7}}, 2, {"b", "c"}},
        {"ties by name", {{"m", 4}, {"B", 4}, {"a", 4}, {"z", 9}}, 3, {"z", "a", "B"}},
        {"a late tie wins by name", {{"x", 4}, {"y", 4}, {"c", 4}}, 2, {"c", "x"}},
        {"none kept", {{"a", 1}}, 0, {}},
    };
    for (const Case& c : cases) {
        LargestFiles largest(c.bound);
        for (const auto& [name, size] : c.offered) {
            KeptFile file;
            // Points into the case table, which outlives the list.
            file.name = name.c_str();
            file.size = size;
            // Take follows only when Takes has agreed, which is how the bound gets its say; with a
            // bound of 0 the list has to stay empty.
            if (largest.Takes(size, file.name, "")) largest.Take(file);
        }
        std::vector<std::string> kept;
        for (const KeptFile& file : largest.Sorted()) kept.push_back(file.name);
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

// 1,001 files keep 1,000: of distinct sizes the smallest goes, of one size
// the last by name.
TEST(Survey, OneThousandAndOneFilesKeepOneThousand) {
    for (bool oneSize : {false, true}) {
        FakePlatform fs;
        Types(fs);
        fs.Folder("R");
        // The loop includes 1000, which makes 1,001 files. Sizes fall from 5000 to 4000 as the
        // number rises, so f1000.dat is the smallest and, when all have 7 bytes, the last by name:
        // both rounds leave out the same file.
        for (int i = 0; i <= 1000; ++i) {
            char name[16];
            // Leading zeros make the order by name the same as the order by number.
            std::snprintf(name, sizeof name, "f%04d.dat", i);
            fs.File(std::string("R/") + name, oneSize ? 7 : 5000 - static_cast<uint64_t>(i));
        }
        Survey survey(nullptr, nullptr, fs);
        Survey_(survey, "R");
        const std::vector<KeptFile> kept = survey.Largest().Sorted();
        ASSERT_EQ(kept.size(), 1000u) << oneSize;
        EXPECT_STREQ(kept.front().name, "f0000.dat");
        EXPECT_STREQ(kept.back().name, "f0999.dat") << "f1000.dat is the one left out";
        const KeptOfGroup* type = survey.KeptOfType(*TypeNamed(survey, "DAT File"));
        ASSERT_NE(type, nullptr);
        // The list of a type holds 100 files, so it ends at f0099.dat.
        EXPECT_EQ(type->largest.Count(), 100u);
        EXPECT_STREQ(type->largest.Sorted().back().name, "f0099.dat");
    }
}

// What each list keeps, with the file's folder, type, sizes and time.
TEST(Survey, LargestOfTheTreeOfEachTypeAndEachRootFolder) {
    FakePlatform fs;
    Types(fs);
    fs.Folder("R").File("R/own.txt", 300).Modified("R/own.txt", 1700000000);
    fs.Folder("R/a").File("R/a/big.bmp", 5000).File("R/a/small.txt", 10).File("R/a/README", 700);
    // Ranked by its 100 bytes and not by the 4096 on disk, so it comes after own.txt with 300.
    fs.FileOnDisk("R/a/disk.dat", 100, 4096);
    // same.txt has the 700 bytes of README, so the order of the two comes from the rule for ties.
    fs.Folder("R/a/deep").File("R/a/deep/mid.bmp", 900).File("R/a/deep/same.txt", 700);
    fs.Folder("R/b").File("R/b/other.txt", 2000);
    Survey survey(nullptr, nullptr, fs);
    Survey_(survey, "R");

    EXPECT_EQ(
        Described(survey.Largest().Sorted()),
        (std::vector<std::string>{"R/a/big.bmp 5000", "R/b/other.txt 2000", "R/a/deep/mid.bmp 900", "R/a/README 700",
                                  "R/a/deep/same.txt 700", "R/own.txt 300", "R/a/disk.dat 100", "R/a/small.txt 10"}));
    const KeptFile own = survey.Largest().Sorted()[5];
    EXPECT_EQ(own.modified, 1700000000);
    EXPECT_STREQ(own.type->name->Text(), "Text Document");
    const KeptFile disk = survey.Largest().Sorted()[6];
    EXPECT_EQ(disk.bytesOnDisk, 4096u);

    EXPECT_EQ(
        Described(survey.KeptOfType(*TypeNamed(survey, "Text Document"))->largest.Sorted()),
        (std::vector<std::string>{"R/b/other.txt 2000", "R/a/deep/same.txt 700", "R/own.txt 300", "R/a/small.txt 10"}));
    // The list of a root folder takes in its subfolders: the files of R/a/deep count for R/a.
    EXPECT_EQ(Described(survey.KeptOfRootFolder(*RootFolderNamed(survey, "R/a"))->largest.Sorted()),
              (std::vector<std::string>{"R/a/big.bmp 5000", "R/a/deep/mid.bmp 900", "R/a/README 700",
                                        "R/a/deep/same.txt 700", "R/a/disk.dat 100", "R/a/small.txt 10"}));
    EXPECT_EQ(Described(survey.KeptOfRootFolder(*RootFolderNamed(survey, "R"))->largest.Sorted()),
              (std::vector<std::string>{"R/own.txt 300"}))
        << "the root's row counts its own files";
    // A node that is not a root folder gets null, not an empty list.
    EXPECT_EQ(survey.KeptOfRootFolder(*TypeNamed(survey, "Bitmap Image")), nullptr);
}

namespace {

// Holds its own strings, so that the reference does not lean on nodes of the survey under test.
struct ReferenceFile {
    std::string folder;
    std::string name;
    std::string type;
    std::string rootFolder;
    uint64_t size;
};

// Every file the walk counts, in its order, each linked file at its first name.
void Collect(const FakePlatform& fs, const std::string& path, int depth, std::string rootFolder,
             std::set<uint64_t>& seen, std::vector<ReferenceFile>& files) {
    // The root and its direct subfolders are the root folders. Deeper ones inherit theirs through
    // the parameter, so a file in R/d1/d2 counts for R/d1. It is passed by value, so a change here
    // does not reach the caller.
    if (depth < 2) rootFolder = path;
    for (const fake::Entry& e : fs.listings.at(path)) {
        if (e.isFolder) {
            // Descends at the place where the folder stands in the listing, which decides the name
            // a linked file meets first. Folders whose name starts with a dot are not entered.
            if (e.name[0] != '.') Collect(fs, path + "/" + e.name, depth + 1, rootFolder, seen, files);
            continue;
        }
        // An id of 0 is not looked up, so such files all count. The set is shared by the whole
        // recursion, so a further name of a file is dropped in another folder too.
        if (e.fileId != 0 && !seen.insert(e.fileId).second) continue;
        files.push_back({path, e.name, fs.typeNames.at(fake::LowerExtension(e.name)), rootFolder, e.size});
    }
}

// Sorts its own copy, as the caller needs the full list again. The rule for the order comes from
// the engine's ComesBefore, so what this reference checks is which files are kept, not the rule
// itself.
std::vector<std::string> Top(std::vector<ReferenceFile> files, size_t bound) {
    std::sort(files.begin(), files.end(), [](const ReferenceFile& a, const ReferenceFile& b) {
        KeptFile other;
        other.name = b.name.c_str();
        other.size = b.size;
        // ComesBefore takes its second file as a KeptFile with a folder node, so one is made for
        // this comparison and lives no longer than it.
        TallyNode folder(TextString(b.folder.c_str()), nullptr);
        other.folder = &folder;
        return ComesBefore(a.size, a.name.c_str(), a.folder.c_str(), other);
    });
    // Resizing a shorter list would pad it with empty files.
    if (files.size() > bound) files.resize(bound);
    std::vector<std::string> texts;
    for (const ReferenceFile& file : files)
        texts.push_back(file.folder + "/" + file.name + " " + std::to_string(file.size));
    return texts;
}

} // namespace

// However many threads list ahead, each leaving out the names of files it
// knows cannot be among the largest, every list is what a sort of all the
// files gives; also with many files of one size and names of one file.
TEST(Survey, EveryListMatchesASortOfAllTheFiles) {
    for (unsigned seed : {1u, 2u, 3u}) {
        FakePlatform fs;
        Types(fs);
        std::mt19937 random(seed);
        const char* extensions[] = {"txt", "bmp", "", "dat"};
        std::vector<std::string> folders{"R"};
        fs.Folder("R");
        uint64_t nextId = 1;
        for (int i = 0; i < 6000; ++i) {
            // A reference into folders, which push_back may invalidate. The branch that adds a
            // folder therefore goes on to the next round without using parent again.
            const std::string& parent = folders[random() % folders.size()];
            if (random() % 40 == 0) {
                folders.push_back(parent + "/d" + std::to_string(i));
                fs.Folder(folders.back());
                continue;
            }
            std::string name = "f" + std::to_string(random() % 3000);
            const std::string extension = extensions[random() % 4];
            if (!extension.empty()) name += "." + extension;
            // The loop number keeps paths apart although the names are drawn from 3,000 numbers.
            const std::string path = parent + "/" + name + "_" + std::to_string(i);
            // Few sizes, so that ties are many; some large files with several names.
            const uint64_t size = random() % 4 == 0 ? random() % 50 : random() % 100000;
            if (random() % 50 == 0) {
                const uint64_t id = nextId++;
                // Three names in one folder for the same file. 200000 + id is above the sizes of
                // the other files, so linked files lead the list and one counted twice would show
                // at its top.
                for (int n = 0; n < 3; ++n) fs.HardLink(path + "_" + std::to_string(n) + ".dat", 200000 + id, id);
            } else {
                // The extension is repeated after the number, so that it still decides the type,
                // as in f12.txt_7.txt.
                fs.File(path + (extension.empty() ? "" : "." + extension), size);
            }
        }
        std::vector<ReferenceFile> all;
        std::set<uint64_t> seen;
        // The reference depends on the tree alone, so one serves both thread counts.
        Collect(fs, "R", 0, "R", seen, all);

        for (uint32_t threads : {1u, 4u}) {
            fs.walkThreads = threads;
            Survey survey(nullptr, nullptr, fs);
            Survey_(survey, "R");
            EXPECT_EQ(Described(survey.Largest().Sorted()), Top(all, kLargestOfTree)) << seed << " " << threads;
            for (uint32_t t = 0; t < survey.TypeCount(); ++t) {
                const TallyNode* type = survey.TypeNumbered(t);
                // Selected from all the files and cut to the bound afterwards, so that it includes
                // files too small for the list of the whole tree.
                std::vector<ReferenceFile> ofType;
                for (const ReferenceFile& file : all)
                    if (file.type == type->name->Text()) ofType.push_back(file);
                EXPECT_EQ(Described(survey.KeptOfType(*type)->largest.Sorted()), Top(ofType, kLargestOfGroup))
                    << type->name->Text() << " " << seed << " " << threads;
            }
            for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right) {
                std::vector<ReferenceFile> ofRoot;
                for (const ReferenceFile& file : all)
                    if (file.rootFolder == root->name->Text()) ofRoot.push_back(file);
                EXPECT_EQ(Described(survey.KeptOfRootFolder(*root)->largest.Sorted()), Top(ofRoot, kLargestOfGroup))
                    << root->name->Text() << " " << seed << " " << threads;
            }
        }
    }
}

// Every type's periods add up to the type, every root folder's to the root
// folder, to the byte; files dated in the future or before 1980 count under
// "Unknown date".
TEST(Survey, AgesAddUpToTheTypesAndRootFolders) {
    FakePlatform fs;
    Types(fs);
    fs.Folder("R").File("R/now.txt", 10).Modified("R/now.txt", fs.now - 60);
    fs.File("R/future.txt", 20).Modified("R/future.txt", fs.now + 86400);
    fs.Folder("R/a").File("R/a/old.bmp", 400).Modified("R/a/old.bmp", Local(fs, 1979, 12, 31, 23, 59, 59));
    fs.FileOnDisk("R/a/eighty.bmp", 800, 4096).Modified("R/a/eighty.bmp", Local(fs, 1980, 1, 1));
    fs.File("R/a/nov.txt", 1000).Modified("R/a/nov.txt", Local(fs, 2026, 11, 30, 23, 59, 59));
    fs.File("R/a/dec.txt", 3000).Modified("R/a/dec.txt", Local(fs, 2026, 12, 1));
    // The twelve months are those of 2026, so the last hour of 2025 falls under its year and not
    // under a month.
    fs.Folder("R/b").File("R/b/last-year.dat", 5000).Modified("R/b/last-year.dat", Local(fs, 2025, 12, 31, 23));
    // No modified time is set here, and the file is expected under "Unknown date".
    fs.File("R/b/never", 7);
    Survey survey(nullptr, nullptr, fs);
    Survey_(survey, "R");
    const AgePeriods& periods = survey.Periods();

    // Periods without files are left out, so the expected maps name just the occupied ones. The
    // file count decides, not the bytes, so a period holding nothing but empty files would still
    // appear.
    auto sumsOf = [&](const KeptOfGroup& group) {
        std::map<std::string, uint64_t> bytes;
        for (size_t slot = 0; slot < group.ages.size(); ++slot)
            if (group.ages[slot].files != 0) bytes[periods.Name(slot)] = group.ages[slot].bytes;
        return bytes;
    };
    // 3010 is now.txt with 10 bytes and dec.txt with 3000.
    EXPECT_EQ(sumsOf(*survey.KeptOfType(*TypeNamed(survey, "Text Document"))),
              (std::map<std::string, uint64_t>{{"Unknown date", 20}, {"2026-12", 3010}, {"2026-11", 1000}}));
    EXPECT_EQ(sumsOf(*survey.KeptOfType(*TypeNamed(survey, "Bitmap Image"))),
              (std::map<std::string, uint64_t>{{"Unknown date", 400}, {"1980", 800}}));
    EXPECT_EQ(sumsOf(*survey.KeptOfRootFolder(*RootFolderNamed(survey, "R/b"))),
              (std::map<std::string, uint64_t>{{"Unknown date", 7}, {"2025", 5000}}));

    // Slot 0 is part of the sum; without it, files of unknown date would be missing from the
    // total.
    auto expectAddsUp = [&](const KeptOfGroup& group, const TallyNode& tally) {
        AgeSums all;
        for (const AgeSums& sums : group.ages) {
            all.files += sums.files;
            all.bytes += sums.bytes;
            all.bytesOnDisk += sums.bytesOnDisk;
        }
        EXPECT_EQ(all.files, tally.fileCount) << tally.name->Text();
        EXPECT_EQ(all.bytes, tally.totalBytes) << tally.name->Text();
        EXPECT_EQ(all.bytesOnDisk, tally.bytesOnDisk) << tally.name->Text();
    };
    for (uint32_t t = 0; t < survey.TypeCount(); ++t)
        expectAddsUp(*survey.KeptOfType(*survey.TypeNumbered(t)), *survey.TypeNumbered(t));
    for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right)
        expectAddsUp(*survey.KeptOfRootFolder(*root), *root);
}

// Without keeping, the tallies are the same and nothing else is kept.
TEST(Survey, KeepingNothingLeavesTheTalliesAlone) {
    FakePlatform fs;
    Types(fs);
    fs.Folder("R").File("R/a.txt", 10).Folder("R/s").File("R/s/b.bmp", 20).Modified("R/s/b.bmp", fs.now - 10);
    Survey keeping(nullptr, nullptr, fs);
    Survey_(keeping, "R");
    Survey bare(nullptr, nullptr, fs);
    // Has to be set before the survey is prepared and run.
    bare.keepsFiles = false;
    Survey_(bare, "R");
    EXPECT_EQ(bare.fileCount, keeping.fileCount);
    EXPECT_EQ(bare.totalBytes, keeping.totalBytes);
    EXPECT_EQ(bare.TypeCount(), keeping.TypeCount());
    EXPECT_EQ(keeping.Largest().Count(), 2u);
    EXPECT_EQ(bare.Largest().Count(), 0u);
    // One period remains even when nothing is kept, so the count is 1 and not 0.
    EXPECT_EQ(bare.Periods().Count(), 1u);
    EXPECT_EQ(bare.KeptOfRootFolder(*bare.rootFolders->first), nullptr);
}

// A folder listed twice (a bind mount inside the tree) is walked once, and
// its files are evidence once: the files that a type's list needs beyond
// them keep their names.
TEST(Survey, AFolderListedTwiceCountsOnceTowardTheLargest) {
    for (uint32_t threads : {1u, 4u}) {
        FakePlatform fs;
        Types(fs);
        fs.Type("bin", "BIN File");
        fs.Folder("R").Folder("R/m");
        // 60 files of 10000 to 10059 bytes, which the walk meets through R/m and through R/b.
        // Taken twice they would look like 120 files, more than the 100 a type keeps, and the
        // smaller .dat files in R/c would wrongly seem out of reach of the list.
        for (int i = 0; i < 60; ++i) fs.File("R/m/big" + std::to_string(i) + ".dat", 10000 + i);
        fs.BindMount("R/b", "R/m");
        fs.Folder("R/w");
        // A thousand files of 30000 bytes fill the list of the whole tree, so no .dat file has a
        // place there.
        for (int i = 0; i < 1000; ++i) fs.File("R/w/w" + std::to_string(i) + ".bin", 30000);
        fs.Folder("R/c");
        // A hundred files larger than the .dat files beside them fill the list of the root folder
        // R/c. The type's list is then the one list that needs the names of the mid files.
        for (int i = 0; i < 100; ++i) fs.File("R/c/huge" + std::to_string(i) + ".txt", 20000 + i);
        for (int i = 0; i < 60; ++i) fs.File("R/c/mid" + std::to_string(i) + ".dat", 5000 + i);
        fs.walkThreads = threads;
        Survey survey(nullptr, nullptr, fs);
        Survey_(survey, "R");
        ASSERT_EQ(survey.repeatedFolders, 1u);
        const std::vector<KeptFile> dat = survey.KeptOfType(*TypeNamed(survey, "DAT File"))->largest.Sorted();
        // The 60 files of the mounted folder and the 40 largest mid files, 5059 down to 5020.
        ASSERT_EQ(dat.size(), 100u) << threads;
        EXPECT_EQ(dat[59].size, 10000u);
        EXPECT_EQ(dat[60].size, 5059u) << "the largest of the others follow the 60 walked once";
        EXPECT_EQ(dat[99].size, 5020u);
    }
}

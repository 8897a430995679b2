// The comparison of two saved surveys of 20,000 folders and 500 types:
//   compare-bench make DIR        writes DIR/then.json and DIR/now.json
//   compare-bench make-large DIR MB  writes DIR/then.json alone, of about MB
//                                 megabytes (as many folders as that takes)
//   compare-bench time DIR RUNS   median seconds to load one document, and to
//                                 load both, compare all three views, sort
//                                 them and write the comparison's JSON
//   compare-bench memory WHAT DIR peak memory of a process that does nothing
//                                 (none), loads one document (load) or does
//                                 the whole comparison (compare)
// Prints key=value lines; asserts nothing.
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/saved_files.h"
#include "engine/tally.h"
#include "results/document_reader.h"
#include "results/format.h"
#include "results/result_rows.h"
#include "results/comparison_json.h"
#include "results/survey_comparison.h"
#include "results/survey_document.h"
#include "results/view_mode.h"

namespace {

constexpr int kFolders = 20000;
constexpr int kTypes = 500;
constexpr int kRootFolders = 100;
const std::string kRoot = "/home/ann/Archive";

// Builds one row with its numbers and their texts side by side. The disk is taken as four times
// the survey's total, so a row with 20 percent of the total has 5 percent of the disk. A row
// without files gets an average of 0 instead of a division by zero.
ResultRow Row(const std::string& name, uint32_t files, uint64_t bytes, uint64_t total) {
    ResultRow row;
    row.texts[0] = name;
    row.files = files;
    row.bytes = bytes;
    row.average = files != 0 ? bytes / files : 0;
    row.shareOfTotal = ShareRatio(bytes, total);
    row.shareOfDisk = ShareRatio(bytes, total * 4);
    row.texts[1] = FormatGrouped(files);
    row.texts[2] = FormatKilobytes(bytes);
    row.texts[3] = FormatKilobytes(row.average);
    row.texts[4] = FormatShare(bytes, total);
    row.texts[5] = FormatShare(bytes, total * 4);
    return row;
}

// A survey's document of `folderCount` folders: `later` moves a folder in
// fifty, drops one in a hundred, adds as many, and grows or shrinks a tenth
// of the rest.
SurveyDocument Made(bool later, int folderCount = kFolders) {
    SurveyDocument document;
    document.program = "Plinkard";
    document.version = "1.0";
    document.started = later ? 1767000000 + 86400 * 30 : 1767000000;
    document.finished = document.started + 12;
    document.givenRoot = document.root = kRoot;
    document.complete = true;
    document.capacityKnown = document.freeKnown = true;
    document.capacity = uint64_t{1} << 40;
    document.free = later ? uint64_t{1} << 37 : uint64_t{1} << 38;
    // The seed is fixed and each folder draws exactly one number, so folder i gets the same number
    // in both documents. What differs between then and now comes from `later` alone.
    uint64_t seed = 12345;
    // The shift keeps the upper 31 bits of the 64-bit state; the low bits of such a generator
    // repeat after short periods and would show in the remainders taken below.
    auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
    ResultView folders, roots, types;
    folders.mode = VIEW_BYFOLDER;
    roots.mode = VIEW_BYROOTFOLDER;
    types.mode = VIEW_BYTYPE;
    std::vector<uint64_t> rootBytes(kRootFolders), typeBytes(kTypes);
    std::vector<uint32_t> rootFiles(kRootFolders), typeFiles(kTypes);
    struct Folder {
        std::string name;
        uint32_t files;
        uint64_t bytes;
    };
    std::vector<Folder> made;
    for (int i = 0; i < folderCount; ++i) {
        // Folders go to the roots in turn. As 25 divides 100, a root has one year: folders 3, 103
        // and 203 all lie in projects-3/year 2003.
        const int top = i % kRootFolders;
        const uint64_t r = next();
        uint32_t files = 1 + static_cast<uint32_t>(r % 40);
        // A multiple of the file count, so the average is exact until a change below. It can be 0,
        // and 976 * 4099 * 40, about 160 million, is the most.
        uint64_t bytes = (r % 977) * 4099 * files;
        std::string name = kRoot + "/projects-" + std::to_string(top) + "/year " + std::to_string(2000 + i % 25) +
                           "/folder number " + std::to_string(i);
        // Rows are told apart by name, so folders 7, 107, 207 and so on stand under a new name in
        // the later document. Their sizes stay, since 7 is neither of the endings changed below.
        if (later && i % 100 == 7) name += " (moved)"; // gone, and a new one
        // Folder 13 grows by half and folder 14 falls to a third, rounded down; the file counts
        // stay as they were.
        if (later && i % 10 == 3) bytes = bytes * 3 / 2;
        if (later && i % 10 == 4) bytes /= 3;
        made.push_back({name, files, bytes});
        // Added up after the changes, so that the root rows, the type rows and the document's
        // totals agree with the folder rows.
        rootBytes[static_cast<size_t>(top)] += bytes;
        rootFiles[static_cast<size_t>(top)] += files;
        // The type comes from the same number as the size, so a folder keeps its type from one
        // document to the other.
        typeBytes[static_cast<size_t>(r % kTypes)] += bytes;
        typeFiles[static_cast<size_t>(r % kTypes)] += files;
        document.files += files;
        document.bytes += bytes;
    }
    document.folders = static_cast<uint32_t>(folderCount);
    // A second pass, because each row's shares need the total of all folders, known only once the
    // loop above is done.
    for (const Folder& folder : made)
        folders.rows.push_back(Row(folder.name, folder.files, folder.bytes, document.bytes));
    for (int t = 0; t < kRootFolders; ++t)
        roots.rows.push_back(Row(kRoot + "/projects-" + std::to_string(t), rootFiles[static_cast<size_t>(t)],
                                 rootBytes[static_cast<size_t>(t)], document.bytes));
    for (int t = 0; t < kTypes; ++t)
        types.rows.push_back(Row("Type of file number " + std::to_string(t), typeFiles[static_cast<size_t>(t)],
                                 typeBytes[static_cast<size_t>(t)], document.bytes));
    // The order counts: LoadOne takes views[1] for the folder rows. Headers are set before the
    // move, which leaves the local view without its rows.
    for (ResultView* view : {&types, &folders, &roots}) {
        SetViewHeaders(*view);
        document.views.push_back(std::move(*view));
    }
    return document;
}

bool Load(const std::string& path, SurveyDocument* document) {
    std::string refusal;
    if (!LoadSavedSurvey(path, document, &refusal)) {
        std::fprintf(stderr, "compare-bench: %s\n", refusal.c_str());
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The seconds of each step of `plinkard-report --compare THEN NOW --view
// all --format json` but the writing.
struct Steps {
    double load = 0, pair = 0, sort = 0, json = 0;
    double Total() const { return load + pair + sort + json; }
};

// Does the whole comparison once, restarting the clock for each stage. Any failure ends the
// process, so no figures are printed for a comparison that did not finish. Both documents live
// until the return, so freeing them is in none of the times.
Steps CompareFiles(const std::string& dir) {
    Steps steps;
    auto start = Clock::now();
    SurveyDocument then, now;
    if (!Load(dir + "/then.json", &then) || !Load(dir + "/now.json", &now)) std::exit(1);
    steps.load = Since(start);
    start = Clock::now();
    SurveyComparison comparison;
    std::string error;
    if (!CompareDocuments(then, now, {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER}, &comparison, &error)) {
        std::fprintf(stderr, "compare-bench: %s\n", error.c_str());
        std::exit(1);
    }
    steps.pair = Since(start);
    start = Clock::now();
    // Sorts the rows in place, so the JSON below is written from the sorted views.
    for (ComparedView& view : comparison.views) SortComparedRows(view.rows, ComparedColumn::Change);
    steps.sort = Since(start);
    start = Clock::now();
    if (ComparisonJsonText(comparison).empty()) std::exit(1);
    steps.json = Since(start);
    return steps;
}

// The document is freed before the caller reads its clock, so the time for one load includes the
// freeing, unlike the load stage of CompareFiles.
size_t LoadOne(const std::string& dir) {
    SurveyDocument document;
    if (!Load(dir + "/then.json", &document)) std::exit(1);
    return document.views[1].rows.size();
}

// Sorts its own copy. With an even count it gives the upper of the two middle values: of four
// runs, the third smallest. The list must not be empty.
double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double PeakMegabytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    // Windows wants the structure's size filled in before the call.
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in kilobytes, hence one division where the Windows branch has two.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 3) {
        const std::string dir = argv[2];
        for (bool later : {false, true}) {
            std::string reason;
            const std::string path = dir + (later ? "/now.json" : "/then.json");
            if (!ReplaceFileWith(path, JsonText(Made(later)), &reason)) {
                std::fprintf(stderr, "compare-bench: %s: %s\n", path.c_str(), reason.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (command == "make-large" && argc == 4) {
        const std::string path = std::string(argv[2]) + "/then.json";
        // Each folder adds a row of its own; their size is measured on a few.
        const double perFolder = static_cast<double>(JsonText(Made(false, 2000)).size() -
                                                     JsonText(Made(false, 1000)).size()) /
                                 1000.0;
        const double wanted = std::atof(argv[3]) * 1024.0 * 1024.0;
        std::string reason;
        // The fraction is dropped: at 250 bytes a folder, 1 MB would give 1048576 / 250 = 4194
        // folders. The type and root rows come on top, so the size is approximate.
        if (!ReplaceFileWith(path, JsonText(Made(false, static_cast<int>(wanted / perFolder))), &reason)) {
            std::fprintf(stderr, "compare-bench: %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "time" && argc == 4) {
        const std::string dir = argv[2];
        // Text that is no number reads as 0 and becomes one run, so that Median has a value to
        // return.
        const int runs = std::max(1, std::atoi(argv[3]));
        LoadOne(dir); // warm: the files are in the cache
        std::vector<double> loads, totals, pairs, sorts, jsons, bothLoads;
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            LoadOne(dir);
            loads.push_back(Since(start));
            const Steps steps = CompareFiles(dir);
            totals.push_back(steps.Total());
            bothLoads.push_back(steps.load);
            pairs.push_back(steps.pair);
            sorts.push_back(steps.sort);
            jsons.push_back(steps.json);
        }
        std::printf("load_one_s=%.3f\n", Median(loads));
        // The median of the runs' totals, which need not equal the sum of the stage medians
        // printed below, as each may come from a different run.
        std::printf("compare_two_s=%.3f\n", Median(totals));
        std::printf("compare_load_both_s=%.3f\n", Median(bothLoads));
        std::printf("compare_pair_s=%.3f\n", Median(pairs));
        std::printf("compare_sort_s=%.3f\n", Median(sorts));
        std::printf("compare_json_s=%.3f\n", Median(jsons));
        std::printf("folder_rows=%zu\n", LoadOne(dir));
        return 0;
    }
    if (command == "memory" && argc == 4) {
        const std::string what = argv[2];
        // One process does one kind of work, because a peak never falls again: it still counts a
        // document already freed. With `none` the directory must be given but is not read, and the
        // figure is the baseline to subtract.
        if (what == "load") LoadOne(argv[3]);
        else if (what == "compare") CompareFiles(argv[3]);
        else if (what != "none") return 2;
        std::printf("peak_mb=%.1f\n", PeakMegabytes());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: compare-bench make DIR | make-large DIR MB | time DIR RUNS | memory none|load|compare DIR\n");
    return 2;
}

// One survey of FOLDER, as the report makes it, with the largest files and
// the ages kept or (--bare) without them. Prints the survey's wall time (and
// its count and walk apart), the process's peak memory and CPU time, and
// what was kept, one "key=value" a line.
//   files-bench [--bare] FOLDER
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/survey.h"

namespace {

double PeakMegabytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

// User and system time of every thread of the process so far, in seconds:
// the work done, which other processes' load changes less than the wall time.
double CpuSeconds() {
#ifdef _WIN32
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
#else
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}

} // namespace

int main(int argc, char** argv) {
    bool bare = false;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0) bare = true;
        else folder = argv[i];
    }
    if (folder == nullptr) {
        std::fprintf(stderr, "usage: files-bench [--bare] FOLDER\n");
        return 2;
    }
    Survey survey(nullptr, nullptr);
    survey.keepsFiles = !bare;
    const auto start = std::chrono::steady_clock::now();
    survey.SetRoot(folder);
    survey.Prepare();
    const auto prepared = std::chrono::steady_clock::now();
    survey.Run();
    const auto end = std::chrono::steady_clock::now();
    std::printf("seconds=%.3f\n", std::chrono::duration<double>(end - start).count());
    // The count (with the listing threads' work up to then) and the walk apart.
    std::printf("prepare_s=%.3f\nrun_s=%.3f\n", std::chrono::duration<double>(prepared - start).count(),
                std::chrono::duration<double>(end - prepared).count());
    std::printf("peak_mb=%.1f\n", PeakMegabytes());
    std::printf("cpu_s=%.3f\n", CpuSeconds());
    std::printf("files=%u\nfolders=%u\n", survey.fileCount, survey.foldersSearched);
    std::printf("kept=%zu\n", survey.Largest().Count());
    return 0;
}

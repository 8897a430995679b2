// One survey of FOLDER, as the report makes it, with the largest files and
// the ages kept or (--bare) without them. Prints the walk's wall time, the
// process's peak memory and what was kept, one "key=value" a line.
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
    survey.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seconds=%.3f\n", seconds);
    std::printf("peak_mb=%.1f\n", PeakMegabytes());
    std::printf("files=%u\nfolders=%u\n", survey.fileCount, survey.foldersSearched);
    std::printf("kept=%zu\n", survey.Largest().Count());
    return 0;
}

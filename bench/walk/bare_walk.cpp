// bare-walk FOLDER: lists every folder below FOLDER with FindFirstFileA and
// FindNextFileA, skipping folders whose name starts with '.' as the survey
// does, and prints what it found and how long the walk took.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Totals {
    uint32_t folders = 0;
    uint32_t files = 0;
    uint64_t bytes = 0;
};

void Walk(const std::string& folder, Totals* totals) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    totals->folders += 1;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (data.cFileName[0] != '.' && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                Walk(folder + "\\" + data.cFileName, totals);
            }
        } else {
            totals->files += 1;
            totals->bytes += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bare-walk FOLDER\n", stderr);
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Totals totals;
    Walk(argv[1], &totals);
    QueryPerformanceCounter(&end);
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
    std::printf("%lu folders  %lu files  %llu bytes  %.0f ms\n", static_cast<unsigned long>(totals.folders),
                static_cast<unsigned long>(totals.files), static_cast<unsigned long long>(totals.bytes), ms);
    return 0;
}

// type-lookups COUNT: asks the shell COUNT times for the type name (and the
// place of its icon) of a distinct extension ("x.e0000001", ...) by the
// extension alone, as the survey asks, and prints how long one lookup took
// on average.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (count <= 0) {
        std::fputs("usage: type-lookups COUNT\n", stderr);
        return 2;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    long named = 0;
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "x.e%07ld", i);
        SHFILEINFOA info = {};
        if (SHGetFileInfoA(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                           SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES)) {
            named += 1;
        }
    }
    QueryPerformanceCounter(&end);
    const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
    std::printf("%ld lookups  %ld answered  %.3f ms each\n", count, named, ms / static_cast<double>(count));
    return 0;
}

/*
 * Turns seconds since 1970 into local date text by way of FILETIME, falling back to IsoUtc when
 * Windows cannot convert the time.
 */
#include "app/date_text.h"

#include <windows.h>

#include "results/survey_document.h"

std::string LocalDateText(int64_t secondsSince1970) {
    // FILETIME counts 100 ns from 1601.
    const uint64_t ticks = (static_cast<uint64_t>(secondsSince1970) + 11644473600ull) * 10000000ull;
    // The first cast keeps the low 32 bits; the shift supplies the high 32.
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return IsoUtc(secondsSince1970);
    char text[32];
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return text;
}

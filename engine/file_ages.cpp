/*
 * Builds the falling list of period starts once, then finds a date's slot in it by binary search.
 * The constructor runs that search itself to fill the day table, so the starts and the end must be
 * complete before then.
 */
#include "engine/file_ages.h"

#include <algorithm>
#include <cstdio>

AgePeriods::AgePeriods(const Platform& platform, int64_t now) : end(now + 1) {
    const LocalTime today = platform.LocalTimeOf(now);
    int32_t year = today.year;
    int32_t month = today.month;
    char name[16];
    for (size_t m = 0; m < kMonths && year >= kFirstYear; ++m) {
        starts.push_back(platform.LocalMonthStart(year, month));
        std::snprintf(name, sizeof name, "%04d-%02d", static_cast<int>(year), static_cast<int>(month));
        names.emplace_back(name);
        if (--month == 0) {
            month = 12;
            year -= 1;
        }
    }
    // What is left of the oldest month's year (when it is not January), then whole years.
    if (month != 12) {
        // Begun in 2026-03, the months stop at 2025-04 and leave month 3, so "2025" holds January
        // to March.
        starts.push_back(platform.LocalMonthStart(year, 1));
        names.push_back(std::to_string(year));
        year -= 1;
    }
    for (; year >= kFirstYear; --year) {
        starts.push_back(platform.LocalMonthStart(year, 1));
        names.push_back(std::to_string(year));
    }
    // Slots must stay below kSearch to fit the table's bytes; without a table SlotOf searches for
    // each date.
    if (starts.empty() || names.size() >= kSearch) return;
    firstDay = starts.back() / kDay;
    const int64_t lastDay = end / kDay;
    slotOfDay.resize(static_cast<size_t>(lastDay - firstDay + 1));
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        const size_t first = SearchSlot(day * kDay);
        const size_t last = SearchSlot(day * kDay + kDay - 1);
        // With local time an hour ahead of UTC, a month begins at 23:00 UTC, so that day's ends
        // differ and it gets kSearch.
        slotOfDay[static_cast<size_t>(day - firstDay)] = first == last ? static_cast<uint8_t>(first) : kSearch;
    }
}

size_t AgePeriods::SearchSlot(int64_t modified) const {
    if (modified >= end || starts.empty() || modified < starts.back()) return kUnknown;
    // The first start, from the newest, that the date is not before.
    const auto at = std::lower_bound(starts.begin(), starts.end(), modified,
                                     [](int64_t start, int64_t date) { return start > date; });
    // Slot 0 is kUnknown, so starts[0] belongs to slot 1.
    return static_cast<size_t>(at - starts.begin()) + 1;
}

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform.h"

// The periods a survey tells the age of its space by, from the moment it
// began, in local time: slot 0 "Unknown date" (a file dated after that
// moment or before 1980), then the month it began in and the eleven before
// it, newest first ("2026-12", ..., "2026-01"), then each year before those
// months down to 1980 ("2025", ..., "1980"); the year of the oldest month
// holds only its months before it. Months begin at local midnight of their
// first day, by the time zone's rules for that day.
class AgePeriods {
public:
    static constexpr size_t kUnknown = 0;
    static constexpr size_t kMonths = 12;
    static constexpr int32_t kFirstYear = 1980;

    AgePeriods() = default; // only "Unknown date"
    AgePeriods(const Platform& platform, int64_t now);

    size_t Count() const { return names.size(); }
    // "Unknown date", "2026-12" or "2025".
    const std::string& Name(size_t slot) const { return names[slot]; }
    // The slot of a file last written at `modified` (seconds since 1970 UTC).
    size_t SlotOf(int64_t modified) const {
        // Most days lie within one period: their slot is at hand.
        const int64_t day = modified >= firstDay * kDay ? modified / kDay - firstDay : -1;
        if (day >= 0 && static_cast<size_t>(day) < slotOfDay.size() && slotOfDay[static_cast<size_t>(day)] != kSearch)
            return slotOfDay[static_cast<size_t>(day)];
        return SearchSlot(modified);
    }
    // Seconds since 1970 UTC where slot `slot` (not kUnknown) begins, and
    // where the next newer one does (the survey's moment for slot 1).
    int64_t Start(size_t slot) const { return starts[slot - 1]; }
    int64_t End(size_t slot) const { return slot == 1 ? end : starts[slot - 2]; }

private:
    static constexpr int64_t kDay = 86400;
    static constexpr uint8_t kSearch = 255; // a period begins or ends within the day
    size_t SearchSlot(int64_t modified) const;
    std::vector<int64_t> starts; // of slots 1, 2, ...: falling
    int64_t end = 0;             // dates from here on are unknown
    std::vector<std::string> names{"Unknown date"};
    // By UTC day from `firstDay`: the slot of the whole day, or kSearch.
    int64_t firstDay = 0;
    std::vector<uint8_t> slotOfDay;
};

// One period's part of a type's or root folder's files.
struct AgeSums {
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
    uint32_t files = 0;
};

#pragma once
#include <cstdint>

// The views of a survey's results: which collection of tallies the rows are
// of. The list shows one at a time, the report prints one or all, and a
// saved document names each (ViewName).
enum ViewMode : int16_t {
    VIEW_BYTYPE = 1,
    VIEW_BYFOLDER = 2,
    VIEW_BYROOTFOLDER = 3,
};

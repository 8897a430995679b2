#pragma once
#include <cstdint>

// The views of a survey's results: which collection of tallies the rows are
// of. The list shows one at a time, the report prints one or all, and a
// saved document names each (ViewName).
enum ViewMode : int16_t {
    VIEW_BYTYPE = 1,
    VIEW_BYFOLDER = 2,
    VIEW_BYROOTFOLDER = 3,
    // The survey's files and bytes by the period of their last change (rows of tallies too).
    VIEW_BYAGE = 4,
    // The largest files, one row a file (rows of their own: results/file_rows.h).
    VIEW_FILES = 5,
};

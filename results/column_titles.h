/* The header texts of the results list's columns, defined once: the resource
   script's string table reads the macros (so this file holds nothing else
   for it), the code the enum and its texts. */
#ifndef PLINKARD_COLUMN_TITLES_H
#define PLINKARD_COLUMN_TITLES_H

#define COLUMN_TITLE_TYPE           "Type"
#define COLUMN_TITLE_FILES          "Files"
#define COLUMN_TITLE_SIZE           "Size"
#define COLUMN_TITLE_AVERAGE        "Average"
#define COLUMN_TITLE_SHARE_OF_TOTAL "% Total"
#define COLUMN_TITLE_SHARE_OF_DISK  "% Disk"
#define COLUMN_TITLE_ON_DISK        "On Disk"
#define COLUMN_TITLE_FOLDER         "Folder"
/* The column that a comparison with a saved survey adds. */
#define COLUMN_TITLE_CHANGE "Change"
/* What files that carry numbers call that column's. */
#define CHANGE_BYTES_HEADER "Change bytes"

#ifndef RC_INVOKED
// A column's header. The first seven are the columns in order; Folder takes
// the place of Type in the folder views; Change follows the seven while a
// comparison is shown.
enum class ColumnTitle { Type, Files, Size, Average, ShareOfTotal, ShareOfDisk, OnDisk, Folder, Change };

constexpr int COLUMN_COUNT = 7;
// What the files take on disk, after the six the list always had.
constexpr int ON_DISK_COLUMN = 6;
// The Change column, when shown.
constexpr int CHANGE_COLUMN = COLUMN_COUNT;

// The header of column `column` (0 to 6) when the list is created.
inline ColumnTitle InitialColumnTitle(int column) { return static_cast<ColumnTitle>(column); }

inline const char* ColumnTitleText(ColumnTitle title) {
    switch (title) {
    case ColumnTitle::Type: return COLUMN_TITLE_TYPE;
    case ColumnTitle::Files: return COLUMN_TITLE_FILES;
    case ColumnTitle::Size: return COLUMN_TITLE_SIZE;
    case ColumnTitle::Average: return COLUMN_TITLE_AVERAGE;
    case ColumnTitle::ShareOfTotal: return COLUMN_TITLE_SHARE_OF_TOTAL;
    case ColumnTitle::ShareOfDisk: return COLUMN_TITLE_SHARE_OF_DISK;
    case ColumnTitle::OnDisk: return COLUMN_TITLE_ON_DISK;
    case ColumnTitle::Folder: return COLUMN_TITLE_FOLDER;
    case ColumnTitle::Change: return COLUMN_TITLE_CHANGE;
    }
    return "";
}
#endif

#endif

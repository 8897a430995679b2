#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/tally.h"
#include "results/export_text.h"
#include "results/format.h"

class Survey;
class TallyNode;

// The files view: one row per file, largest first, with the six texts the
// list shows (Name, Folder, Type, Size, On Disk, Modified) and the values
// behind them. The clipboard, Save As, the report and a saved document all
// take these rows.
constexpr int FILE_COLUMN_COUNT = 6;
enum FileColumn { FILE_NAME, FILE_FOLDER, FILE_TYPE, FILE_SIZE, FILE_ON_DISK, FILE_MODIFIED };

struct FileRow {
    std::string texts[FILE_COLUMN_COUNT];
    std::string name;
    std::string folder; // the folder's full path
    std::string type;   // the type's name
    uint64_t size = 0;
    uint64_t bytesOnDisk = 0;
    int64_t modified = 0; // seconds since 1970 UTC; 0 when unknown
    // The type's icons in the survey's TypeIcons, or kNoIcons.
    int32_t iconNumber = kNoIcons;
};

struct FileView {
    // Whose files: the survey's largest, a type's largest, a root folder's
    // largest, or all of one folder's own files, read again from it.
    enum class Kind { Largest, OfType, OfRootFolder, OfFolder };
    Kind kind = Kind::Largest;
    std::string subject; // the type's name or the folder's path; empty for the survey's
    std::vector<FileRow> rows;
};

// "Name", "Folder", "Type", "Size", "On Disk", "Modified".
std::vector<std::string> FileHeaders();

// "2026-12-31 14:57" in local time by `platform`; "" for an unknown time (0).
std::string ModifiedText(const Platform& platform, int64_t modified);

// The rows of the largest files the survey kept: of the whole tree, of
// `type` (a type tally of the survey) or of `rootFolder` (a root-folder
// tally), largest first, their sizes' texts in `units`; no rows for a tally
// the survey kept none for.
FileView LargestFilesOf(const Survey& survey, SizeUnits units);
FileView LargestFilesOfType(const Survey& survey, const TallyNode& type, SizeUnits units);
FileView LargestFilesOfRootFolder(const Survey& survey, const TallyNode& rootFolder, SizeUnits units);

// Every file of `folder` (a folder tally of the survey), its own files only,
// read again from that one folder (one listing), largest first, each named
// by the platform's type as the survey names types. False with the reason in
// `problem` when the folder can no longer be listed.
bool OwnFilesOf(const Survey& survey, const TallyNode& folder, SizeUnits units, FileView* view,
                ListingProblem* problem);

// The texts of every row's sizes in `units` instead (the list's units may
// have changed since the rows were made).
void ShowSizesIn(FileView& view, SizeUnits units);

// The first `count` rows (all when 0).
void KeepFirstRows(FileView& view, size_t count);

// The order of two rows for a sort by `column`: names and folders as the
// type view orders names (ignoring case), numbers and times from the
// smallest; `ascending` false reverses it. Ties keep the largest first.
int CompareFileRows(const FileRow& a, const FileRow& b, int column, bool ascending);

// The headers and rows as tsv (the reversible form) or csv, the sizes in
// bytes for a spreadsheet to add ("Bytes", "Bytes on disk"); or as shown
// (the clipboard's text, CR LF).
std::string FilesTsvText(const FileView& view, TextLayout layout = {});
std::string FilesCsvText(const FileView& view, TextLayout layout = {});
std::string FilesPasteText(const FileView& view);

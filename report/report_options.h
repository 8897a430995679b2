#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "results/survey_comparison.h"

// The report command's options, defined once with CLI11: the parser, --help
// and --version all come from the same definitions. Nothing here touches the
// file system or the survey.

enum class ReportFormat { Table, Tsv, Csv, Json };

// --view all: every view in one document (json only).
constexpr int REPORT_ALL_VIEWS = 0;
// --view cross: the root folders by type (csv only).
constexpr int REPORT_CROSS_VIEW = -1;

struct ReportOptions {
    int view = 1; // a ViewMode (1 by type, 2 by folder, 3 by root folder), REPORT_ALL_VIEWS or REPORT_CROSS_VIEW
    ReportFormat format = ReportFormat::Table;
    SizeUnits units = SizeUnits::Automatic; // --units: how the table shows sizes
    std::string folder;                     // or, with --compare, a saved survey to compare with instead of a survey
    bool quiet = false;                     // no progress line, even on a terminal
    uint32_t threads = 0;                   // --threads: how many threads list folders; 0 the platform's choice
    bool dotFolders = false;                // --dot-folders: folders whose name begins with '.' are surveyed too
    bool oneFileSystem = false;             // -x, --one-file-system: folders on other file systems are left out
    std::string saveFile;                   // --save: the survey's document goes there too
    std::string compareFile;                // --compare: the saved survey to compare with
    bool anyRoot = false;                   // --any-root: compare surveys of different folders
    ComparedColumn sort = ComparedColumn::Change; // --sort, of a comparison's rows
    // --type: the rows are the folders (or root folders) with files of this type.
    bool byType = false;
    std::string typeName;
    // --folder: the rows are the types of this folder's files; --subtree: of
    // every file beneath it too.
    bool byFolder = false;
    std::string folderPath;
    bool subtree = false;
};

// The most threads --threads takes.
constexpr uint32_t kMostReportThreads = 64;

// What the arguments ask for: a survey with `options`, or to stop at once
// with `exitCode` after printing `out` (help, version) to standard output
// and `err` (an error) to standard error.
struct ParsedArguments {
    bool run = false;
    int exitCode = 0;
    std::string out;
    std::string err;
    ReportOptions options;
};

// Parses the arguments after the program's name. A bad option or value
// gives exit code 2 and one line naming it, then the usage line.
ParsedArguments ParseReportArguments(const std::vector<std::string>& args);

// The line that follows every usage error.
std::string ReportUsage();

// "plinkard-report: MESSAGE" and the usage line, as every usage error reads.
std::string UsageErrorText(const std::string& message);
// "plinkard-report: MESSAGE" alone, for input that cannot be read and output
// that cannot be written. Both make a control character of the message
// harmless, as Readable does.
std::string InputErrorText(const std::string& message);

/*
 * Turns the command line into a ParsedArguments value, using CLI11 for the syntax and hand-written
 * checks for combinations of options that do not fit together. DefineOptions binds each option
 * either to a field of ReportOptions or to a local string; after a successful parse the strings
 * are looked up in the name tables and become numbers and enum values. Help, version and errors
 * come back as text with an exit code and with run left false, so nothing is printed here. Error
 * texts are built in layers: InputErrorText makes the prefixed line and UsageErrorText adds the
 * usage line to it.
 */
#include "report/report_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

#include "engine/shared_texts.h"
#include "results/export_text.h"

namespace {

constexpr char kProgram[] = "plinkard-report";

// Maps the words of --view to the int kept in ReportOptions::view. The keys must match the
// IsMember list in DefineOptions: a word accepted there but absent here would make at() throw
// std::out_of_range after parsing, outside the try block.
const std::map<std::string, int>& ViewNames() {
    static const std::map<std::string, int> names = {
        {"type", 1}, {"folder", 2}, {"root", 3}, {"all", REPORT_ALL_VIEWS}, {"cross", REPORT_CROSS_VIEW}};
    return names;
}

// The words of --format, bound by the same rule as ViewNames: each word the parser accepts needs
// an entry here, because the lookup uses at().
const std::map<std::string, ReportFormat>& FormatNames() {
    static const std::map<std::string, ReportFormat> names = {{"table", ReportFormat::Table},
                                                              {"tsv", ReportFormat::Tsv},
                                                              {"csv", ReportFormat::Csv},
                                                              {"json", ReportFormat::Json}};
    return names;
}

// The words of --sort. This table is consulted only when --sort was given; otherwise
// ReportOptions::sort keeps its initial value.
const std::map<std::string, ComparedColumn>& SortNames() {
    static const std::map<std::string, ComparedColumn> names = {
        {"name", ComparedColumn::Name},          {"files-then", ComparedColumn::FilesThen},
        {"files-now", ComparedColumn::FilesNow}, {"size-then", ComparedColumn::SizeThen},
        {"size-now", ComparedColumn::SizeNow},   {"change", ComparedColumn::Change},
        {"percent", ComparedColumn::Percent},    {"state", ComparedColumn::State}};
    return names;
}

const char kFooter[] =
    "Outputs:\n"
    "  table  aligned columns, a blank line and the totals; sizes as \"459 MB\", in units\n"
    "         of 1,024 (--units kb: in kilobytes rounded up, \"470,016 Kb\")\n"
    "  tsv    a header line and one line per row of numbers a spreadsheet adds: the\n"
    "         name, Files, Bytes, Average bytes, Share of total and Share of disk (fractions\n"
    "         of one); the totals go to standard error.\n"
    "         A backslash, tab, line feed or carriage return inside a text is written\n"
    "         \\\\, \\t, \\n or \\r, and a byte that is no part of UTF-8 as \\x and two hex digits.\n"
    "  csv    the same rows as RFC 4180 reads them: a text with a comma, quote or line\n"
    "         break is quoted, its quotes doubled. No byte-order mark on standard output.\n"
    "         csv and the table show a text that is not UTF-8 as tsv writes it.\n"
    "  json   one document (README: \"The saved document\"): the program, its version,\n"
    "         the format's number, the survey's start and end (UTC), the root as given\n"
    "         and as surveyed, whether it completed or was cancelled, each folder that\n"
    "         could not be read and why, the drive's capacity and free space, the totals\n"
    "         and the rows of the view, or of all three with --view all. A name that is\n"
    "         not UTF-8 holds U+FFFD and its exact bytes follow in hex (\"nameBytes\").\n"
    "Comparing (--compare OLD.json FOLDER, or OLD.json NEW.json without a survey): each view\n"
    "  has the columns name, Files then, Files now, Size then, Size now, Change (as Size:\n"
    "  \"+1.20 MB\"), Change % (\"n/a\" where there was no size then) and State (new, gone,\n"
    "  grown, shrunk or same); tsv and csv carry Bytes then, Bytes now, Change bytes and\n"
    "  Change fraction (empty for n/a) instead. Folders pair by their path below the root,\n"
    "  types by name.\n"
    "  The totals give the change of files, size and free space and the time between.\n"
    "  A damaged saved survey, one of a newer format, or one of another folder (without\n"
    "  --any-root) is an error: exit 2, nothing written.\n"
    "Parts of a survey (table, tsv or csv), from the one walk:\n"
    "  --type NAME [--view folder|root]  the folders, or root folders, with files of that\n"
    "         type (its name as the type view writes it, in any case), each row with\n"
    "         those files only; % Total is of the type's total. The totals are the type's.\n"
    "  --folder PATH [--subtree]  the types of that folder's own files, or of every file\n"
    "         beneath it; PATH as the folder rows name it, or below FOLDER.\n"
    "  --view cross --format csv  a row per root folder, a column per type (the largest\n"
    "         first), each cell the bytes of that type beneath that root folder.\n"
    "  A type or folder the survey did not meet is an error (exit 2).\n"
    "What is surveyed: every folder below FOLDER but links to folders and, unless\n"
    "  --dot-folders is given, folders whose name begins with '.' (the totals count them),\n"
    "  also on other file systems unless -x is given (the totals count where one begins).\n"
    "  A file with several names counts once, at the first name met. On Disk is what the\n"
    "  files take on their drives; nothing is opened to learn it.\n"
    "Each folder that cannot be read is named on standard error as it is met.\n"
    "Exit 0 when the survey is complete, 1 when it was cancelled (Ctrl-C, or ended by a\n"
    "signal to stop) or incomplete, 2 for a usage error or input that cannot be read\n"
    "(a damaged saved survey, say), 3 when the output or the saved file could not be written.";

// The options, on `app`, writing into `options`; the view and format are
// read as names and turned into values once parsed.
void DefineOptions(CLI::App& app, ReportOptions& options, std::string& view, std::string& format, std::string& sort,
                   std::string& units) {
    // Options are the "--" ones in both builds: on Windows too a FOLDER may
    // begin with "/", which separates names there as "\" does.
    app.allow_windows_style_options(false);
    // PROGRAM_VERSION must be a string literal macro, since it is joined to the " " before it at
    // compile time.
    app.set_version_flag("--version", std::string(kProgram) + " " PROGRAM_VERSION);
    // default_str sets only what --help shows. The default that takes effect is the initial value
    // of the caller's string, "type" here, so the two must be changed together; the same holds for
    // --format and --units.
    app.add_option("--view", view,
                   "Which rows: by file type, by folder, by root folder, all three (json), or root folders by "
                   "type (cross, csv)")
        ->check(CLI::IsMember({"type", "folder", "root", "all", "cross"}))
        ->default_str("type");
    app.add_option("--format", format, "How they are written")
        ->check(CLI::IsMember({"table", "tsv", "csv", "json"}))
        ->default_str("table");
    app.add_option("--units", units, "How the table shows sizes: auto (\"459 MB\") or kb (\"470,016 Kb\")")
        ->check(CLI::IsMember({"auto", "kb"}))
        ->default_str("auto");
    app.add_flag("-q,--quiet", options.quiet, "No progress line on the terminal");
    // The range starts at 1, so a typed 0 is refused and 0 in options.threads can only mean that
    // the option was not given.
    app.add_option("--threads", options.threads,
                   "How many threads list the folders; the results are the same whatever the number. "
                   "1 lists each folder as the walk reaches it (default: the cores, at most 8, natively; "
                   "at most 4 on Windows)")
        ->check(CLI::Range(uint32_t{1}, kMostReportThreads));
    app.add_flag("--dot-folders", options.dotFolders,
                 "Also survey folders whose name begins with '.' (else left out, and counted in the totals)");
    app.add_flag("-x,--one-file-system", options.oneFileSystem,
                 "Leave out folders on other file systems than FOLDER's, with all they hold (counted in the "
                 "totals)");
    app.add_option("--save", options.saveFile,
                   "Also save the survey, all three views, as a JSON document in FILE (replaced whole)")
        ->type_name("FILE");
    app.add_option("--compare", options.compareFile,
                   "Compare with the survey saved in OLD; FOLDER may then be a saved survey too")
        ->type_name("OLD");
    app.add_flag("--any-root", options.anyRoot, "Compare even when the two surveys are of different folders");
    // The caller's string starts empty, not as "change": that is how it later tells whether --sort
    // was typed. The default shown here is the initial value of ReportOptions::sort.
    app.add_option("--sort", sort, "The column a comparison's rows are sorted by, largest first (names A to Z)")
        ->check(
            CLI::IsMember({"name", "files-then", "files-now", "size-then", "size-now", "change", "percent", "state"}))
        ->default_str("change");
    CLI::Option* type = app.add_option("--type", options.typeName,
                                       "The folders with files of type NAME (--view folder, the default "
                                       "then, or root)")
                            ->type_name("NAME");
    // The exclusion works in either order on the command line and raises a ParseError, so the
    // checks after parsing never meet byType and byFolder both true.
    CLI::Option* folder = app.add_option("--folder", options.folderPath,
                                         "The types of the files of the folder PATH (--view type)")
                              ->type_name("PATH")
                              ->excludes(type);
    // Without --folder this is a parse error, so subtree is never true on its own in options that
    // are to be run.
    app.add_flag("--subtree", options.subtree, "With --folder: the types of every file beneath it too")->needs(folder);
    // The one positional argument. Leaving it out raises RequiredError, which ParseReportArguments
    // catches apart from other parse errors.
    app.add_option("FOLDER", options.folder, "The folder to survey, or with --compare a saved survey")->required();
    app.footer(kFooter);
}

} // namespace

// Works in three stages: parse, turn names into values, then refuse combinations that do not fit.
// Each early return leaves run false; help and version keep exit code 0, errors set 2. The fields
// of options are complete only when run is true.
ParsedArguments ParseReportArguments(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    CLI::App app("Surveys how the space inside one folder tree is used and prints the rows of a view.", kProgram);
    std::string view = "type";
    std::string format = "table";
    // Empty means that --sort was not given; the check against --compare relies on this.
    std::string sort;
    std::string units = "auto";
    // The app keeps references to these strings and to parsed.options, so they have to stay alive
    // and in place until parsing is done.
    DefineOptions(app, parsed.options, view, format, sort, units);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        parsed.out = app.help();
        return parsed;
    } catch (const CLI::CallForVersion& version) {
        parsed.out = std::string(version.what()) + "\n";
        return parsed;
    } catch (const CLI::RequiredError& error) {
        // An unknown option says more than the FOLDER it stood in for.
        parsed.exitCode = 2;
        // CLI11 checks required options before it looks at leftover arguments. With only "--bogus"
        // typed it therefore complains of the missing FOLDER, while remaining() holds "--bogus";
        // the message is then built from that. This handler must stand before the one for
        // ParseError, the base class, which would otherwise catch the error first.
        parsed.err = UsageErrorText(app.remaining().empty() ? error.what() : CLI::ExtrasError(app.remaining()).what());
        return parsed;
    } catch (const CLI::ParseError& error) {
        // Gathers the other parse failures: a value outside its list or range, --type together
        // with --folder, --subtree without --folder, or an unknown option beside a valid FOLDER.
        parsed.exitCode = 2;
        parsed.err = UsageErrorText(error.what());
        return parsed;
    }
    // Counts occurrences instead of testing the text, so an empty NAME that was typed still
    // differs from no --type at all.
    parsed.options.byType = app.count("--type") > 0;
    parsed.options.byFolder = app.count("--folder") > 0;
    // A part asked for without a view gets the view its rows are of.
    if (parsed.options.byType && app.count("--view") == 0) view = "folder";
    // Has to follow the adjustment above: "--type NAME" alone has by now changed view from "type"
    // to "folder", which gives 2 here and passes the first check below.
    parsed.options.view = ViewNames().at(view);
    parsed.options.format = FormatNames().at(format);
    parsed.options.units = units == "kb" ? SizeUnits::Kilobytes : SizeUnits::Automatic;
    const bool comparing = !parsed.options.compareFile.empty();
    const char* misfit = nullptr;
    // The first rule that matches supplies the only message, so the order decides what the user
    // reads. "--type NAME --view all" is told about --type, although the table format would also
    // break the later rule for --view all.
    if (parsed.options.byType && view != "folder" && view != "root") {
        misfit = "--type goes with --view folder or root";
    } else if (parsed.options.byFolder && view != "type") {
        misfit = "--folder goes with --view type";
    } else if ((parsed.options.byType || parsed.options.byFolder) && parsed.options.format == ReportFormat::Json) {
        misfit = "--type and --folder write table, tsv or csv";
    } else if (parsed.options.view == REPORT_CROSS_VIEW && parsed.options.format != ReportFormat::Csv) {
        // The default format is table, so --view cross on its own ends here too.
        misfit = "--view cross needs --format csv";
    } else if (comparing &&
               (parsed.options.byType || parsed.options.byFolder || parsed.options.view == REPORT_CROSS_VIEW)) {
        // Reached by --view cross with --format csv, which satisfies the rule before this one but
        // still cannot be compared.
        misfit = "--compare compares whole views, not --type, --folder or --view cross";
    } else if (parsed.options.view == REPORT_ALL_VIEWS && parsed.options.format != ReportFormat::Json) {
        // Applies to comparisons as well: --compare with --view all is accepted only as json.
        misfit = "--view all needs --format json";
    } else if (!comparing && !sort.empty()) {
        misfit = "--sort needs --compare";
    } else if (!comparing && parsed.options.anyRoot) {
        misfit = "--any-root needs --compare";
    }
    if (misfit != nullptr) {
        parsed.exitCode = 2;
        parsed.err = UsageErrorText(misfit);
        return parsed;
    }
    if (!sort.empty()) parsed.options.sort = SortNames().at(sort);
    // The only place that sets run, after all checks have passed.
    parsed.run = true;
    return parsed;
}

std::string ReportUsage() {
    return std::string("usage: ") + kProgram + " [OPTIONS] FOLDER (--help lists the options)\n";
}

// Gives two lines, the message and then the usage, each ending in its own newline.
std::string UsageErrorText(const std::string& message) { return InputErrorText(message) + ReportUsage(); }

// Readable is applied to the message alone, before the newline is added, so the line end stays a
// real one.
std::string InputErrorText(const std::string& message) {
    // The message may quote what was typed, which no terminal should take for its own commands.
    return std::string(kProgram) + ": " + Readable(message) + "\n";
}

#include "report/report_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

#include "engine/shared_texts.h"

namespace {

constexpr char kProgram[] = "plinkard-report";

const std::map<std::string, int>& ViewNames() {
    static const std::map<std::string, int> names = {{"type", 1}, {"folder", 2}, {"root", 3}};
    return names;
}

const std::map<std::string, ReportFormat>& FormatNames() {
    static const std::map<std::string, ReportFormat> names = {
        {"table", ReportFormat::Table}, {"tsv", ReportFormat::Tsv}, {"csv", ReportFormat::Csv}, {"json", ReportFormat::Json}};
    return names;
}

const char kFooter[] =
    "Outputs:\n"
    "  table  aligned columns, a blank line and the totals\n"
    "  tsv    a header line and one line per row; the totals go to standard error.\n"
    "         A backslash, tab, line feed or carriage return inside a text is written\n"
    "         \\\\, \\t, \\n or \\r, and a byte that is no part of UTF-8 as \\x and two hex digits.\n"
    "  csv    the same rows as RFC 4180 reads them: a text with a comma, quote or line\n"
    "         break is quoted, its quotes doubled. No byte-order mark on standard output.\n"
    "         csv and the table show a text that is not UTF-8 as tsv writes it.\n"
    "  json   one object with the rows' texts and numbers, the totals and whether the\n"
    "         walk completed. A name that is not UTF-8 holds U+FFFD and its exact bytes\n"
    "         follow in hex (\"rootBytes\", \"nameBytes\").\n"
    "Exit 0 when the survey is complete, 1 when it was cancelled (Ctrl-C) or incomplete,\n"
    "2 for a usage error.";

// The options, on `app`, writing into `options`; the view and format are
// read as names and turned into values once parsed.
void DefineOptions(CLI::App& app, ReportOptions& options, std::string& view, std::string& format) {
    app.set_version_flag("--version", std::string(kProgram) + " " PROGRAM_VERSION);
        app.add_option("--view", view, "Which rows: by file type, by folder or by root folder")
        ->check(CLI::IsMember({"type", "folder", "root"}))
        ->default_str("type");
    app.add_option("--format", format, "How they are written")
        ->check(CLI::IsMember({"table", "tsv", "csv", "json"}))
        ->default_str("table");
    app.add_flag("-q,--quiet", options.quiet, "No progress line on the terminal");
    app.add_option("FOLDER", options.folder, "The folder to survey")->required();
    app.footer(kFooter);
}

} // namespace

ParsedArguments ParseReportArguments(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    CLI::App app("Surveys how the space inside one folder tree is used and prints the rows of a view.", kProgram);
    std::string view = "type";
    std::string format = "table";
    DefineOptions(app, parsed.options, view, format);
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
    } catch (const CLI::ParseError& error) {
        parsed.exitCode = 2;
        parsed.err = UsageErrorText(error.what());
        return parsed;
    }
    parsed.options.view = ViewNames().at(view);
    parsed.options.format = FormatNames().at(format);
    parsed.run = true;
    return parsed;
}

std::string ReportUsage() { return std::string("usage: ") + kProgram + " [OPTIONS] FOLDER (--help lists the options)\n"; }

std::string UsageErrorText(const std::string& message) {
    return std::string(kProgram) + ": " + message + "\n" + ReportUsage();
}

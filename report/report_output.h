#pragma once
#include <cstdint>
#include <string>

#include "engine/survey_sinks.h"
#include "report/report_options.h"
#include "results/survey_comparison.h"
#include "results/survey_document.h"

// The report command's pure half: the texts it prints. Nothing here touches
// the file system or the survey.

// Everything the format writes to standard output. Table: the first view's
// columns aligned, a blank line and the totals. Tsv and csv: the first
// view's header line and one line per row of numbers, nothing else (export_text.h says
// how fields are written; csv here has LF line ends and no byte-order mark,
// as scripts reading a pipe expect). The table shows a text that is not
// UTF-8, or that holds a control character, as tsv writes it, and so does
// csv for a `terminal`. Json: the whole document with every view it holds.
// A document whose only view is its files (SurveyDocument::hasFiles) gives
// the files' six columns the same ways.
std::string FormatReport(const SurveyDocument& document, ReportFormat format, bool terminal = false);

// A comparison as `format` writes it, as FormatReport does a survey: its
// first view's eight columns (table, tsv, csv), the table ending with the
// comparison's totals line; json, every view of it.
// Its tsv and csv carry numbers: counts, bytes and the change as a fraction.
std::string FormatComparison(const SurveyComparison& comparison, ReportFormat format, bool terminal = false,
                             SizeUnits units = SizeUnits::Automatic);

// The five totals on one line, as the table ends with them, then the
// survey's notes (results/survey_notes.h), three blanks between them.
std::string TotalsLine(const SurveyDocument& document);

// The live progress line: the counter text, the folders found so far (when
// any are) and the files and size counted so far ("120 directories
// searched of 5001, 1,234 files, 5,678 Kb").
std::string ProgressLine(const std::string& counterText, const SurveyStanding& standing);

/*
 * Turns a finished survey or a comparison of two into the text of the chosen format, and builds
 * the totals and progress lines. FormatReport and FormatComparison are the entry points: they pick
 * the view and dispatch on the format. Tables are made here, by collecting cells as strings and
 * passing them to AlignedText, which measures them in screen columns; the other formats are mostly
 * handed to the export and JSON functions. Everything is returned as a string, and nothing is
 * written to a stream.
 */
#include "report/report_output.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "results/export_text.h"
#include "results/format.h"
#include "results/progress_texts.h"
#include "results/comparison_json.h"
#include "results/survey_comparison.h"

namespace {

// Columns that a character takes on a terminal: none for a combining mark
// or a joiner, two for the wide characters of East Asian scripts and for
// emoji, one for the rest. The main blocks, not the whole Unicode table.
size_t ColumnsOf(uint32_t c) {
    // Characters that add no column: "e" followed by U+0301 is two code points but takes one
    // column.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0x200B && c <= 0x200F))
        return 0;
    // These ranges do not overlap the ones above, so the order of the two tests does not matter.
    // U+4E2D, for example, lies in 0x4E00 to 0x9FFF and counts two.
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
        (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
        (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
        return 2;
    return 1;
}

// Columns on screen, the same in both builds, whose texts are UTF-8; a byte
// that is not UTF-8 takes one.
size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t point = 0;
        // A length of 0 marks a byte that starts no valid sequence. It must still advance i by
        // one, or the loop would not end.
        const size_t length = Utf8SequenceAt(text, i, &point);
        width += length == 0 ? 1 : ColumnsOf(point);
        i += length == 0 ? 1 : length;
    }
    return width;
}

// The count is unsigned, so callers must subtract only a width that is no larger than the
// column's.
void Pad(std::string* out, size_t count) { out->append(count, ' '); }

// Aligned columns, the first `leftColumns` (the names) left and the numbers
// right as in the window, a blank line and the totals.
std::string AlignedText(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
                        const std::string& totals, size_t leftColumns = 1) {
    // Needs at least one header, and in each row at least as many cells as there are headers,
    // because cells are read by header index without a check.
    const size_t columns = headers.size();
    std::vector<size_t> widths(columns);
    // Starting from the headers keeps them aligned even when there are no rows.
    for (size_t c = 0; c < columns; ++c) widths[c] = DisplayWidth(headers[c]);
    for (const auto& row : rows) {
        for (size_t c = 0; c < columns; ++c) {
            const size_t width = DisplayWidth(row[c]);
            if (width > widths[c]) widths[c] = width;
        }
    }
    std::string out;
    // Lays out one line, header or row alike. The widths are the largest over all the texts, so
    // the subtractions below cannot wrap around. Padding after the last text is trimmed, so lines
    // carry no trailing spaces.
    auto line = [&](const std::vector<std::string>& texts) {
        std::string text = texts[0];
        Pad(&text, widths[0] - DisplayWidth(texts[0]));
        for (size_t c = 1; c < columns; ++c) {
            if (c < leftColumns) {
                // A left column has its two-space gap before the text and its filling after it.
                Pad(&text, 2);
                text += texts[c];
                Pad(&text, widths[c] - DisplayWidth(texts[c]));
                continue;
            }
            // A right column puts gap and filling together before the text: in a column 9 wide,
            // "459 MB" takes 6, so 2 + 9 - 6 = 5 spaces come first.
            Pad(&text, 2 + widths[c] - DisplayWidth(texts[c]));
            text += texts[c];
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text;
        out += '\n';
    };
    line(headers);
    for (const auto& row : rows) line(row);
    out += '\n';
    out += totals;
    out += '\n';
    return out;
}

// Cells go through Readable before they are measured, so the widths fit what is really printed.
std::string TableText(const ResultView& view, const SurveyDocument& document) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(view.rows.size());
    for (const ResultRow& row : view.rows) {
        rows.emplace_back();
        for (int c = 0; c < COLUMN_COUNT; ++c) rows.back().push_back(Readable(row.texts[c]));
    }
    return AlignedText(std::vector<std::string>(view.headers, view.headers + COLUMN_COUNT), rows, TotalsLine(document));
}

// The index FILE_SIZE doubles as the number of columns before the size, which is what AlignedText
// expects for its left-aligned ones.
std::string FilesTable(const FileView& view, const SurveyDocument& document) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(view.rows.size());
    for (const FileRow& row : view.rows) {
        rows.emplace_back();
        for (int c = 0; c < FILE_COLUMN_COUNT; ++c) rows.back().push_back(Readable(row.texts[c]));
    }
    // Name, folder and type to the left, sizes to the right, the time after them.
    return AlignedText(FileHeaders(), rows, TotalsLine(document), FILE_SIZE);
}

// Only the first cell, the name, is passed through Readable. The units affect the cell texts here
// and nothing in the other formats.
std::string ComparedTable(const ComparedView& view, const SurveyComparison& comparison, SizeUnits units) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(view.rows.size());
    for (const ComparedRow& row : view.rows) {
        rows.push_back(ComparedTexts(row, units));
        rows.back()[0] = Readable(rows.back()[0]);
    }
    return AlignedText(ComparedHeaders(view.mode), rows, ComparisonTotalsLine(comparison));
}

// One row as plain values for tsv and csv, in the order of the headers in ComparedLines; the two
// lists must change together. A percentage of 50 is written as the fraction 0.5, and a row without
// one gets an empty cell, not a zero.
std::vector<std::string> ComparedNumbers(const ComparedRow& row) {
    double percent = 0.0;
    const bool hasPercent = row.Percent(&percent);
    return {*row.name,
            std::to_string(row.filesThen),
            std::to_string(row.filesNow),
            std::to_string(row.bytesThen),
            std::to_string(row.bytesNow),
            std::to_string(row.Change()),
            hasPercent ? FractionText(percent / 100.0) : "",
            ChangeStateText(row.State())};
}

std::string ComparedLines(const ComparedView& view, TextRule rule, TextLayout layout) {
    std::vector<std::string> headers = ComparedHeaders(view.mode);
    // Keeps only the name column's header, which depends on the mode, and replaces the rest with
    // headers for raw numbers.
    headers.resize(1);
    headers.insert(headers.end(), {"Files then", "Files now", "Bytes then", "Bytes now", CHANGE_BYTES_HEADER,
                                   "Change fraction", "State"});
    return LinesText(
        headers, view.rows.size(), [&view](size_t row) { return ComparedNumbers(view.rows[row]); }, rule, layout);
}

} // namespace

std::string FormatReport(const SurveyDocument& document, ReportFormat format, bool terminal) {
    // A document with no views but with a list of files is written from that list; one that has
    // any view takes the path below.
    if (document.views.empty() && document.hasFiles) {
        switch (format) {
        case ReportFormat::Table: return FilesTable(document.largestFiles, document);
        case ReportFormat::Tsv: return FilesTsvText(document.largestFiles);
        case ReportFormat::Csv: return FilesCsvText(document.largestFiles, TextLayout{false, false, terminal});
        case ReportFormat::Json: return JsonText(document);
        }
    }
    // An empty view stands in when the document has none, so front() is not called on an empty
    // vector. Being static, it outlives the reference bound to it.
    static const ResultView none;
    const ResultView& view = document.views.empty() ? none : document.views.front();
    switch (format) {
    // Table, tsv and csv write only the first view, whereas json receives the whole document.
    case ReportFormat::Table: return TableText(view, document);
    case ReportFormat::Tsv: return TsvText(view);
    case ReportFormat::Csv: return CsvText(view, TextLayout{false, false, terminal});
    case ReportFormat::Json: return JsonText(document);
    }
    // Reached only by a value outside the enum, since each case returns.
    return "";
}

// Follows the same pattern as FormatReport: the first view for the line formats, the whole
// comparison for json.
std::string FormatComparison(const SurveyComparison& comparison, ReportFormat format, bool terminal, SizeUnits units) {
    static const ComparedView none;
    const ComparedView& view = comparison.views.empty() ? none : comparison.views.front();
    switch (format) {
    case ReportFormat::Table: return ComparedTable(view, comparison, units);
    case ReportFormat::Tsv: return ComparedLines(view, TextRule::Tsv, {});
    case ReportFormat::Csv: return ComparedLines(view, TextRule::Csv, TextLayout{false, false, terminal});
    case ReportFormat::Json: return ComparisonJsonText(comparison);
    }
    return "";
}

// Joins the totals and then the notes with three spaces between them. No newline is added;
// AlignedText supplies it for tables.
std::string TotalsLine(const SurveyDocument& report) {
    std::string line;
    for (int t = 0; t < kTotalsTexts; ++t) {
        if (t > 0) line += "   ";
        line += report.totalTexts[t];
    }
    for (const std::string& note : NoteTexts(report.notes)) line += "   " + note;
    return line;
}

// The count of known folders appears as " of N" after counterText and is left out while it is
// zero, so the line never reads "of 0". The result has no line end.
std::string ProgressLine(const std::string& counterText, const SurveyStanding& standing) {
    // Before the root is listed no folder is known yet.
    const std::string known = standing.foldersKnown != 0 ? " of " + FormatGrouped(standing.foldersKnown) : "";
    return counterText + known + ", " + FilesAndSizeText(standing);
}

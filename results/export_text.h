#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "results/result_rows.h"

// How a view is written as text: the reversible tab-separated form (the
// clipboard, Save As, the report) and CSV as spreadsheets read it. The
// program's texts are UTF-8; a name may still hold bytes that are not (a
// Linux name), and every writer keeps those readable and distinct.

// Length of the UTF-8 sequence at text[i] (i < size), or 0 when none starts
// there; its code point in `decoded` when asked for.
size_t Utf8SequenceAt(const std::string& text, size_t i, uint32_t* decoded = nullptr);
bool IsUtf8(const std::string& text);
// `text` with U+FFFD for each byte that is part of no UTF-8 sequence.
std::string ValidUtf8(const std::string& text);

// Whether `text` holds a control character: C0, DEL, or C1 (U+0080 to
// U+009F, two bytes in UTF-8).
bool HasControl(const std::string& text);

// A tsv field: a backslash, tab, line feed or carriage return as \\, \t, \n
// or \r, a byte that is part of no UTF-8 sequence, or of another control
// character, as \x and two hex digits (a C1 character as its two bytes);
// everything else as it is. So every field reads back to its exact bytes,
// and no terminal takes a name for a command.
std::string TsvField(const std::string& text);
// A text as it is when it is UTF-8 without control characters, else by the
// tsv rule: what the table, the messages and csv on a terminal show, so that
// the output stays UTF-8, two names still differ, and nothing in a name can
// drive the terminal. Readable of a Readable text is that text.
std::string Readable(const std::string& text);
// A csv field (RFC 4180): a text that is not UTF-8 by the tsv rule, every
// other as it is; quoted with its quotes doubled when it holds a comma, a
// quote or a control character (a line break among them), whose bytes stay
// as they are inside the quotes.
std::string CsvField(const std::string& text);
// The bytes as lower-case hexadecimal, two digits a byte.
std::string HexBytes(const std::string& text);

struct TextLayout {
    bool crlf = false;          // lines end with CR LF (Windows files, the clipboard) rather than LF
    bool byteOrderMark = false; // begins with the UTF-8 BOM, by which Windows spreadsheets know UTF-8
    bool terminal = false;      // for a terminal: csv fields as Readable shows them (tsv is always so)
};

// How the fields of a line are written: as the list shows them (the
// clipboard's), by the reversible tsv rule, or as csv.
enum class TextRule { AsShown, Tsv, Csv };

// The header line, then one line for each of `rowCount` rows, whose texts
// `rowTexts` gives, each field by `rule`, tab- or (csv) comma-separated.
std::string LinesText(const std::vector<std::string>& headers, size_t rowCount,
                      const std::function<std::vector<std::string>(size_t)>& rowTexts, TextRule rule,
                      TextLayout layout = {});

// The clipboard's text: the headers, then one line per row, the seven texts
// exactly as the list shows them, tab-separated, CR LF line ends, so that a
// spreadsheet pastes a table. A tab or line break inside a text (which no
// Windows name holds) becomes a blank, so the table keeps its shape.
std::string PasteText(const ResultView& view);

// The column names of the numbers in files: "Type" or "Folder", "Files",
// "Bytes", "Average bytes", "Share of total", "Share of disk", "Bytes on
// disk", then the view's further ones ("Change bytes").
std::vector<std::string> NumberHeaders(const ResultView& view);
// A share as a fraction of one, the shortest text that reads back to the
// same double: "0.25", "1", "0".
std::string FractionText(double fraction);

// The headers, then one line per row, of numbers a spreadsheet can add: the
// name, files as an integer, sizes in bytes, shares as fractions, then the
// view's further numbers.
std::string TsvText(const ResultView& view, TextLayout layout = {});
std::string CsvText(const ResultView& view, TextLayout layout = {});

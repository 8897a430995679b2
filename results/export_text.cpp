/*
 * Turns result views into lines of text, and single names into fields that can stand in such
 * lines. Utf8SequenceAt is the base: the field writers ask it which bytes form a character, and
 * escape or replace the rest. A view passes through NumbersText or ViewText, which supply headers
 * and a callback giving one row's texts, to LinesText, which has AppendLine write the header and
 * each row by the chosen rule. Nothing is kept between calls.
 */
#include "results/export_text.h"

#include <charconv>
#include <cstdio>

size_t Utf8SequenceAt(const std::string& text, size_t i, uint32_t* decoded) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte settles three things: the sequence's length, the smallest code point that
    // needs that length, and the top bits of the code point. For C3 A9 the lead gives 3, and the
    // loop below makes it (3 << 6) | 0x29 = 0xE9.
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t point = 0;
    if (c < 0x80) {
        if (decoded != nullptr) *decoded = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        point = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        point = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        point = c & 0x07;
    } else return 0;
    // A sequence cut off by the end of the text counts as none, which also keeps the loop below
    // within the text.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, values past the last code point, and surrogates. C0 80, for
    // instance, decodes to 0, below the minimum of 0x80 for two bytes.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    if (decoded != nullptr) *decoded = point;
    return length;
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceAt(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ValidUtf8(const std::string& text) {
    std::string valid;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a valid character right after a bad byte is still
            // found. A text ending in the cut-off pair E2 82 gets two replacement characters.
            i += 1;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    return valid;
}

// A control character at text[i] (C0, DEL, or C1 in UTF-8): the bytes it takes, else 0.
size_t ControlAt(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return 1;
    // C2 80 to C2 9F are the C1 characters; C2 A0 is already a printable one. The bound on i + 1
    // matters when C2 is the last byte.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    return c1 ? 2 : 0;
}

bool HasControl(const std::string& text) {
    // Stepping by bytes rather than by characters finds no false C1: C2 is never a continuation
    // byte in UTF-8.
    for (size_t i = 0; i < text.size(); ++i)
        if (ControlAt(text, i) != 0) return true;
    return false;
}

std::string TsvField(const std::string& text) {
    std::string field;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceAt(text, i);
        // Whole multi-byte characters pass through here. A C1 character does not: its first byte
        // falls to the switch with length 2, and its second is then met alone with length 0, so
        // both are written as \x escapes.
        if (length > 1 && ControlAt(text, i) == 0) {
            field.append(text, i, length);
            i += length;
            continue;
        }
        // i is already past the byte from here on, hence the i - 1 below, while length still
        // belongs to the byte just taken.
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        switch (c) {
        // Doubling the backslash is what makes the field reversible: a name that literally holds
        // \t becomes \\t and cannot be mistaken for an escaped tab.
        case '\\': field += "\\\\"; break;
        case '\t': field += "\\t"; break;
        case '\n': field += "\\n"; break;
        case '\r': field += "\\r"; break;
        default:
            if (length != 1 || ControlAt(text, i - 1) != 0) {
                // A byte of no UTF-8 sequence, so the line stays UTF-8 and
                // the name can still be told from every other; or of a
                // control character, which a terminal would obey.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
                field += escaped;
            } else {
                field += static_cast<char>(c);
            }
            break;
        }
    }
    return field;
}

std::string Readable(const std::string& text) { return IsUtf8(text) && !HasControl(text) ? text : TsvField(text); }

std::string CsvField(const std::string& raw) {
    // The escaping comes before the quoting, so a name with a bad byte and a comma is both escaped
    // and quoted.
    const std::string text = IsUtf8(raw) ? raw : TsvField(raw);
    if (text.find_first_of(",\"") == std::string::npos && !HasControl(text)) return text;
    std::string field = "\"";
    for (char c : text) {
        // A quote is written twice: a"b becomes "a""b".
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string HexBytes(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index outside the
    // digits.
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

namespace {

std::string AsShown(const std::string& text) {
    std::string field = text;
    // Each character is replaced singly, so a CR LF inside a text becomes two blanks.
    for (char& c : field) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return field;
}

void AppendLine(std::string* out, const std::vector<std::string>& texts, TextRule rule, TextLayout layout) {
    const char separator = rule == TextRule::Csv ? ',' : '\t';
    std::string (*field)(const std::string&) = rule == TextRule::Csv ? CsvField
                                                                     : (rule == TextRule::Tsv ? TsvField : AsShown);
    for (size_t c = 0; c < texts.size(); ++c) {
        if (c > 0) *out += separator;
        // Tsv already shows what a terminal would obey as an escape.
        *out += layout.terminal && rule == TextRule::Csv ? field(Readable(texts[c])) : field(texts[c]);
    }
    *out += layout.crlf ? "\r\n" : "\n";
}

std::vector<std::string> HeadersOf(const ResultView& view) {
    std::vector<std::string> headers(view.headers, view.headers + COLUMN_COUNT);
    headers.insert(headers.end(), view.extraHeaders.begin(), view.extraHeaders.end());
    return headers;
}

std::vector<std::string> TextsOf(const ResultView& view, const ResultRow& row) {
    std::vector<std::string> texts(row.texts, row.texts + COLUMN_COUNT);
    // Counts by the headers, not by the row, so each line has as many fields as the header line: a
    // short row is padded with empty texts and surplus ones are dropped.
    for (size_t c = 0; c < view.extraHeaders.size(); ++c)
        texts.push_back(c < row.extraTexts.size() ? row.extraTexts[c] : "");
    return texts;
}

std::string ViewText(const ResultView& view, TextRule rule, TextLayout layout) {
    return LinesText(
        HeadersOf(view), view.rows.size(), [&view](size_t row) { return TextsOf(view, view.rows[row]); }, rule, layout);
}

std::vector<std::string> NumbersOf(const ResultView& view, const ResultRow& row) {
    // The order must match that of NumberHeaders, since the two are joined by position alone.
    std::vector<std::string> numbers{row.texts[0],
                                     std::to_string(row.files),
                                     std::to_string(row.bytes),
                                     std::to_string(row.average),
                                     FractionText(row.shareOfTotal),
                                     FractionText(row.shareOfDisk),
                                     std::to_string(row.bytesOnDisk)};
    // A missing number becomes an empty field rather than 0, so it is not read as a value.
    for (size_t c = 0; c < view.extraNumberHeaders.size(); ++c)
        numbers.push_back(c < row.extraNumbers.size() ? std::to_string(row.extraNumbers[c]) : "");
    return numbers;
}

std::string NumbersText(const ResultView& view, TextRule rule, TextLayout layout) {
    return LinesText(
        NumberHeaders(view), view.rows.size(), [&view](size_t row) { return NumbersOf(view, view.rows[row]); }, rule,
        layout);
}

} // namespace

std::string LinesText(const std::vector<std::string>& headers, size_t rowCount,
                      const std::function<std::vector<std::string>(size_t)>& rowTexts, TextRule rule,
                      TextLayout layout) {
    std::string out = layout.byteOrderMark ? "\xEF\xBB\xBF" : "";
    AppendLine(&out, headers, rule, layout);
    // Rows are asked for one at a time, in order, and with no rows the text is still the header
    // line.
    for (size_t row = 0; row < rowCount; ++row) AppendLine(&out, rowTexts(row), rule, layout);
    return out;
}

std::string PasteText(const ResultView& view) { return ViewText(view, TextRule::AsShown, TextLayout{true, false}); }

std::vector<std::string> NumberHeaders(const ResultView& view) {
    std::vector<std::string> headers{view.headers[0],  "Files",         "Bytes",        "Average bytes",
                                     "Share of total", "Share of disk", "Bytes on disk"};
    headers.insert(headers.end(), view.extraNumberHeaders.begin(), view.extraNumberHeaders.end());
    return headers;
}

std::string FractionText(double fraction) {
    char text[32];
    // to_chars uses no locale, so the decimal sign is a point everywhere. It writes no terminating
    // zero, hence the end taken from written.ptr; the shortest form of a double takes at most 24
    // characters.
    const auto written = std::to_chars(text, text + sizeof text, fraction);
    return std::string(text, written.ptr);
}

std::string TsvText(const ResultView& view, TextLayout layout) { return NumbersText(view, TextRule::Tsv, layout); }

std::string CsvText(const ResultView& view, TextLayout layout) { return NumbersText(view, TextRule::Csv, layout); }

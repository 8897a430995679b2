#include "report/report_output.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace {

// Length of the UTF-8 sequence at text[i], or 0 when none starts there;
// its code point in `point` when one is asked for.
size_t Utf8Sequence(const std::string& text, size_t i, uint32_t* decoded = nullptr) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t point = 0;
    if (c < 0x80) {
        if (decoded != nullptr) *decoded = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) { length = 2; minimum = 0x80; point = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { length = 3; minimum = 0x800; point = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; point = c & 0x07; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    if (decoded != nullptr) *decoded = point;
    return length;
}

// Columns that a character takes on a terminal: none for a combining mark
// or a joiner, two for the wide characters of East Asian scripts and for
// emoji, one for the rest. The main blocks, not the whole Unicode table.
size_t ColumnsOf(uint32_t c) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0x200B && c <= 0x200F))
        return 0;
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
        const size_t length = Utf8Sequence(text, i, &point);
        width += length == 0 ? 1 : ColumnsOf(point);
        i += length == 0 ? 1 : length;
    }
    return width;
}

void Pad(std::string* out, size_t count) { out->append(count, ' '); }

// Every byte of the text is part of a UTF-8 sequence.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Sequence(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string TsvField(const std::string& text) {
    std::string field;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Sequence(text, i);
        if (length > 1) {
            field.append(text, i, length);
            i += length;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        switch (c) {
        case '\\': field += "\\\\"; break;
        case '\t': field += "\\t"; break;
        case '\n': field += "\\n"; break;
        case '\r': field += "\\r"; break;
        default:
            if (length == 0) {
                // A byte of no UTF-8 sequence, so the line stays UTF-8 and
                // the name can still be told from every other.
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

// A text as the table and csv show it: as it is when it is UTF-8, else
// written by the tsv rule, so that the output stays UTF-8 and two names that
// differ in their bytes still differ on the page.
std::string Readable(const std::string& text) { return IsUtf8(text) ? text : TsvField(text); }

std::string CsvField(const std::string& raw) {
    const std::string text = Readable(raw);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

// The bytes of a text as lower-case hexadecimal digits, two per byte.
std::string HexBytes(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

void AppendJsonString(std::string* out, const std::string& text) {
    *out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Sequence(text, i);
        char escaped[8];
        if (length > 1) {
            out->append(text, i, length);
            i += length;
            continue;
        }
        i += 1;
        if (c == '"') *out += "\\\"";
        else if (c == '\\') *out += "\\\\";
        else if (c == '\n') *out += "\\n";
        else if (c == '\r') *out += "\\r";
        else if (c == '\t') *out += "\\t";
        else if (length == 0) *out += "\\ufffd"; // the exact bytes go beside the text
        else if (c < 0x20) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            *out += escaped;
        } else {
            *out += static_cast<char>(c);
        }
    }
    *out += '"';
}

template <typename T>
void AppendNumber(std::string* out, T value) {
    char digits[40];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    out->append(digits, result.ptr);
}

// `count` texts as the items of a JSON array, without its brackets.
void AppendJsonStrings(std::string* out, const std::string* texts, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) *out += ", ";
        AppendJsonString(out, texts[i]);
    }
}

void AppendTable(std::string* out, const Report& report) {
    std::vector<std::array<std::string, 6>> rows;
    for (const ReportRow& row : report.rows) {
        rows.emplace_back();
        for (int c = 0; c < 6; ++c) rows.back()[c] = Readable(row.texts[c]);
    }
    size_t widths[6];
    for (int c = 0; c < 6; ++c) widths[c] = DisplayWidth(report.headers[c]);
    for (const auto& row : rows) {
        for (int c = 0; c < 6; ++c) {
            const size_t width = DisplayWidth(row[c]);
            if (width > widths[c]) widths[c] = width;
        }
    }
    auto line = [&](const std::string* texts) {
        std::string text = texts[0];
        // The name column is left-aligned and the numbers right-aligned, as in the window.
        Pad(&text, widths[0] - DisplayWidth(texts[0]));
        for (int c = 1; c < 6; ++c) {
            Pad(&text, 2 + widths[c] - DisplayWidth(texts[c]));
            text += texts[c];
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        *out += text;
        *out += '\n';
    };
    line(report.headers);
    for (const auto& row : rows) line(row.data());
    *out += '\n';
    *out += TotalsLine(report);
    *out += '\n';
}

void AppendSeparated(std::string* out, const Report& report, char separator,
                     std::string (*field)(const std::string&)) {
    auto line = [&](const std::string* texts) {
        for (int c = 0; c < 6; ++c) {
            if (c > 0) *out += separator;
            *out += field(texts[c]);
        }
        *out += '\n';
    };
    line(report.headers);
    for (const ReportRow& row : report.rows) line(row.texts);
}

// `key` with the exact bytes of `text`, for a text that is not UTF-8 and so
// reads with U+FFFD in place of its odd bytes; nothing for any other.
void AppendJsonBytes(std::string* out, const char* key, const std::string& text) {
    if (IsUtf8(text)) return;
    *out += ", \"";
    *out += key;
    *out += "\": \"";
    *out += HexBytes(text);
    *out += '"';
}

void AppendJson(std::string* out, const Report& report) {
    *out += "{\n  \"root\": ";
    AppendJsonString(out, report.root);
    AppendJsonBytes(out, "rootBytes", report.root);
    *out += ",\n  \"view\": ";
    AppendJsonString(out, ViewName(report.view));
    *out += ",\n  \"completed\": ";
    *out += report.completed ? "true" : "false";
    *out += ",\n  \"headers\": [";
    AppendJsonStrings(out, report.headers, 6);
    *out += "],\n  \"rows\": [";
    for (size_t r = 0; r < report.rows.size(); ++r) {
        const ReportRow& row = report.rows[r];
        *out += r == 0 ? "\n    {\"texts\": [" : ",\n    {\"texts\": [";
        AppendJsonStrings(out, row.texts, 6);
        *out += ']';
        AppendJsonBytes(out, "nameBytes", row.texts[0]);
        *out += ", \"files\": ";
        AppendNumber(out, row.files);
        *out += ", \"bytes\": ";
        AppendNumber(out, row.bytes);
        *out += ", \"average\": ";
        AppendNumber(out, row.average);
        *out += ", \"shareOfTotal\": ";
        AppendNumber(out, row.shareOfTotal);
        *out += ", \"shareOfDisk\": ";
        AppendNumber(out, row.shareOfDisk);
        *out += '}';
    }
    *out += report.rows.empty() ? "],\n" : "\n  ],\n";
    *out += "  \"totals\": {\"texts\": [";
    AppendJsonStrings(out, report.totals, 4);
    *out += "], \"folders\": ";
    AppendNumber(out, report.folders);
    *out += ", \"files\": ";
    AppendNumber(out, report.files);
    *out += ", \"bytes\": ";
    AppendNumber(out, report.bytes);
    *out += ", \"seconds\": ";
    AppendNumber(out, report.seconds);
    *out += ", \"capacity\": ";
    AppendNumber(out, report.capacity);
    *out += ", \"repeatedLinks\": ";
    AppendNumber(out, report.repeatedLinks);
    *out += "}\n}\n";
}

} // namespace

const char* ViewName(int view) {
    switch (view) {
    case 1: return "type";
    case 2: return "folder";
    case 3: return "root";
    default: return "";
    }
}

std::string FormatReport(const Report& report, ReportFormat format) {
    std::string out;
    switch (format) {
    case ReportFormat::Table: AppendTable(&out, report); break;
    case ReportFormat::Tsv: AppendSeparated(&out, report, '\t', TsvField); break;
    case ReportFormat::Csv: AppendSeparated(&out, report, ',', CsvField); break;
    case ReportFormat::Json: AppendJson(&out, report); break;
    }
    return out;
}

std::string TotalsLine(const Report& report) {
    std::string line;
    for (int t = 0; t < 4; ++t) {
        if (t > 0) line += "   ";
        line += report.totals[t];
    }
    if (report.repeatedLinks > 0) {
        line += "   " + std::to_string(report.repeatedLinks) +
                (report.repeatedLinks == 1 ? " more name" : " more names") + " of hard-linked files not counted again";
    }
    return line;
}

std::string ProgressLine(const std::string& counterText, uint32_t preCount) {
    return counterText + " of " + std::to_string(preCount);
}

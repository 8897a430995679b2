#include "results/document_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "engine/saved_files.h"
#include "results/column_titles.h"
#include "results/export_text.h"
#include "results/format.h"
#include "results/survey_document.h"
#include "results/view_mode.h"

namespace {

using Json = nlohmann::json;

// ---- What a saved survey holds ----

// What a value must be.
enum class Want {
    Object,
    List,
    Text,
    Name,      // a text that may have exact bytes beside it ("name" and "nameBytes")
    NameBytes, // those bytes, in hexadecimal
    Flag,
    Format,
    Time,
    Count, // 32 bits
    Size,  // 64 bits
    SizeOrNull,
    Share, // a fraction of 1
    Ratio, // a fraction, of the drive: 0 or more
};

// A value as it was read, once checked.
struct Value {
    uint64_t number = 0; // Count, Size, SizeOrNull, Format
    bool known = false;  // SizeOrNull: false for null
    double fraction = 0; // Share, Ratio
    bool flag = false;
    int64_t time = 0;
    std::string text; // Text, Name (its exact bytes once read), NameBytes (the bytes)
};

using Store = void (*)(SurveyDocument&, Value&);
using StoreAt = void (*)(SurveyDocument&, size_t index, Value&);

struct Shape;

// One field of an object. A new format adds its fields with `since`.
struct Field {
    const char* key;
    Want want;
    Store store = nullptr;        // where its value goes: none for a list, an object or a name's bytes
    const Shape* shape = nullptr; // what a list or an object holds
    bool optional = false;        // may be left out
    int since = 1;                // the first format that has it
    // A name's agreement with the rest of its object, checked once the
    // object is read: what is wrong, or null.
    const char* (*check)(const SurveyDocument&, const std::string& name) = nullptr;
    int until = 0; // the last format that has it in this shape; 0: every one since
    bool In(int format) const { return since <= format && (until == 0 || format <= until); }
};

// What an object or a list holds, and what is done as it begins and ends.
struct Shape {
    // An object: its fields.
    const Field* fields = nullptr;
    size_t fieldCount = 0;
    // A list: what each element is and where it goes, and how many there
    // must be (0: any), which `words` name for a message.
    Want element = Want::Object;
    StoreAt storeAt = nullptr;
    const Shape* elementShape = nullptr;
    size_t count = 0;
    const char* words = nullptr;
    void (*open)(SurveyDocument&) = nullptr;
    // What is wrong with the whole once it is read, or an empty problem.
    DocumentProblem (*close)(const SurveyDocument&) = nullptr;
};

template <size_t N>
Shape ObjectOf(const Field (&fields)[N], void (*open)(SurveyDocument&) = nullptr,
               DocumentProblem (*close)(const SurveyDocument&) = nullptr) {
    Shape shape;
    shape.fields = fields;
    shape.fieldCount = N;
    shape.open = open;
    shape.close = close;
    return shape;
}

Shape ListOf(Want element, StoreAt storeAt, const Shape* elementShape, size_t count = 0, const char* words = nullptr,
             void (*open)(SurveyDocument&) = nullptr) {
    Shape shape;
    shape.words = words;
    shape.element = element;
    shape.storeAt = storeAt;
    shape.elementShape = elementShape;
    shape.count = count;
    shape.open = open;
    return shape;
}

ResultRow& LastRow(SurveyDocument& d) { return d.views.back().rows.back(); }
SurveyDocument::Unlisted& LastError(SurveyDocument& d) { return d.errors.back(); }

template <int mode>
void OpenView(SurveyDocument& d) {
    d.views.emplace_back();
    d.views.back().mode = mode;
    SetViewHeaders(d.views.back());
}

// The first text is the name as shown, until the name itself takes its place.
const Shape kRowTexts = ListOf(
    Want::Text, [](SurveyDocument& d, size_t i, Value& v) { LastRow(d).texts[i] = std::move(v.text); }, nullptr,
    COLUMN_COUNT, "a list of 7 texts");
// Format 1 had no size on disk: the six columns before it.
const Shape kRowTextsOfFormat1 = ListOf(
    Want::Text, [](SurveyDocument& d, size_t i, Value& v) { LastRow(d).texts[i] = std::move(v.text); }, nullptr,
    ON_DISK_COLUMN, "a list of 6 texts");

const char* NameAsShown(const SurveyDocument& d, const std::string& name) {
    const std::string& shown = d.views.back().rows.back().texts[0];
    // Most names are UTF-8, and shown as they are.
    const bool same = IsUtf8(name) ? name == shown : ValidUtf8(name) == shown;
    return same ? nullptr : "differs from the first of its texts";
}

const Field kRowFields[] = {
    {"name", Want::Name, [](SurveyDocument& d, Value& v) { LastRow(d).texts[0] = std::move(v.text); }, nullptr, false,
     1, NameAsShown},
    {"nameBytes", Want::NameBytes, nullptr, nullptr, true},
    {"files", Want::Count, [](SurveyDocument& d, Value& v) { LastRow(d).files = static_cast<uint32_t>(v.number); }},
    {"bytes", Want::Size, [](SurveyDocument& d, Value& v) { LastRow(d).bytes = v.number; }},
    {"bytesOnDisk", Want::Size, [](SurveyDocument& d, Value& v) { LastRow(d).bytesOnDisk = v.number; }, nullptr, false,
     2},
    {"average", Want::Size, [](SurveyDocument& d, Value& v) { LastRow(d).average = v.number; }},
    {"shareOfTotal", Want::Share, [](SurveyDocument& d, Value& v) { LastRow(d).shareOfTotal = v.fraction; }},
    {"shareOfDisk", Want::Ratio, [](SurveyDocument& d, Value& v) { LastRow(d).shareOfDisk = v.fraction; }},
    {"texts", Want::List, nullptr, &kRowTextsOfFormat1, false, 1, nullptr, 1},
    {"texts", Want::List, nullptr, &kRowTexts, false, 2},
};
const Shape kRow = ObjectOf(kRowFields, [](SurveyDocument& d) { d.views.back().rows.emplace_back(); });

const Shape kTypeRows = ListOf(Want::Object, nullptr, &kRow, 0, nullptr, OpenView<VIEW_BYTYPE>);
const Shape kFolderRows = ListOf(Want::Object, nullptr, &kRow, 0, nullptr, OpenView<VIEW_BYFOLDER>);
const Shape kRootRows = ListOf(Want::Object, nullptr, &kRow, 0, nullptr, OpenView<VIEW_BYROOTFOLDER>);

// Any of the three views, each once.
const Field kViewFields[] = {
    {"type", Want::List, nullptr, &kTypeRows, true},
    {"folder", Want::List, nullptr, &kFolderRows, true},
    {"root", Want::List, nullptr, &kRootRows, true},
};
const Shape kViews = ObjectOf(kViewFields);

const Shape kTotalTexts = ListOf(
    Want::Text, [](SurveyDocument& d, size_t i, Value& v) { d.totalTexts[i] = std::move(v.text); }, nullptr,
    kTotalsTexts, "a list of 5 texts");
// Format 1: folders, files, size and time, without the size on disk before the time.
const Shape kTotalTextsOfFormat1 = ListOf(
    Want::Text, [](SurveyDocument& d, size_t i, Value& v) { d.totalTexts[i < 3 ? i : 4] = std::move(v.text); }, nullptr,
    4, "a list of 4 texts");

uint32_t CountOf(const Value& v) { return static_cast<uint32_t>(v.number); }

const Field kTotalFields[] = {
    {"folders", Want::Count, [](SurveyDocument& d, Value& v) { d.folders = CountOf(v); }},
    {"files", Want::Count, [](SurveyDocument& d, Value& v) { d.files = CountOf(v); }},
    {"bytes", Want::Size, [](SurveyDocument& d, Value& v) { d.bytes = v.number; }},
    {"bytesOnDisk", Want::Size, [](SurveyDocument& d, Value& v) { d.bytesOnDisk = v.number; }, nullptr, false, 2},
    {"seconds", Want::Count,
     [](SurveyDocument& d, Value& v) {
         d.seconds = CountOf(v);
         d.milliseconds = uint64_t{d.seconds} * 1000;
     }},
    {"repeatedLinks", Want::Count, [](SurveyDocument& d, Value& v) { d.notes.repeatedLinks = CountOf(v); }},
    {"repeatedFolders", Want::Count, [](SurveyDocument& d, Value& v) { d.notes.repeatedFolders = CountOf(v); }, nullptr,
     false, 2},
    {"otherFileSystems", Want::Count, [](SurveyDocument& d, Value& v) { d.notes.otherFileSystems = CountOf(v); },
     nullptr, false, 2},
    {"onlineOnly", Want::Count, [](SurveyDocument& d, Value& v) { d.notes.onlineOnlyFiles = CountOf(v); }, nullptr,
     false, 2},
    {"sizesTooLarge", Want::Flag, [](SurveyDocument& d, Value& v) { d.notes.sizesTooLarge = v.flag; }, nullptr, false,
     2},
    {"texts", Want::List, nullptr, &kTotalTextsOfFormat1, false, 1, nullptr, 1},
    {"texts", Want::List, nullptr, &kTotalTexts, false, 2},
};
const Shape kTotals = ObjectOf(kTotalFields);

const Field kChoiceFields[] = {
    {"dotFolders", Want::Flag, [](SurveyDocument& d, Value& v) { d.choices.dotFolders = v.flag; }},
    {"oneFileSystem", Want::Flag, [](SurveyDocument& d, Value& v) { d.choices.oneFileSystem = v.flag; }},
};
const Shape kChoices = ObjectOf(kChoiceFields);

const Field kLeftOutFields[] = {
    {"dotFolders", Want::Count, [](SurveyDocument& d, Value& v) { d.notes.dotFoldersLeftOut = CountOf(v); }},
    {"otherFileSystems", Want::Count,
     [](SurveyDocument& d, Value& v) { d.notes.otherFileSystemsLeftOut = CountOf(v); }},
};
const Shape kLeftOut = ObjectOf(kLeftOutFields);

const Field kErrorFields[] = {
    {"folder", Want::Name, [](SurveyDocument& d, Value& v) { LastError(d).folder = std::move(v.text); }},
    {"folderBytes", Want::NameBytes, nullptr, nullptr, true},
    {"reason", Want::Text, [](SurveyDocument& d, Value& v) { LastError(d).reason = std::move(v.text); }},
};
const Shape kError = ObjectOf(kErrorFields, [](SurveyDocument& d) { d.errors.emplace_back(); });
const Shape kErrors = ListOf(Want::Object, nullptr, &kError);

const Field kRootFields[] = {
    {"given", Want::Name, [](SurveyDocument& d, Value& v) { d.givenRoot = std::move(v.text); }},
    {"givenBytes", Want::NameBytes, nullptr, nullptr, true},
    {"normalised", Want::Name, [](SurveyDocument& d, Value& v) { d.root = std::move(v.text); }},
    {"normalisedBytes", Want::NameBytes, nullptr, nullptr, true},
};
const Shape kRoot = ObjectOf(kRootFields);

// "format" first: a JSON object without it is no saved survey, and says so.
const Field kTopFields[] = {
    {"format", Want::Format, [](SurveyDocument& d, Value& v) { d.format = static_cast<int>(v.number); }},
    {"program", Want::Text, [](SurveyDocument& d, Value& v) { d.program = std::move(v.text); }},
    {"version", Want::Text, [](SurveyDocument& d, Value& v) { d.version = std::move(v.text); }},
    {"started", Want::Time, [](SurveyDocument& d, Value& v) { d.started = v.time; }},
    {"finished", Want::Time, [](SurveyDocument& d, Value& v) { d.finished = v.time; }},
    {"root", Want::Object, nullptr, &kRoot},
    {"complete", Want::Flag, [](SurveyDocument& d, Value& v) { d.complete = v.flag; }},
    {"cancelled", Want::Flag, [](SurveyDocument& d, Value& v) { d.cancelled = v.flag; }},
    {"errors", Want::List, nullptr, &kErrors},
    {"capacity", Want::SizeOrNull,
     [](SurveyDocument& d, Value& v) {
         d.capacityKnown = v.known;
         d.capacity = v.number;
     }},
    {"free", Want::SizeOrNull,
     [](SurveyDocument& d, Value& v) {
         d.freeKnown = v.known;
         d.free = v.number;
     }},
    {"choices", Want::Object, nullptr, &kChoices, false, 2},
    {"leftOut", Want::Object, nullptr, &kLeftOut, false, 2},
    {"totals", Want::Object, nullptr, &kTotals},
    {"views", Want::Object, nullptr, &kViews},
};

// What no survey can have been.
DocumentProblem ImpossibleSurvey(const SurveyDocument& d) {
    if (d.complete && d.cancelled) return {"/cancelled", "must be false for a complete survey"};
    if (d.complete && !d.errors.empty()) return {"/errors", "must be empty for a complete survey"};
    return {};
}

const Shape kTop = ObjectOf(kTopFields, nullptr, ImpossibleSurvey);

// ---- The values as JSON gives them ----

// One JSON value as the parser met it.
struct Token {
    enum Kind { Null, Flag, Negative, Unsigned, Fraction, Text, Object, List } kind;
    bool flag = false;
    int64_t negative = 0;
    uint64_t number = 0;
    double fraction = 0;
    const std::string* raw = nullptr; // a Fraction as written
    std::string* text = nullptr;      // a Text, which a value may take
};

// At most about 40 bytes of a text, cut at a character, made safe to show.
std::string Shown(const std::string& text) {
    constexpr size_t kMost = 40;
    if (text.size() <= kMost) return Readable(text);
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return Readable(text.substr(0, cut)) + "...";
}

// What the value is, for "must be ..., not WHAT".
std::string Described(const Token& token) {
    switch (token.kind) {
    case Token::Null: return "null";
    case Token::Flag: return token.flag ? "true" : "false";
    case Token::Negative: return std::to_string(token.negative);
    case Token::Unsigned: return std::to_string(token.number);
    case Token::Fraction: return Shown(*token.raw);
    case Token::Text: return "the text \"" + Shown(*token.text) + "\"";
    case Token::Object: return "an object";
    case Token::List: return "a list";
    }
    return "";
}

const char* Wanted(Want want) {
    switch (want) {
    case Want::Object: return "an object";
    case Want::List: return "a list";
    case Want::Text:
    case Want::Name: return "a text";
    case Want::NameBytes: return "lower-case hexadecimal, two digits a byte";
    case Want::Flag: return "true or false";
    case Want::Format: return "a whole number";
    case Want::Time: return "a UTC time such as 2026-12-22T09:48:00Z";
    case Want::Count: return "a whole number from 0 to 4294967295";
    case Want::Size: return "a whole number from 0 to 18446744073709551615";
    case Want::SizeOrNull: return "null or a whole number from 0 to 18446744073709551615";
    case Want::Share: return "a number from 0 to 1";
    case Want::Ratio: return "a number of 0 or more";
    }
    return "";
}

// The whole number the token is, when it is one that is not negative ("-0" is 0).
bool WholeNumber(const Token& token, uint64_t* number) {
    if (token.kind == Token::Unsigned) *number = token.number;
    else if (token.kind == Token::Negative && token.negative == 0) *number = 0;
    else return false;
    return true;
}

bool Number(const Token& token, double* number) {
    switch (token.kind) {
    case Token::Unsigned: *number = static_cast<double>(token.number); return true;
    case Token::Negative: *number = static_cast<double>(token.negative); return true;
    case Token::Fraction: *number = token.fraction; return true;
    default: return false;
    }
}

// A digit of the lower-case hexadecimal the writer uses, or -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The format's number, or what is wrong with it.
std::string CheckFormat(const Token& token, uint64_t* format) {
    if (!WholeNumber(token, format))
        return std::string("must be ") + Wanted(Want::Format) + ", not " + Described(token);
    if (*format == 0) return "0 is the format of no saved survey";
    if (*format > static_cast<uint64_t>(SurveyDocument::kFormat))
        return "format " + std::to_string(*format) + " is newer than this program reads (" +
               std::to_string(SurveyDocument::kFormat) + ")";
    return "";
}

// Whether `token` is what `want` asks for, its value in `value`; else what is wrong.
std::string Check(Want want, const Token& token, Value* value) {
    // Made only for a value that is wrong: most are not, and a document has millions.
    auto wrong = [want, &token] { return std::string("must be ") + Wanted(want) + ", not " + Described(token); };
    switch (want) {
    case Want::Object: return token.kind == Token::Object ? std::string() : wrong();
    case Want::List: return token.kind == Token::List ? std::string() : wrong();
    case Want::Text:
    case Want::Name:
        if (token.kind != Token::Text) return wrong();
        // No name can hold one, and a window would cut the text there.
        if (token.text->find('\0') != std::string::npos) return "holds a NUL character, which no text of a survey can";
        value->text = std::move(*token.text);
        return "";
    case Want::NameBytes: {
        if (token.kind != Token::Text) return wrong();
        const std::string& hex = *token.text;
        if (hex.size() % 2 != 0)
            return "must have an even number of hexadecimal digits, two a byte, not " + std::to_string(hex.size());
        value->text.reserve(hex.size() / 2);
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
            if (high < 0 || low < 0) return wrong();
            if (high == 0 && low == 0) return "holds a NUL byte, which no name can";
            value->text.push_back(static_cast<char>(high * 16 + low));
        }
        return "";
    }
    case Want::Flag:
        if (token.kind != Token::Flag) return wrong();
        value->flag = token.flag;
        return "";
    case Want::Format: return CheckFormat(token, &value->number);
    case Want::Time:
        if (token.kind != Token::Text || !ParseIsoUtc(*token.text, &value->time)) return wrong();
        return "";
    case Want::Count:
        if (!WholeNumber(token, &value->number) || value->number > std::numeric_limits<uint32_t>::max()) return wrong();
        return "";
    case Want::SizeOrNull:
        if (token.kind == Token::Null) return "";
        value->known = true;
        return WholeNumber(token, &value->number) ? std::string() : wrong();
    case Want::Size: return WholeNumber(token, &value->number) ? std::string() : wrong();
    case Want::Share:
    case Want::Ratio: {
        // JSON has no infinity or NaN, and the parser refuses a number too large for a double.
        if (!Number(token, &value->fraction) || value->fraction < 0.0) return wrong();
        if (want == Want::Share && value->fraction > 1.0) return wrong();
        return "";
    }
    }
    return wrong();
}

// "~" and "/" in a key as a JSON pointer writes them; safe to show.
std::string PointerSegment(const std::string& key) {
    std::string segment;
    for (char c : key) {
        if (c == '~') segment += "~0";
        else if (c == '/') segment += "~1";
        else segment += c;
    }
    return Shown(segment);
}

// ---- Reading ----

// The bytes the parser reads: a text whole, or a file a piece at a time.
class Source {
public:
    explicit Source(const std::string& text) : text(&text) { Restart(); }
    explicit Source(SavedFileReader& file) : file(&file), piece(kPiece) { Restart(); }

    // Back to the first byte, to read it all again.
    bool Restart() {
        if (file != nullptr && !file->Rewind()) return false;
        before = 0;
        linesBefore = 0;
        blankBefore = true;
        start = at = end = text != nullptr ? text->data() : piece.data();
        if (text != nullptr) end = start + text->size();
        return true;
    }
    bool AtEnd() {
        if (at == end && file != nullptr) NextPiece();
        return at == end;
    }
    const char& Current() const { return *at; }
    void Advance() { ++at; }
    // How many bytes have been read, and how many line breaks before the last of them.
    uint64_t Consumed() const { return before + static_cast<uint64_t>(at - start); }
    uint64_t LinesBeforeLast() const {
        const char* last = at > start ? at - 1 : at;
        return linesBefore + static_cast<uint64_t>(std::count(start, last, '\n'));
    }
    // Whether every byte read so far is white space, as JSON has it.
    bool BlankSoFar() const { return blankBefore && Blank(start, at); }

private:
    static constexpr size_t kPiece = 1 << 16;

    static bool Blank(const char* from, const char* to) {
        return std::all_of(from, to, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    }

    void NextPiece() {
        before += static_cast<uint64_t>(end - start);
        linesBefore += static_cast<uint64_t>(std::count(start, end, '\n'));
        blankBefore = blankBefore && Blank(start, end);
        start = at = piece.data();
        end = start + file->Read(piece.data(), piece.size());
    }

    const std::string* text = nullptr;
    SavedFileReader* file = nullptr;
    std::vector<char> piece;
    const char* start = nullptr;
    const char* at = nullptr;
    const char* end = nullptr;
    uint64_t before = 0;
    uint64_t linesBefore = 0;
    bool blankBefore = true;
};

// The parser's way into a Source: one pass, every copy at the same place.
class SourceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    explicit SourceIterator(Source* source = nullptr) : source(source) {}
    reference operator*() const { return source->Current(); }
    SourceIterator& operator++() {
        source->Advance();
        return *this;
    }
    bool operator==(const SourceIterator& other) const { return Ended() == other.Ended(); }
    bool operator!=(const SourceIterator& other) const { return !(*this == other); }

private:
    bool Ended() const { return source == nullptr || source->AtEnd(); }
    Source* source;
};

// The parser's events, each value as a Token.
class TokenEvents : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Met(Token{Token::Null}); }
    bool boolean(bool value) override {
        Token t{Token::Flag};
        t.flag = value;
        return Met(t);
    }
    bool number_integer(number_integer_t value) override {
        Token t{Token::Negative};
        t.negative = value;
        return Met(t);
    }
    bool number_unsigned(number_unsigned_t value) override {
        Token t{Token::Unsigned};
        t.number = value;
        return Met(t);
    }
    bool number_float(number_float_t value, const string_t& raw) override {
        Token t{Token::Fraction};
        t.fraction = value;
        t.raw = &raw;
        return Met(t);
    }
    bool string(string_t& value) override {
        Token t{Token::Text};
        t.text = &value;
        return Met(t);
    }
    bool start_object(std::size_t) override { return Met(Token{Token::Object}); }
    bool start_array(std::size_t) override { return Met(Token{Token::List}); }
    // JSON text has none.
    bool binary(binary_t&) override { return false; }

protected:
    // A value, or the start of a list or an object; false stops the parser.
    virtual bool Met(const Token& token) = 0;
};

// Meets the top-level "format" before the document is read, so that every
// field is judged by the format the document says it has; stops there.
class FormatFinder final : public TokenEvents {
public:
    bool found = false;
    Token token{Token::Null}; // the format's value

    bool key(string_t& key) override {
        atFormat = depth == 1 && key == "format";
        return true;
    }
    bool end_object() override { return --depth >= 0; }
    bool end_array() override { return --depth >= 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Met(const Token& met) override {
        if (!atFormat) {
            if (met.kind == Token::Object || met.kind == Token::List) ++depth;
            return true;
        }
        found = true;
        token = met;
        // Kept beyond the parser, which owns the texts it hands over.
        if (met.raw != nullptr) token.raw = &(text = *met.raw);
        if (met.text != nullptr) token.text = &(text = *met.text);
        return false;
    }

    int depth = 0;
    bool atFormat = false;
    std::string text;
};

// Reads a document's JSON events into a SurveyDocument, checking each value
// against the shape of a saved survey; stops at the first problem.
class Reader final : public TokenEvents {
public:
    Reader(Source& source, int format) : source(source), format(format) {}

    SurveyDocument document;
    DocumentProblem problem;

    bool key(string_t& key) override;
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception& error) override;

private:
    struct Frame {
        const Shape* shape;
        bool list;
        // An object: the key of the value being read (while one is), its
        // field, and the fields given.
        std::string key{};
        bool atKey = false;
        int field = -1;
        uint64_t given = 0;
        // Its names and their bytes, kept until its end, where they are checked against each other.
        std::vector<std::pair<int, std::string>> names{};
        // A list: the elements read so far.
        size_t index = 0;
    };

    bool Refuse(std::string field, std::string what) {
        if (problem.what.empty()) problem = {std::move(field), std::move(what)};
        return false;
    }
    // The pointer of the container `depth` frames deep (0: the document),
    // and of the value being read.
    std::string PointerAt(size_t depth) const {
        std::string pointer;
        for (size_t f = 0; f < depth; ++f) {
            const Frame& frame = frames[f];
            if (frame.list) pointer += "/" + std::to_string(frame.index);
            else if (frame.atKey) pointer += "/" + PointerSegment(frame.key);
        }
        return pointer;
    }
    std::string Pointer() const { return PointerAt(frames.size()); }
    std::string FieldPointer(const char* key) const { return PointerAt(frames.size() - 1) + "/" + key; }

    // What the next value must be, and the shape of a list or an object.
    bool Expected(Want* want, const Shape** shape) {
        if (frames.empty()) {
            *want = Want::Object;
            *shape = &kTop;
            return true;
        }
        const Frame& frame = frames.back();
        if (frame.list) {
            if (frame.shape->count != 0 && frame.index >= frame.shape->count)
                return Refuse(PointerAt(frames.size() - 1),
                              std::string("must be ") + frame.shape->words + ", not more");
            *want = frame.shape->element;
            *shape = frame.shape->elementShape;
            return true;
        }
        const Field& field = frame.shape->fields[frame.field];
        *want = field.want;
        *shape = field.shape;
        return true;
    }

    bool Scalar(const Token& token) {
        Want want;
        const Shape* shape = nullptr;
        if (!Expected(&want, &shape)) return false;
        Value value;
        const std::string wrong = Check(want, token, &value);
        if (!wrong.empty()) return Refuse(Pointer(), wrong);
        Frame& frame = frames.back();
        if (frame.list) {
            frame.shape->storeAt(document, frame.index++, value);
        } else if (want == Want::Name || want == Want::NameBytes) {
            frame.names.emplace_back(frame.field, std::move(value.text));
        } else {
            frame.shape->fields[frame.field].store(document, value);
        }
        frame.atKey = false;
        return true;
    }

    bool Open(const Token& token) {
        Want want;
        const Shape* shape = nullptr;
        if (!Expected(&want, &shape)) return false;
        Value unused;
        const std::string wrong = Check(want, token, &unused);
        if (!wrong.empty()) return Refuse(Pointer(), wrong);
        frames.push_back(Frame{shape, token.kind == Token::List});
        if (shape->open != nullptr) shape->open(document);
        return true;
    }

    bool Met(const Token& token) override {
        return token.kind == Token::Object || token.kind == Token::List ? Open(token) : Scalar(token);
    }
    bool Close();
    bool ResolveNames(Frame& frame);

    Source& source;
    int format;
    std::vector<Frame> frames;
};

bool Reader::key(string_t& key) {
    Frame& frame = frames.back();
    frame.key = std::move(key);
    frame.atKey = true;
    frame.field = -1;
    for (size_t f = 0; f < frame.shape->fieldCount; ++f) {
        if (frame.key == frame.shape->fields[f].key && frame.shape->fields[f].In(format))
            frame.field = static_cast<int>(f);
    }
    if (frame.shape == &kTop && frame.key == "comparison")
        return Refuse("", "a comparison of two surveys, not one survey");
    if (frame.field < 0)
        return Refuse(Pointer(), "no such field in a saved survey of format " + std::to_string(format));
    const uint64_t bit = uint64_t{1} << frame.field;
    if ((frame.given & bit) != 0) return Refuse(Pointer(), "given twice");
    frame.given |= bit;
    return true;
}

bool Reader::ResolveNames(Frame& frame) {
    const Field* fields = frame.shape->fields;
    for (auto& [field, text] : frame.names) {
        if (fields[field].want != Want::Name) continue;
        const std::string bytesKey = std::string(fields[field].key) + "Bytes";
        for (auto& [other, bytes] : frame.names) {
            if (fields[other].want != Want::NameBytes || bytesKey != fields[other].key) continue;
            // Written only for a text that is not UTF-8, and then its exact bytes.
            if (IsUtf8(bytes)) return Refuse(FieldPointer(fields[other].key), "given for a text that is UTF-8");
            if (ValidUtf8(bytes) != text)
                return Refuse(FieldPointer(fields[other].key), "not the bytes of " + FieldPointer(fields[field].key));
            text = std::move(bytes);
        }
        if (fields[field].check != nullptr) {
            if (const char* wrong = fields[field].check(document, text))
                return Refuse(FieldPointer(fields[field].key), wrong);
        }
        Value value;
        value.text = std::move(text);
        fields[field].store(document, value);
    }
    return true;
}

bool Reader::Close() {
    Frame& frame = frames.back();
    if (!frame.list) {
        for (size_t f = 0; f < frame.shape->fieldCount; ++f) {
            const Field& field = frame.shape->fields[f];
            if ((frame.given & (uint64_t{1} << f)) == 0 && !field.optional && field.In(format))
                return Refuse(FieldPointer(field.key), "missing");
        }
        if (!ResolveNames(frame)) return false;
    } else if (frame.shape->count != 0 && frame.index != frame.shape->count) {
        return Refuse(PointerAt(frames.size() - 1),
                      std::string("must be ") + frame.shape->words + ", not " + std::to_string(frame.index));
    }
    if (frame.shape->close != nullptr) {
        const DocumentProblem wrong = frame.shape->close(document);
        if (!wrong.what.empty()) return Refuse(PointerAt(frames.size() - 1) + wrong.field, wrong.what);
    }
    frames.pop_back();
    if (!frames.empty() && frames.back().list) ++frames.back().index;
    if (!frames.empty()) frames.back().atKey = false;
    return true;
}

bool Reader::parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception& error) {
    // The parser's ids, not its words: 406 is a number too large for a double.
    if (error.id == 406) return Refuse(Pointer(), Shown(last) + " is too large a number");
    // The parser counts the end of the input as one more byte read.
    if (position > source.Consumed()) {
        if (source.BlankSoFar()) return Refuse("", "the document is empty");
        return Refuse(Pointer(), "the document ends here: it was cut short");
    }
    return Refuse(Pointer(), "not JSON at byte " + std::to_string(position) + " (line " +
                                 std::to_string(source.LinesBeforeLast() + 1) + ")");
}

// Reads `source` twice: for its format, then all of it.
bool ReadFrom(Source& source, SurveyDocument* document, DocumentProblem* problem) {
    try {
        FormatFinder finder;
        Json::sax_parse(SourceIterator(&source), SourceIterator(), &finder);
        uint64_t format = SurveyDocument::kFormat;
        if (finder.found) {
            const std::string wrong = CheckFormat(finder.token, &format);
            if (!wrong.empty()) {
                *problem = {"/format", wrong};
                return false;
            }
        }
        if (!source.Restart()) {
            *problem = {"", "could not be read again"};
            return false;
        }
        Reader reader(source, static_cast<int>(format));
        if (!Json::sax_parse(SourceIterator(&source), SourceIterator(), &reader)) {
            *problem = reader.problem.what.empty() ? DocumentProblem{"", "not a saved survey"} : reader.problem;
            return false;
        }
        // In the order they are written, whatever order the document has them in.
        std::stable_sort(reader.document.views.begin(), reader.document.views.end(),
                         [](const ResultView& a, const ResultView& b) { return a.mode < b.mode; });
        *document = std::move(reader.document);
        return true;
    } catch (const std::bad_alloc&) {
        *problem = {"", "too large for the memory this program can have"};
        return false;
    }
}

} // namespace

bool ReadSavedSurvey(const std::string& text, SurveyDocument* document, DocumentProblem* problem) {
    Source source(text);
    return ReadFrom(source, document, problem);
}

std::string ProblemText(const DocumentProblem& problem) {
    return problem.field.empty() ? problem.what : problem.field + ": " + problem.what;
}

bool LoadSavedSurvey(const std::string& path, SurveyDocument* document, std::string* refusal) {
    const std::string file = Readable(path);
    SavedFileReader reader(path);
    DocumentProblem problem;
    bool read = false;
    if (reader.problem() == SavedFileReader::Problem::None) {
        Source source(reader);
        read = ReadFrom(source, document, &problem);
    }
    switch (reader.problem()) {
    case SavedFileReader::Problem::None: break;
    case SavedFileReader::Problem::CannotOpen:
    case SavedFileReader::Problem::ReadFailed: *refusal = file + ": cannot be read: " + reader.reason(); return false;
    case SavedFileReader::Problem::Folder: *refusal = file + ": a folder, not a saved survey"; return false;
    case SavedFileReader::Problem::NotAFile:
        *refusal = file + ": not a file but a device, pipe or socket, so no saved survey";
        return false;
    case SavedFileReader::Problem::TooLarge:
        *refusal = file + ": larger than " + std::to_string(kLargestSavedFile >> 30) + " GB, which no saved survey is";
        return false;
    }
    if (!read) *refusal = file + ": not a saved survey this program reads: " + ProblemText(problem);
    return read;
}

bool ReadJsonDocument(const std::string& text, SurveyDocument* document, std::string* error) {
    DocumentProblem problem;
    if (ReadSavedSurvey(text, document, &problem)) return true;
    *error = ProblemText(problem);
    return false;
}

// The strict reader of saved surveys against damaged documents: a named
// table of the inputs that used to be taken as good, then tables made from a
// real document (every field given every wrong type and range, left out,
// given twice, joined by an unknown one; the document cut at every byte;
// deep nesting; random damage), and the files that are no documents at all.
// Whatever it is given, the reader reads the document exactly or refuses it
// naming the field; it never crashes or waits.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/saved_files.h"
#include "engine/survey.h"
#include "fake_platform.h"
#include "results/document_reader.h"
#include "results/export_text.h"
#include "results/file_rows.h"
#include "results/result_rows.h"
#include "results/survey_document.h"
#include "results/view_mode.h"
#include "temp_tree.h"

namespace {

using Json = nlohmann::ordered_json;

// A saved survey that uses every field: names that are not UTF-8 (so every
// kind of "...Bytes"), a folder that could not be read, the drive's sizes,
// all five views, with a file of unknown time among the largest.
std::string SavedText() {
    fake::FakePlatform fs;
    fs.Type("txt", "Text Document").Type("png", "PNG image");
    fs.Folder("R\xe9").File("R\xe9/a.txt", 10);
    fs.Folder("R\xe9/caf\xe9").File("R\xe9/caf\xe9/b.png", 2000).File("R\xe9/caf\xe9/c.txt", 5);
    fs.Folder("R\xe9/plain").File("R\xe9/plain/d.txt", 70000);
    fs.Folder("R\xe9/l\xe9").Unreadable("R\xe9/l\xe9");
    fs.File("R\xe9/caf\xe9/n\xe9.png", 300);
    fs.Modified("R\xe9/a.txt", 1700000000).Modified("R\xe9/plain/d.txt", 1500000000);
    fs.Modified("R\xe9/caf\xe9/n\xe9.png", 1790000000);
    Survey survey(nullptr, nullptr, fs);
    survey.SetRoot("R\xe9/");
    survey.Prepare();
    survey.Run();
    survey.givenRoot = "R\xe9/";
    std::vector<ResultView> views;
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER})
        views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    views.push_back(AgeViewOf(survey));
    SurveyDocument document = DocumentOf(survey, std::move(views));
    document.hasFiles = true;
    document.largestFiles = LargestFilesOf(survey, SizeUnits::Kilobytes);
    return JsonText(document);
}

const std::string& Saved() {
    static const std::string text = SavedText();
    return text;
}

// Reads `text`: "" when it is taken, else "FIELD: WHAT" (or WHAT alone).
std::string Outcome(const std::string& text, SurveyDocument* read = nullptr) {
    SurveyDocument document;
    document.files = 77;
    DocumentProblem problem;
    if (ReadSavedSurvey(text, &document, &problem)) {
        if (read != nullptr) *read = std::move(document);
        return "";
    }
    EXPECT_EQ(document.files, 77u) << "nothing is taken from a refused document";
    EXPECT_FALSE(problem.what.empty());
    return ProblemText(problem);
}

// A document taken must be read exactly: written again, it is the same JSON.
void ExpectReadExactly(const std::string& text, const std::string& what) {
    SurveyDocument read;
    ASSERT_EQ(Outcome(text, &read), "") << what;
    EXPECT_EQ(nlohmann::json::parse(JsonText(read)), nlohmann::json::parse(text)) << what;
}

std::string Dumped(const Json& json) { return json.dump(2); }

// ---- What each field may be, as the README describes the document ----

enum class Kind { Format, Text, Hex, Time, TimeOrNull, Flag, Count, Size, SizeOrNull, Share, Ratio, Object, List };

// Every value of the document, with its pointer, its key (or its list's)
// and whether it is a list's element.
struct Place {
    std::string pointer;
    std::string key;
    bool element;
};

// The kind of the value at `place`.
Kind KindOf(const Place& place) {
    const std::string& key = place.key;
    if (place.element) return key == "texts" ? Kind::Text : Kind::Object;
    if (place.pointer.rfind("/views/", 0) == 0 && place.pointer.find('/', 7) == std::string::npos) return Kind::List;
    if (key == "format") return Kind::Format;
    if (key.size() > 5 && key.compare(key.size() - 5, 5, "Bytes") == 0) return Kind::Hex;
    if (key == "started" || key == "finished") return Kind::Time;
    if (key == "modified") return Kind::TimeOrNull;
    if (key == "complete" || key == "cancelled" || key == "sizesTooLarge") return Kind::Flag;
    if (place.pointer.rfind("/choices/", 0) == 0) return Kind::Flag;
    if (place.pointer.rfind("/leftOut/", 0) == 0) return Kind::Count;
    if (key == "folders" || key == "files" || key == "seconds" || key == "repeatedLinks" || key == "repeatedFolders" ||
        key == "otherFileSystems" || key == "onlineOnly")
        return Kind::Count;
    if (key == "bytes" || key == "bytesOnDisk" || key == "average") return Kind::Size;
    if (key == "capacity" || key == "free") return Kind::SizeOrNull;
    if (key == "shareOfTotal") return Kind::Share;
    if (key == "shareOfDisk") return Kind::Ratio;
    if (key == "root" || key == "totals" || key == "views" || key == "choices" || key == "leftOut") return Kind::Object;
    if (key == "errors" || key == "texts") return Kind::List;
    return Kind::Text; // program, version, name, given, normalised, reason, an error's folder
}

// Values to put in place of another, as JSON text.
const char* const kCandidates[] = {
    "null",
    "true",
    "0",
    "1",
    "-1",
    "0.5",
    "1.5",
    "1.0",
    "4294967295",
    "4294967296",
    "18446744073709551615",
    "18446744073709551616",
    "1e30",
    "\"x\"",
    "\"2026-02-31T00:00:00Z\"",
    "[]",
    "{}",
};

// Whether `candidate` is a value the field of `kind` may have (Good) or not
// (Bad); Skip where the answer depends on the rest of the document (a
// flag's other value, another text for a name that its texts repeat).
enum class Verdict { Good, Bad, Skip };
Verdict Judge(Kind kind, const std::string& key, const nlohmann::json& candidate) {
    const bool whole = candidate.is_number_unsigned() || (candidate.is_number_integer() && candidate >= 0);
    const bool number = candidate.is_number();
    const double value = number ? candidate.get<double>() : 0.0;
    switch (kind) {
    // An older format is refused for the first field it does not have.
    case Kind::Format:
        return whole && candidate == SurveyDocument::kFormat                    ? Verdict::Good
               : whole && candidate >= 1 && candidate < SurveyDocument::kFormat ? Verdict::Skip
                                                                                : Verdict::Bad;
    case Kind::Text: return candidate.is_string() ? Verdict::Skip : Verdict::Bad;
    // Neither text of the candidates is hexadecimal or a real time.
    case Kind::Hex:
    case Kind::Time: return Verdict::Bad;
    case Kind::TimeOrNull: return candidate.is_null() ? Verdict::Good : Verdict::Bad;
    case Kind::Flag: return candidate.is_boolean() ? Verdict::Skip : Verdict::Bad;
    case Kind::Count: return whole && candidate.get<uint64_t>() <= UINT32_MAX ? Verdict::Good : Verdict::Bad;
    case Kind::Size: return whole ? Verdict::Good : Verdict::Bad;
    case Kind::SizeOrNull: return whole || candidate.is_null() ? Verdict::Good : Verdict::Bad;
    case Kind::Share: return number && value >= 0 && value <= 1 ? Verdict::Good : Verdict::Bad;
    case Kind::Ratio: return number && value >= 0 ? Verdict::Good : Verdict::Bad;
    case Kind::Object:
        // Any subset of the views; every other object has fields it needs.
        return candidate.is_object() && candidate.empty() && key == "views" ? Verdict::Good : Verdict::Bad;
    case Kind::List:
        // A list of the folders not read, or of a view's rows, may be empty.
        return candidate.is_array() && candidate.empty() && key != "texts" ? Verdict::Good : Verdict::Bad;
    }
    return Verdict::Bad;
}

void Places(const Json& json, const std::string& pointer, const std::string& key, bool element,
            std::vector<Place>* places) {
    if (!pointer.empty()) places->push_back({pointer, key, element});
    if (json.is_object()) {
        for (const auto& [name, value] : json.items()) Places(value, pointer + "/" + name, name, false, places);
    } else if (json.is_array()) {
        for (size_t i = 0; i < json.size(); ++i) Places(json[i], pointer + "/" + std::to_string(i), key, true, places);
    }
}

std::vector<Place> AllPlaces(const Json& json) {
    std::vector<Place> places;
    Places(json, "", "", false, &places);
    return places;
}

// The field of a required kind that an object without its fields is refused for.
std::string FirstField(const std::string& pointer, const std::string& key, bool element) {
    if (element) return pointer + "/" + (key == "errors" ? "folder" : "name");
    if (key == "root") return pointer + "/given";
    if (key == "choices" || key == "leftOut") return pointer + "/dotFolders";
    return pointer + "/folders"; // the totals
}

} // namespace

// The inputs that were once taken as good, each with the field its message
// names and what it says.
TEST(DocumentReader, RefusesEachImpossibleValueNamingItsField) {
    const Json saved = Json::parse(Saved());
    struct Case {
        const char* pointer; // the value changed
        const char* value;   // to this JSON
        const char* said;
    };
    const Case cases[] = {
        {"/views/type/1/bytes", "-1000",
         "/views/type/1/bytes: must be a whole number from 0 to 18446744073709551615, not -1000"},
        {"/views/folder/0/files", "-3", "/views/folder/0/files: must be a whole number from 0 to 4294967295, not -3"},
        {"/views/folder/0/files", "4294967296",
         "/views/folder/0/files: must be a whole number from 0 to 4294967295, not 4294967296"},
        {"/totals/bytes", "1e30", "/totals/bytes: must be a whole number from 0 to 18446744073709551615, not 1e30"},
        {"/totals/bytes", "18446744073709551616",
         "/totals/bytes: must be a whole number from 0 to 18446744073709551615, not 18446744073709551616"},
        {"/views/root/1/files", "2.7", "/views/root/1/files: must be a whole number from 0 to 4294967295, not 2.7"},
        {"/format", "4294967297", "/format: format 4294967297 is newer than this program reads (3)"},
        {"/format", "1.9", "/format: must be a whole number, not 1.9"},
        {"/format", "0", "/format: 0 is the format of no saved survey"},
        {"/format", "-1", "/format: must be a whole number, not -1"},
        {"/format", "4", "/format: format 4 is newer than this program reads (3)"},
        // Format 2 had neither the age view nor the files.
        {"/format", "2", "/views/age: no such field in a saved survey of format 2"},
        // Format 1 had no size on disk, nor the survey's choices.
        {"/format", "1", "/choices: no such field in a saved survey of format 1"},
        {"/capacity", "-5", "/capacity: must be null or a whole number from 0 to 18446744073709551615, not -5"},
        {"/capacity", "0.5", "/capacity: must be null or a whole number from 0 to 18446744073709551615, not 0.5"},
        {"/free", "-1", "/free: must be null or a whole number from 0 to 18446744073709551615, not -1"},
        {"/totals/seconds", "-2", "/totals/seconds: must be a whole number from 0 to 4294967295, not -2"},
        {"/totals/repeatedLinks", "0.5", "/totals/repeatedLinks: must be a whole number from 0 to 4294967295, not 0.5"},
        {"/started", "\"2026-02-31T00:00:00Z\"",
         "/started: must be a UTC time such as 2026-12-22T09:48:00Z, not the text \"2026-02-31T00:00:00Z\""},
        {"/finished", "\"2026-12-31T23:59:60Z\"",
         "/finished: must be a UTC time such as 2026-12-22T09:48:00Z, not the text \"2026-12-31T23:59:60Z\""},
        {"/started", "\"+026-12-22T09:48:00Z\"",
         "/started: must be a UTC time such as 2026-12-22T09:48:00Z, not the text \"+026-12-22T09:48:00Z\""},
        {"/errors", "{}", "/errors: must be a list, not an object"},
        {"/views/folder/0/nameBytes", "\" 1 2\"",
         "/views/folder/0/nameBytes: must be lower-case hexadecimal, two digits a byte, not the text \" 1 2\""},
        {"/views/folder/0/nameBytes", "\"52c\"",
         "/views/folder/0/nameBytes: must have an even number of hexadecimal digits, two a byte, not 3"},
        {"/views/folder/0/nameBytes", "\"52zz\"",
         "/views/folder/0/nameBytes: must be lower-case hexadecimal, two digits a byte, not the text \"52zz\""},
        {"/views/folder/0/nameBytes", "\"52E9\"",
         "/views/folder/0/nameBytes: must be lower-case hexadecimal, two digits a byte, not the text \"52E9\""},
        {"/views/folder/0/nameBytes", "\"520065\"", "/views/folder/0/nameBytes: holds a NUL byte, which no name can"},
        {"/views/folder/0/nameBytes", "\"52c3a9\"", "/views/folder/0/nameBytes: given for a text that is UTF-8"},
        {"/views/folder/0/nameBytes", "\"53e9\"", "/views/folder/0/nameBytes: not the bytes of /views/folder/0/name"},
        {"/views/folder/0/name", "\"R\\u0000\"",
         "/views/folder/0/name: holds a NUL character, which no text of a survey can"},
        {"/views/type/0/name", "\"Another\"", "/views/type/0/name: differs from the first of its texts"},
        {"/views/type/0/shareOfTotal", "1.5", "/views/type/0/shareOfTotal: must be a number from 0 to 1, not 1.5"},
        {"/views/type/0/shareOfDisk", "-0.1", "/views/type/0/shareOfDisk: must be a number of 0 or more, not -0.1"},
        {"/views/type/0/texts", "[\"a\", \"b\"]", "/views/type/0/texts: must be a list of 7 texts, not 2"},
        {"/totals/texts", "[\"a\", \"b\", \"c\", \"d\", \"e\", \"f\"]",
         "/totals/texts: must be a list of 5 texts, not more"},
        {"/totals/bytesOnDisk", "-1",
         "/totals/bytesOnDisk: must be a whole number from 0 to 18446744073709551615, not -1"},
        {"/choices/dotFolders", "1", "/choices/dotFolders: must be true or false, not 1"},
        {"/leftOut/dotFolders", "4294967296",
         "/leftOut/dotFolders: must be a whole number from 0 to 4294967295, not 4294967296"},
        {"/complete", "\"yes\"", "/complete: must be true or false, not the text \"yes\""},
        {"/cancelled", "true", ""}, // cancelled, with a folder that could not be read: a survey may be both
        {"/views/type/0/files", "1e400", "/views/type/0/files: 1e400 is too large a number"},
        {"/program", "7", "/program: must be a text, not 7"},
        {"/views/age/0/texts", "[\"a\", \"b\", \"c\", \"d\", \"e\", \"f\"]",
         "/views/age/0/texts: must be a list of 7 texts, not 6"},
        {"/views/age/0/name", "\"Another\"", "/views/age/0/name: differs from the first of its texts"},
        {"/views/files/0/texts", "[\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\"]",
         "/views/files/0/texts: must be a list of 6 texts, not more"},
        {"/views/files/0/name", "\"other.txt\"", "/views/files/0/name: differs from its text among the row's texts"},
        {"/views/files/0/texts/1", "\"R\"", "/views/files/0/folder: differs from its text among the row's texts"},
        {"/views/files/0/folderBytes", "\"53e9\"",
         "/views/files/0/folderBytes: not the bytes of /views/files/0/folder"},
        {"/views/files/0/modified", "\"yesterday\"",
         "/views/files/0/modified: must be null or a UTC time such as 2026-12-22T09:48:00Z, not the text "
         "\"yesterday\""},
        {"/views/files/0/modified", "\"1970-01-01T00:00:00Z\"",
         "/views/files/0/modified: must be null for an unknown time, not the first moment of 1970"},
        {"/views/files/0/modified", "null", ""},
        {"/views/files/0/bytesOnDisk", "-1",
         "/views/files/0/bytesOnDisk: must be a whole number from 0 to 18446744073709551615, not -1"},
        {"/views/files/0/type", "[]", "/views/files/0/type: must be a text, not a list"},
        {"/views/files", "{}", "/views/files: must be a list, not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pointer) + " = " + c.value);
        // Put in as text, for values that a JSON library would not hold (1e400, a NUL).
        Json damaged = saved;
        damaged[Json::json_pointer(c.pointer)] = "@value@";
        std::string text = Dumped(damaged);
        text.replace(text.find("\"@value@\""), 9, c.value);
        EXPECT_EQ(Outcome(text), c.said);
    }

    // Fields that no survey can have together, and a key given twice.
    Json complete = saved;
    complete["complete"] = true;
    EXPECT_EQ(Outcome(Dumped(complete)), "/errors: must be empty for a complete survey");
    complete["errors"] = Json::array();
    complete["cancelled"] = true;
    EXPECT_EQ(Outcome(Dumped(complete)), "/cancelled: must be false for a complete survey");
    std::string twice = Saved();
    twice.replace(twice.find("\"files\": "), 0, "\"files\": 1, ");
    EXPECT_EQ(Outcome(twice), "/totals/files: given twice");
    EXPECT_EQ(Outcome("{\"program\": \"Plinkard\", \"format\": 1, \"format\": 1}"), "/format: given twice");

    // Not saved surveys at all.
    EXPECT_EQ(Outcome(""), "the document is empty");
    EXPECT_EQ(Outcome(" \n"), "the document is empty");
    EXPECT_EQ(Outcome("[1, 2]"), "must be an object, not a list");
    EXPECT_EQ(Outcome("\"Plinkard\""), "must be an object, not the text \"Plinkard\"");
    EXPECT_EQ(Outcome("{\"name\": \"package\"}"), "/name: no such field in a saved survey of format 3");
    EXPECT_EQ(Outcome("{}"), "/format: missing");
    const size_t lines = static_cast<size_t>(std::count(Saved().begin(), Saved().end(), '\n'));
    EXPECT_EQ(Outcome(Saved() + "x"),
              "not JSON at byte " + std::to_string(Saved().size() + 1) + " (line " + std::to_string(lines + 1) + ")");
    EXPECT_EQ(Outcome("{\"format\":\n 1,\n \"program\": \"\xff\"}"), "/program: not JSON at byte 29 (line 3)");
}

// Every value of a real document given every other kind of value: refused,
// naming that very field, unless the field may hold it; then the document is
// read exactly as it now is.
TEST(DocumentReader, EveryFieldGivenEveryWrongTypeAndRange) {
    const Json saved = Json::parse(Saved());
    ExpectReadExactly(Saved(), "the document as written");
    size_t refused = 0, taken = 0;
    for (const Place& place : AllPlaces(saved)) {
        const Kind kind = KindOf(place);
        for (const char* candidate : kCandidates) {
            const nlohmann::json value = nlohmann::json::parse(candidate);
            const Verdict verdict = Judge(kind, place.key, value);
            if (verdict == Verdict::Skip) continue;
            Json damaged = saved;
            damaged[Json::json_pointer(place.pointer)] = Json::parse(candidate);
            const std::string text = Dumped(damaged);
            const std::string what = place.pointer + " = " + candidate;
            if (verdict == Verdict::Good) {
                ExpectReadExactly(text, what);
                ++taken;
                continue;
            }
            const std::string said = Outcome(text);
            // An object left empty is refused for its first field.
            const bool emptied = value.is_object() && value.empty() && kind == Kind::Object;
            const std::string field = emptied ? FirstField(place.pointer, place.key, place.element) : place.pointer;
            EXPECT_EQ(said.substr(0, field.size() + 2), field + ": ") << what << " gave " << said;
            ++refused;
        }
    }
    EXPECT_GT(refused, 1000u);
    EXPECT_GT(taken, 100u);
}

TEST(DocumentReader, EveryFieldLeftOutGivenTwiceOrJoinedByAnUnknownOne) {
    const Json saved = Json::parse(Saved());
    for (const Place& place : AllPlaces(saved)) {
        if (place.element) continue;
        SCOPED_TRACE(place.pointer);
        const std::string parent = place.pointer.substr(0, place.pointer.rfind('/'));
        Json without = saved;
        without[Json::json_pointer(parent.empty() ? "" : parent)].erase(place.key);
        const bool optional = place.key.find("Bytes") != std::string::npos || parent == "/views";
        if (optional) ExpectReadExactly(Dumped(without), "without " + place.pointer);
        else EXPECT_EQ(Outcome(Dumped(without)), place.pointer + ": missing");

        // The key again at the end of its object, spelt as it is.
        Json twice = saved;
        const std::string marker = place.key + "\x01";
        twice[Json::json_pointer(parent)][marker] = saved[Json::json_pointer(place.pointer)];
        std::string text = Dumped(twice);
        text.replace(text.find(place.key + "\\u0001"), place.key.size() + 6, place.key);
        EXPECT_EQ(Outcome(text), place.pointer + ": given twice");
    }
    // An unknown field in every object.
    for (const Place& place : AllPlaces(saved)) {
        if (!saved[Json::json_pointer(place.pointer)].is_object()) continue;
        Json joined = saved;
        joined[Json::json_pointer(place.pointer)]["size"] = 1;
        EXPECT_EQ(Outcome(Dumped(joined)), place.pointer + "/size: no such field in a saved survey of format 3");
    }
    Json top = saved;
    top["bytesOnDisk"] = 1;
    EXPECT_EQ(Outcome(Dumped(top)), "/bytesOnDisk: no such field in a saved survey of format 3");
    // A comparison is no saved survey, and says so.
    Json comparison = Json::object();
    comparison["program"] = "Plinkard";
    comparison["format"] = 1;
    comparison["comparison"] = Json::object();
    EXPECT_EQ(Outcome(comparison.dump()), "a comparison of two surveys, not one survey");
}

// Cut at every byte before its end, the document is refused as cut short.
TEST(DocumentReader, CutAtEveryByteIsRefusedAsCutShort) {
    const std::string& text = Saved();
    const size_t end = text.rfind('}');
    for (size_t cut = 0; cut < end + 1; ++cut) {
        const std::string said = Outcome(text.substr(0, cut));
        const bool blank = text.find_first_not_of(" \n", 0) >= cut;
        const std::string expected = blank ? "the document is empty" : "the document ends here: it was cut short";
        ASSERT_EQ(said.substr(said.size() >= expected.size() ? said.size() - expected.size() : 0), expected)
            << "cut at " << cut << ": " << said;
    }
    ExpectReadExactly(text.substr(0, end + 1), "without the last line break");
}

// Deep nesting anywhere is refused where it begins, at once.
TEST(DocumentReader, DeepNestingIsRefusedWhereItBegins) {
    const std::string deep(1000000, '[');
    EXPECT_EQ(Outcome(deep), "must be an object, not a list");
    std::string inRow = Saved();
    inRow.replace(inRow.find("\"files\": ") + 9, 0, deep);
    EXPECT_EQ(Outcome(inRow).substr(Outcome(inRow).find(": ")),
              ": must be a whole number from 0 to 4294967295, not a list");
    std::string inView = Saved();
    inView.replace(inView.find("\"type\": [") + 9, 0, deep);
    EXPECT_EQ(Outcome(inView), "/views/type/0: must be an object, not a list");
    std::string unknown = Saved();
    unknown.replace(unknown.find("\"totals\": ") + 10, 0, "{\"x\": " + std::string(1000000, '{'));
    EXPECT_EQ(Outcome(unknown), "/totals/x: no such field in a saved survey of format 3");
}

// Random damage: whatever the bytes, the reader returns, and a document it
// takes is read exactly as a JSON parser reads it.
TEST(DocumentReader, RandomDamageIsReadExactlyOrRefused) {
    std::mt19937 random(20261222);
    const std::string& saved = Saved();
    const char bytes[] = "{}[],:\"\\ 0123456789.-+eE\x01\xff\xc3truefalsenull";
    size_t taken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = saved;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            const size_t at = random() % text.size();
            const char byte = bytes[random() % (sizeof bytes - 1)];
            switch (random() % 3) {
            case 0: text[at] = byte; break;
            case 1: text.insert(at, 1, byte); break;
            default: text.erase(at, 1); break;
            }
        }
        SurveyDocument read;
        if (Outcome(text, &read).empty()) {
            ++taken;
            EXPECT_EQ(nlohmann::json::parse(JsonText(read)), nlohmann::json::parse(text)) << text;
        }
    }
    EXPECT_GT(taken, 0u) << "some damage leaves a document, such as a digit for a digit";
}

// A file is read in pieces, and reads as its text does, wherever a piece
// ends; a problem past the first piece is placed by byte and line.
TEST(SavedSurveyFile, ReadsInPiecesAsItsTextReads) {
    fake::FakePlatform fs;
    fs.Type("txt", "Text Document").Folder("R");
    for (int i = 0; i < 1500; ++i)
        fs.Folder("R/folder " + std::to_string(i)).File("R/folder " + std::to_string(i) + "/a.txt", 10u + i);
    Survey survey(nullptr, nullptr, fs);
    survey.SetRoot("R");
    survey.Prepare();
    survey.Run();
    std::vector<ResultView> views;
    for (int mode : {VIEW_BYTYPE, VIEW_BYFOLDER, VIEW_BYROOTFOLDER})
        views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    const std::string text = JsonText(DocumentOf(survey, std::move(views)));
    ASSERT_GT(text.size(), 10u * 65536) << "many pieces";
    temp::Tree tree;
    auto load = [&](const std::string& bytes, SurveyDocument* read) {
        const std::string path = tree.Path("saved.json");
        std::ofstream(path, std::ios::binary) << bytes;
        std::string refusal;
        return LoadSavedSurvey(path, read, &refusal) ? std::string() : refusal;
    };
    SurveyDocument fromFile, fromText;
    ASSERT_EQ(load(text, &fromFile), "");
    ASSERT_EQ(Outcome(text, &fromText), "");
    EXPECT_EQ(JsonText(fromFile), JsonText(fromText));
    EXPECT_EQ(JsonText(fromFile), text);

    const std::string prefix = tree.Path("saved.json") + ": not a saved survey this program reads: ";
    // A value made wrong far into the file.
    std::string wrong = text;
    wrong.replace(wrong.find("\"files\": ", text.size() / 2) + 9, 0, "-");
    EXPECT_EQ(load(wrong, nullptr), prefix + Outcome(wrong));
    EXPECT_NE(Outcome(wrong).find("/files: must be a whole number from 0 to 4294967295, not -"), std::string::npos);
    // A byte that is no JSON, after a line break, at every offset of a piece's end.
    for (size_t at : {size_t{65536 * 3 - 1}, size_t{65536 * 3}, size_t{65536 * 3 + 1}, text.size() - 3}) {
        const size_t gap = text.find('\n', at);
        std::string broken = text;
        broken.insert(gap + 1, "#");
        const size_t line = static_cast<size_t>(std::count(broken.begin(), broken.begin() + gap + 1, '\n')) + 1;
        const std::string said = load(broken, nullptr);
        EXPECT_EQ(said.substr(said.find(": not JSON")),
                  ": not JSON at byte " + std::to_string(gap + 2) + " (line " + std::to_string(line) + ")")
            << said;
        EXPECT_EQ(said, prefix + Outcome(broken));
    }
}

// What is no regular file is refused before it is read, however it behaves.
TEST(SavedSurveyFile, OnlyARegularFileIsRead) {
    temp::Tree tree;
    const std::string socketPath = tree.Path("socket.json");
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const std::string& path : {socketPath, std::string("/dev/null"), std::string("/dev/tty")}) {
        SurveyDocument read;
        std::string refusal;
        EXPECT_FALSE(LoadSavedSurvey(path, &read, &refusal));
        EXPECT_EQ(refusal, path + ": not a file but a device, pipe or socket, so no saved survey");
    }
    close(listening);
    SavedFileReader folder(tree.root);
    EXPECT_EQ(folder.problem(), SavedFileReader::Problem::Folder);
    char buffer[8];
    EXPECT_EQ(folder.Read(buffer, sizeof buffer), 0u);
    SavedFileReader missing(tree.Path("none"));
    EXPECT_EQ(missing.problem(), SavedFileReader::Problem::CannotOpen);
    EXPECT_EQ(missing.reason(), strerror(ENOENT));
}

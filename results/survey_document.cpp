/*
 * Copies the results of a survey into a SurveyDocument and writes such a document as JSON text.
 * DocumentOf fills it from the survey and the views handed in; DocumentOfPart starts from that and
 * puts a drill-down's totals in place of the survey's. The total texts are derived from the
 * numbers, so SetTotalTexts has to run again after any change to the totals. Times are seconds
 * since 1970 in UTC, written by IsoUtc in the form that ParseIsoUtc reads.
 */
#include "results/survey_document.h"

#include <cstdio>
#include <stdexcept>

#include "engine/civil_time.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "results/age_view.h"
#include "results/drill_down.h"
#include "results/export_text.h"
#include "results/document_json.h"
#include "results/format.h"
#include "results/view_mode.h"

namespace {

// `month` must be 1 to 12, as it indexes the table; ParseIsoUtc tests the month before it calls
// this. 2000 and 2024 are leap years, 1900 is not.
unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Holds the plain numbers for programs and, under "texts", the cells as they are displayed.
Json RowJson(const ResultRow& row) {
    Json json = Json::object();
    PutText(json, "name", row.texts[0]);
    json["files"] = row.files;
    json["bytes"] = row.bytes;
    json["bytesOnDisk"] = row.bytesOnDisk;
    json["average"] = row.average;
    json["shareOfTotal"] = row.shareOfTotal;
    json["shareOfDisk"] = row.shareOfDisk;
    json["texts"] = TextsJson(row.texts);
    return json;
}

Json FileJson(const FileRow& row) {
    Json json = Json::object();
    PutText(json, "name", row.name);
    PutText(json, "folder", row.folder);
    // Unlike the name and the folder, the type gets no "Bytes" key, so bytes that are not UTF-8
    // are not kept for it.
    json["type"] = ValidUtf8(row.type);
    json["bytes"] = row.size;
    json["bytesOnDisk"] = row.bytesOnDisk;
    // A time of 0 stands for none and becomes null, not a date in 1970.
    json["modified"] = row.modified != 0 ? Json(IsoUtc(row.modified)) : Json(nullptr);
    json["texts"] = TextsJson(row.texts);
    return json;
}

} // namespace

// Outside its texts a JSON document holds ASCII only, so each such byte is
// one of a text.
std::string EscapeControls(std::string json) {
    // The length in bytes of the control character at `i`, or 0 when there is none: 1 for DEL, 2
    // for U+0080 to U+009F. Bytes below 0x20 are passed over, as the line breaks between the
    // JSON's lines are among them and must stay.
    auto control = [&json](size_t i) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        if (c == 0x7F) return 1;
        // The mask keeps the top three bits, so 0x80 to 0x9F match and 0xA0 does not: a no-break
        // space (C2 A0) is left alone.
        const bool c1 = c == 0xC2 && i + 1 < json.size() && (static_cast<unsigned char>(json[i + 1]) & 0xE0) == 0x80;
        return c1 ? 2 : 0;
    };
    size_t i = 0;
    while (i < json.size() && control(i) == 0) ++i;
    // With nothing to escape, the text goes back without being rebuilt.
    if (i == json.size()) return json;
    std::string escaped = json.substr(0, i);
    while (i < json.size()) {
        const int length = control(i);
        if (length == 0) {
            escaped += json[i++];
            continue;
        }
        char text[8];
        std::snprintf(text, sizeof text, "\\u%04x", length == 1 ? 0x7F : static_cast<unsigned char>(json[i + 1]));
        escaped += text;
        i += static_cast<size_t>(length);
    }
    return escaped;
}

// `key` with the text, and `key` + "Bytes" with its exact bytes when it is not UTF-8.
void PutText(Json& object, const std::string& key, const std::string& text) {
    object[key] = ValidUtf8(text);
    // The extra key appears only when needed, so its presence tells a reader that the text under
    // `key` is not exact.
    if (!IsUtf8(text)) object[key + "Bytes"] = HexBytes(text);
}

// Null keeps an unknown value apart from a real 0.
Json OptionalNumber(bool known, uint64_t value) { return known ? Json(value) : Json(nullptr); }

Json RootJson(const std::string& given, const std::string& normalised) {
    Json root = Json::object();
    PutText(root, "given", given);
    PutText(root, "normalised", normalised);
    return root;
}

std::string IsoUtc(int64_t seconds) {
    // Rounds down before 1970 too, where plain division would round toward zero: -1 gives day -1
    // and second 86,399 of it, 1969-12-31T23:59:59Z, instead of a negative time of day.
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilDateFromDays(days, &year, &month, &day);
    char text[40];
    // A year above 9999 takes more than four digits, and ParseIsoUtc turns such a text down by its
    // length.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year), month, day,
                  static_cast<unsigned>(inDay / 3600), static_cast<unsigned>(inDay / 60 % 60),
                  static_cast<unsigned>(inDay % 60));
    return text;
}

bool ParseIsoUtc(const std::string& text, int64_t* seconds) {
    // Exactly "2026-12-22T09:48:00Z": digits where the form has 'd', the rest as it is.
    static const char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
    // sizeof counts the closing zero, hence the 1. The equal length is also what lets the loop
    // index both texts with one `i`.
    if (text.size() != sizeof kForm - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return false;
    }
    // Relies on the loop above having found digits at these places; it checks nothing itself.
    auto number = [&text](size_t at, size_t length) {
        unsigned value = 0;
        for (size_t i = at; i < at + length; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
        return value;
    };
    const unsigned year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const unsigned hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // Seconds since 1970 know no leap second, so no survey is dated in one.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return false;
    *seconds = DaysFromCivilDate(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

ResultView AgeViewOf(const Survey& survey, SizeUnits units) {
    // The drill-down has to stay alive while ViewOf reads its tallies; it is released once the
    // view is made.
    const std::unique_ptr<DrillDown> ages = AgesOf(survey);
    return ViewOf(VIEW_BYAGE, ages->Tallies(), units);
}

// `survey` must have its root path set, as it is read without a test. The views are the caller's
// choice and are moved in as they come.
SurveyDocument DocumentOf(const Survey& survey, std::vector<ResultView> views, SizeUnits units) {
    SurveyDocument document;
    document.program = PROGRAM_NAME;
    document.version = PROGRAM_VERSION;
    document.started = survey.startedAt;
    document.finished = survey.finishedAt;
    document.givenRoot = survey.givenRoot;
    document.root = survey.rootPath->Text();
    // Both flags come from one outcome and are never true together; any outcome besides these two
    // leaves both false.
    document.complete = survey.outcome == SurveyOutcome::Complete;
    document.cancelled = survey.outcome == SurveyOutcome::Cancelled;
    for (const Survey::UnlistedFolder& folder : survey.unlisted)
        document.errors.push_back(SurveyDocument::Unlisted{folder.folder, ListingProblemText(folder.problem)});
    document.capacityKnown = survey.capacityKnown;
    // An unknown capacity is stored as 0, so capacityKnown has to be asked before the number is
    // used. The JSON writes null for it.
    document.capacity = survey.capacityKnown ? survey.diskCapacity : 0;
    document.freeKnown = survey.freeSpaceKnown;
    document.free = survey.freeSpace;
    document.folders = survey.foldersSearched;
    document.files = survey.fileCount;
    document.bytes = survey.totalBytes;
    document.bytesOnDisk = survey.totalBytesOnDisk;
    document.seconds = survey.elapsedSeconds;
    document.milliseconds = survey.elapsedMilliseconds;
    document.choices = survey.choices;
    document.notes = NotesOf(survey);
    // Has to come after the totals above, because it makes the texts from the document's numbers
    // and not from the survey.
    SetTotalTexts(document, units);
    document.views = std::move(views);
    return document;
}

void SetTotalTexts(SurveyDocument& document, SizeUnits units) {
    // The status bar's texts, by the same rules.
    const TotalsTexts totals = FormatTotals(document.folders, document.files, document.bytes, document.bytesOnDisk,
                                            document.milliseconds, units);
    for (int t = 0; t < kTotalsTexts; ++t) document.totalTexts[t] = totals.texts[t];
}

std::string JsonText(const SurveyDocument& document) {
    Json json = Json::object();
    json["program"] = document.program;
    json["version"] = document.version;
    json["format"] = document.format;
    json["started"] = IsoUtc(document.started);
    json["finished"] = IsoUtc(document.finished);
    json["root"] = RootJson(document.givenRoot, document.root);
    json["complete"] = document.complete;
    json["cancelled"] = document.cancelled;
    // Written even when empty, so a reader finds the list in every document.
    Json errors = Json::array();
    for (const SurveyDocument::Unlisted& unlisted : document.errors) {
        Json error = Json::object();
        PutText(error, "folder", unlisted.folder);
        error["reason"] = unlisted.reason;
        errors.push_back(std::move(error));
    }
    json["errors"] = std::move(errors);
    json["capacity"] = OptionalNumber(document.capacityKnown, document.capacity);
    json["free"] = OptionalNumber(document.freeKnown, document.free);
    const SurveyNotes& notes = document.notes;
    json["choices"] = Json{{"dotFolders", document.choices.dotFolders},
                           {"oneFileSystem", document.choices.oneFileSystem}};
    // These are the notes of what was left out; "otherFileSystems" under "totals" comes from a
    // different field of the notes.
    json["leftOut"] = Json{{"dotFolders", notes.dotFoldersLeftOut},
                           {"otherFileSystems", notes.otherFileSystemsLeftOut}};
    Json totals = Json::object();
    totals["folders"] = document.folders;
    totals["files"] = document.files;
    totals["bytes"] = document.bytes;
    totals["bytesOnDisk"] = document.bytesOnDisk;
    totals["seconds"] = document.seconds;
    totals["repeatedLinks"] = notes.repeatedLinks;
    totals["repeatedFolders"] = notes.repeatedFolders;
    totals["otherFileSystems"] = notes.otherFileSystems;
    totals["onlineOnly"] = notes.onlineOnlyFiles;
    totals["sizesTooLarge"] = notes.sizesTooLarge;
    totals["texts"] = TextsJson(document.totalTexts);
    json["totals"] = std::move(totals);
    // Keyed by the view's name, so a second view of the same mode would replace the first.
    Json views = Json::object();
    for (const ResultView& view : document.views) {
        Json rows = Json::array();
        for (const ResultRow& row : view.rows) rows.push_back(RowJson(row));
        views[ViewName(view.mode)] = std::move(rows);
    }
    // The files join the other views under their own name. Without hasFiles the key is absent,
    // which differs from an empty list of files.
    if (document.hasFiles) {
        Json rows = Json::array();
        for (const FileRow& row : document.largestFiles.rows) rows.push_back(FileJson(row));
        views[ViewName(VIEW_FILES)] = std::move(rows);
    }
    json["views"] = std::move(views);
    // Escaping has to follow the dump: a backslash put into a text beforehand would itself be
    // escaped by it.
    return EscapeControls(json.dump(2) + "\n");
}

SurveyDocument DocumentOfPart(const Survey& survey, const DrillDown& drill, SizeUnits units) {
    std::vector<ResultView> views;
    views.push_back(ViewOf(drill.mode, drill.Tallies(), units));
    // Gives the document the whole survey's values first. The four totals below are then replaced
    // by the part's, while the dates, the duration, the errors, the notes and the disk's capacity
    // remain those of the survey. `drill.whole` must not be null.
    SurveyDocument document = DocumentOf(survey, std::move(views), units);
    document.folders = drill.folderCount;
    document.files = drill.whole->fileCount;
    document.bytes = drill.whole->totalBytes;
    document.bytesOnDisk = drill.whole->bytesOnDisk;
    // DocumentOf made the texts from the survey's totals, so without this second call they would
    // contradict the numbers just set.
    SetTotalTexts(document, units);
    return document;
}

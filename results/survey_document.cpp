#include "results/survey_document.h"

#include <algorithm>
#include <cstdio>

#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "results/export_text.h"
#include "results/document_json.h"
#include "results/format.h"
#include "results/view_mode.h"

// Read without a fixed order of keys, which is faster.
using ReadJson = nlohmann::json;

namespace {

// Days from 1970-01-01 to the civil date, and back (the proleptic Gregorian
// calendar, which UTC uses).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2);
}

bool FromHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(hex.substr(i, 2).c_str(), "%2x", &value) != 1) return false;
        bytes->push_back(static_cast<char>(value));
    }
    return true;
}

// The exact text of `key` in `object`: its bytes where they were given.
std::string GetText(const ReadJson& object, const std::string& key) {
    const auto bytes = object.find(key + "Bytes");
    std::string exact;
    if (bytes != object.end() && bytes->is_string() && FromHex(bytes->get<std::string>(), &exact)) return exact;
    return object.at(key).get<std::string>();
}

Json RowJson(const ResultRow& row) {
    Json json = Json::object();
    PutText(json, "name", row.texts[0]);
    json["files"] = row.files;
    json["bytes"] = row.bytes;
    json["average"] = row.average;
    json["shareOfTotal"] = row.shareOfTotal;
    json["shareOfDisk"] = row.shareOfDisk;
    json["texts"] = TextsJson(row.texts);
    return json;
}

ResultRow RowFromJson(const ReadJson& json) {
    ResultRow row;
    const ReadJson& texts = json.at("texts");
    for (int c = 1; c < COLUMN_COUNT; ++c) row.texts[c] = texts.at(static_cast<size_t>(c)).get<std::string>();
    row.texts[0] = GetText(json, "name");
    row.files = json.at("files").get<uint32_t>();
    row.bytes = json.at("bytes").get<uint64_t>();
    row.average = json.at("average").get<uint64_t>();
    row.shareOfTotal = json.at("shareOfTotal").get<double>();
    row.shareOfDisk = json.at("shareOfDisk").get<double>();
    return row;
}

} // namespace

// `key` with the text, and `key` + "Bytes" with its exact bytes when it is not UTF-8.
void PutText(Json& object, const std::string& key, const std::string& text) {
    object[key] = ValidUtf8(text);
    if (!IsUtf8(text)) object[key + "Bytes"] = HexBytes(text);
}

Json OptionalNumber(bool known, uint64_t value) { return known ? Json(value) : Json(nullptr); }

Json RootJson(const std::string& given, const std::string& normalised) {
    Json root = Json::object();
    PutText(root, "given", given);
    PutText(root, "normalised", normalised);
    return root;
}

std::string IsoUtc(int64_t seconds) {
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, &year, &month, &day);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year), month, day,
                  static_cast<unsigned>(inDay / 3600), static_cast<unsigned>(inDay / 60 % 60),
                  static_cast<unsigned>(inDay % 60));
    return text;
}

bool ParseIsoUtc(const std::string& text, int64_t* seconds) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zone = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%c%n", &year, &month, &day, &hour, &minute, &second, &zone,
                    &used) != 7 ||
        zone != 'Z' || static_cast<size_t>(used) != text.size() || text.size() != 20 || month < 1 || month > 12 ||
        day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    *seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

SurveyDocument DocumentOf(const Survey& survey, std::vector<ResultView> views, SizeUnits units) {
    SurveyDocument document;
    document.program = PROGRAM_NAME;
    document.version = PROGRAM_VERSION;
    document.started = survey.startedAt;
    document.finished = survey.finishedAt;
    document.givenRoot = survey.givenRoot;
    document.root = survey.rootPath->Text();
    document.complete = survey.outcome == SurveyOutcome::Complete;
    document.cancelled = survey.outcome == SurveyOutcome::Cancelled;
    for (const Survey::UnlistedFolder& folder : survey.unlisted)
        document.errors.push_back(SurveyDocument::Unlisted{folder.folder, ListingProblemText(folder.problem)});
    document.capacityKnown = survey.capacityKnown;
    document.capacity = survey.capacityKnown ? survey.diskCapacity : 0;
    document.freeKnown = survey.freeSpaceKnown;
    document.free = survey.freeSpace;
    document.folders = survey.foldersSearched;
    document.files = survey.fileCount;
    document.bytes = survey.totalBytes;
    document.seconds = survey.elapsedSeconds;
    document.milliseconds = survey.elapsedMilliseconds;
    document.repeatedLinks = survey.repeatedLinks;
    SetTotalTexts(document, units);
    document.views = std::move(views);
    return document;
}

void SetTotalTexts(SurveyDocument& document, SizeUnits units) {
    // The status bar's texts, by the same rules.
    const TotalsTexts totals = FormatTotals(document.folders, document.files, document.bytes, document.milliseconds,
                                            units);
    for (int t = 0; t < 4; ++t) document.totalTexts[t] = totals.texts[t];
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
    Json totals = Json::object();
    totals["folders"] = document.folders;
    totals["files"] = document.files;
    totals["bytes"] = document.bytes;
    totals["seconds"] = document.seconds;
    totals["repeatedLinks"] = document.repeatedLinks;
    totals["texts"] = TextsJson(document.totalTexts);
    json["totals"] = std::move(totals);
    Json views = Json::object();
    for (const ResultView& view : document.views) {
        Json rows = Json::array();
        for (const ResultRow& row : view.rows) rows.push_back(RowJson(row));
        views[ViewName(view.mode)] = std::move(rows);
    }
    json["views"] = std::move(views);
    return json.dump(2) + "\n";
}

bool ReadJsonDocument(const std::string& text, SurveyDocument* document, std::string* error) {
    try {
        const ReadJson json = ReadJson::parse(text);
        if (json.is_object() && json.contains("comparison")) {
            *error = "a comparison of two surveys, not a saved survey";
            return false;
        }
        SurveyDocument read;
        read.format = json.at("format").get<int>();
        if (read.format < 1 || read.format > SurveyDocument::kFormat) {
            *error = "format " + std::to_string(read.format) + " is newer than this program reads (" +
                     std::to_string(SurveyDocument::kFormat) + ")";
            return false;
        }
        read.program = json.at("program").get<std::string>();
        read.version = json.at("version").get<std::string>();
        if (!ParseIsoUtc(json.at("started").get<std::string>(), &read.started) ||
            !ParseIsoUtc(json.at("finished").get<std::string>(), &read.finished)) {
            *error = "a time is not of the form 2026-12-22T09:48:00Z";
            return false;
        }
        const ReadJson& root = json.at("root");
        read.givenRoot = GetText(root, "given");
        read.root = GetText(root, "normalised");
        read.complete = json.at("complete").get<bool>();
        read.cancelled = json.at("cancelled").get<bool>();
        for (const ReadJson& unlisted : json.at("errors"))
            read.errors.push_back(
                SurveyDocument::Unlisted{GetText(unlisted, "folder"), unlisted.at("reason").get<std::string>()});
        const ReadJson& capacity = json.at("capacity");
        read.capacityKnown = !capacity.is_null();
        read.capacity = read.capacityKnown ? capacity.get<uint64_t>() : 0;
        const ReadJson& free = json.at("free");
        read.freeKnown = !free.is_null();
        read.free = read.freeKnown ? free.get<uint64_t>() : 0;
        const ReadJson& totals = json.at("totals");
        read.folders = totals.at("folders").get<uint32_t>();
        read.files = totals.at("files").get<uint32_t>();
        read.bytes = totals.at("bytes").get<uint64_t>();
        read.seconds = totals.at("seconds").get<uint32_t>();
        read.milliseconds = uint64_t{read.seconds} * 1000;
        read.repeatedLinks = totals.at("repeatedLinks").get<uint32_t>();
        for (int t = 0; t < 4; ++t)
            read.totalTexts[t] = totals.at("texts").at(static_cast<size_t>(t)).get<std::string>();
        for (const auto& [name, rows] : json.at("views").items()) {
            ResultView view;
            for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode)
                if (name == ViewName(mode)) view.mode = mode;
            if (name != ViewName(view.mode)) {
                *error = "unknown view \"" + name + "\"";
                return false;
            }
            SetViewHeaders(view);
            for (const ReadJson& row : rows) view.rows.push_back(RowFromJson(row));
            read.views.push_back(std::move(view));
        }
        // In the order they are written, whatever order the reader keeps keys in.
        std::sort(read.views.begin(), read.views.end(),
                  [](const ResultView& a, const ResultView& b) { return a.mode < b.mode; });
        *document = std::move(read);
        return true;
    } catch (const ReadJson::exception& problem) {
        *error = problem.what();
        return false;
    }
}

/*
 * Writes a comparison of two surveys as one JSON text. The head, with both sides and the changes
 * between them, is built as a tree and dumped; the views are then appended to that text by hand,
 * row by row. The control characters are escaped last, over the whole text.
 */
#include "results/comparison_json.h"

#include "engine/shared_texts.h"
#include "results/document_json.h"
#include "results/survey_comparison.h"
#include "results/survey_document.h"

namespace {

Json SideJson(const SurveyDocument& side) {
    Json json = Json::object();
    json["started"] = IsoUtc(side.started);
    json["finished"] = IsoUtc(side.finished);
    json["root"] = RootJson(side.givenRoot, side.root);
    json["complete"] = side.complete;
    json["cancelled"] = side.cancelled;
    json["free"] = OptionalNumber(side.freeKnown, side.free);
    json["totals"] = Json{{"folders", side.folders}, {"files", side.files}, {"bytes", side.bytes}};
    return json;
}

// The name must not be null. When Percent gives no value, "percent" is null rather than a
// misleading 0.
Json ComparedRowJson(const ComparedRow& row) {
    Json json = Json::object();
    PutText(json, "name", *row.name);
    json["state"] = ChangeStateText(row.State());
    json["filesThen"] = row.filesThen;
    json["filesNow"] = row.filesNow;
    json["bytesThen"] = row.bytesThen;
    json["bytesNow"] = row.bytesNow;
    json["change"] = row.Change();
    double percent = 0.0;
    json["percent"] = row.Percent(&percent) ? Json(percent) : Json(nullptr);
    json["texts"] = TextsJson(ComparedTexts(row));
    return json;
}

} // namespace

std::string ComparisonJsonText(const SurveyComparison& comparison) {
    Json json = Json::object();
    json["program"] = PROGRAM_NAME;
    json["version"] = PROGRAM_VERSION;
    json["format"] = SurveyComparison::kFormat;
    Json sides = Json::object();
    const SurveyDocument& then = *comparison.then;
    const SurveyDocument& now = *comparison.now;
    sides["then"] = SideJson(then);
    sides["now"] = SideJson(now);
    sides["seconds"] = now.started - then.started;
    Json change = Json::object();
    // Widened to signed before subtracting: 3 files then and 1 now give -2, not a wrapped count.
    change["files"] = static_cast<int64_t>(now.files) - static_cast<int64_t>(then.files);
    // The unsigned difference wraps and the cast brings the sign back: 500 bytes then and 300 now
    // give -200.
    change["bytes"] = static_cast<int64_t>(now.bytes - then.bytes);
    change["free"] = then.freeKnown && now.freeKnown ? Json(static_cast<int64_t>(now.free - then.free)) : Json(nullptr);
    sides["change"] = std::move(change);
    // The library's dump throws on text that is not UTF-8, hence ValidUtf8.
    sides["text"] = ValidUtf8(ComparisonTotalsLine(comparison));
    json["comparison"] = std::move(sides);
    // Must stay the last key, since the text is cut at its empty braces below.
    json["views"] = Json::object();
    // The rows are many: each is made and written on a line of its own, so
    // that no tree of them all is ever built.
    std::string text = json.dump(2);
    text.erase(text.rfind("{}")); // the empty views, and what closes them
    text += "{";
    for (size_t v = 0; v < comparison.views.size(); ++v) {
        const ComparedView& view = comparison.views[v];
        text += std::string(v > 0 ? "," : "") + "\n    \"" + ViewName(view.mode) + "\": [";
        for (size_t r = 0; r < view.rows.size(); ++r) {
            text += r > 0 ? ",\n      " : "\n      ";
            text += ComparedRowJson(view.rows[r]).dump();
        }
        // A view without rows closes at once, as "[]".
        text += view.rows.empty() ? "]" : "\n    ]";
    }
    text += comparison.views.empty() ? "}\n}\n" : "\n  }\n}\n";
    return EscapeControls(std::move(text));
}

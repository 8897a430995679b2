#pragma once
// The pieces of JSON that a saved survey (survey_document.cpp) and a
// comparison of two (comparison_json.cpp) both write, defined once with the
// saved document. Always valid UTF-8.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "results/export_text.h"

// Written in a fixed order of keys.
using Json = nlohmann::ordered_json;

// `key` with the text, and `key` + "Bytes" with its exact bytes when it is not UTF-8.
void PutText(Json& object, const std::string& key, const std::string& text);

// `json` with DEL and the C1 controls written as \u escapes, as the library
// already writes the C0 ones, so that a document shown on a terminal cannot
// drive it.
std::string EscapeControls(std::string json);

// The number, or null when it is not known.
Json OptionalNumber(bool known, uint64_t value);

// {"given": ..., "normalised": ...}, each by PutText.
Json RootJson(const std::string& given, const std::string& normalised);

// The texts as they are shown, each made valid UTF-8.
template <typename Texts>
Json TextsJson(const Texts& texts) {
    Json json = Json::array();
    for (const std::string& text : texts) json.push_back(ValidUtf8(text));
    return json;
}

#pragma once
#include <string>

#include "results/survey_document.h"

// The strict reader of saved surveys (README: "The saved document"). Every
// value is read exactly as it is meant or the document is refused: counts
// and sizes are integers within their types and not negative, shares are
// numbers within their range, times are real UTC times, `format` is one this
// program knows, every field is known and given once, and the exact bytes of
// a name ("nameBytes" and the like) are even-length hexadecimal whose bytes
// are that name. The document is read as a stream of JSON events, so that no
// tree of it is ever built: reading takes about the memory of what it holds.

// Why a document was refused: the field, as a JSON pointer ("" for the
// document as a whole), and what is wrong with it, in the program's words.
struct DocumentProblem {
    std::string field;
    std::string what;
};

// Reads the saved survey in `text` into `document`; false with the problem,
// and `document` untouched, when it is no saved survey this program reads.
bool ReadSavedSurvey(const std::string& text, SurveyDocument* document, DocumentProblem* problem);

// Reads the saved survey in the file at `path` (a regular file, at most
// kLargestSavedFile bytes, engine/saved_files.h), in pieces. False, with
// `document` untouched, and with one sentence in `refusal` that names the
// file and, where one is at fault, the field, and says what is wrong: the
// message of both the report and the window.
bool LoadSavedSurvey(const std::string& path, SurveyDocument* document, std::string* refusal);

// "FIELD: WHAT", or WHAT alone for the whole document.
std::string ProblemText(const DocumentProblem& problem);

// ReadSavedSurvey with the problem as "FIELD: what is wrong" in `error`.
bool ReadJsonDocument(const std::string& text, SurveyDocument* document, std::string* error);

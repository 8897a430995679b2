#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "results/format.h"
#include "results/result_rows.h"
#include "results/survey_notes.h"

struct DrillDown;

// Everything one survey found, as a saved document holds it: the window's
// Save As with JSON and the report's json write it, and a later run can read
// it back into the same rows. Its JSON form is versioned by `format`.
struct SurveyDocument {
    // 2: sizes on disk, the survey's choices and what they left out; a
    // document of format 1 reads with none on disk.
    static constexpr int kFormat = 2;

    struct Unlisted {
        std::string folder;
        std::string reason; // the engine's words: "access denied", ...
    };

    std::string program;
    std::string version;
    int format = kFormat;
    int64_t started = 0; // seconds since 1970, UTC
    int64_t finished = 0;
    std::string givenRoot; // as typed or chosen
    std::string root;      // as the survey spelt it
    bool complete = false;
    bool cancelled = false;
    std::vector<Unlisted> errors;
    bool capacityKnown = false;
    uint64_t capacity = 0;
    bool freeKnown = false;
    uint64_t free = 0;
    uint32_t folders = 0;
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
    uint32_t seconds = 0;
    // Not saved (the document keeps whole seconds): the tenths of the time
    // text, read back as the seconds' thousands.
    uint64_t milliseconds = 0;
    SurveyChoices choices;                // what the survey was made with
    SurveyNotes notes;                    // what it counted once and left out
    std::string totalTexts[kTotalsTexts]; // the status bar's five texts
    std::vector<ResultView> views;        // in the order written: type, folder, root, or the one asked for
};

// The document of `survey`'s last run with these views.
SurveyDocument DocumentOf(const Survey& survey, std::vector<ResultView> views, SizeUnits units = SizeUnits::Automatic);

// The document of a part as the report prints it: the survey's, with the
// part's rows as its one view and the part's totals (the folders it covers,
// its files and bytes, the survey's time).
SurveyDocument DocumentOfPart(const Survey& survey, const DrillDown& drill, SizeUnits units = SizeUnits::Automatic);

// Sets the texts of the totals from the document's folders, files, bytes,
// bytes on disk and milliseconds, as the status bar shows them.
void SetTotalTexts(SurveyDocument& document, SizeUnits units = SizeUnits::Automatic);

// The document as JSON, always valid UTF-8: a text that is not UTF-8 holds
// U+FFFD for each byte of no sequence, and its exact bytes follow in hex
// beside it ("givenBytes", "normalisedBytes", "folderBytes", "nameBytes").
std::string JsonText(const SurveyDocument& document);

// "2026-12-22T09:48:00Z" for seconds since 1970, and back (false when the
// text is not of exactly that form, or no real time: 2026-02-31, 23:59:60).
std::string IsoUtc(int64_t seconds);
bool ParseIsoUtc(const std::string& text, int64_t* seconds);

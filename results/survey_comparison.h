#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/survey_document.h"

// What changed between a saved survey ("then") and a later one ("now"):
// rows joined by key, view by view. A folder's key is its path below the
// root, so a copy of a tree at another place compares; a type's key is its
// name, letter case aside, as the type view tells types apart; a root
// folder's is its name below the root. The window and the report both build
// on this; nothing here touches the file system.

enum class ChangeState { New, Gone, Grown, Shrunk, Same };

// "new", "gone", "grown", "shrunk", "same".
const char* ChangeStateText(ChangeState state);

// The key of a row named `name` in view `mode` of a survey of `root`: the
// folder's path below the root, without a leading separator ("" for the
// root itself), or the type's name. A name that does not begin with the root
// is its own key.
std::string_view ComparisonKey(int mode, std::string_view name, std::string_view root);

// Whether two surveys are of the same folder: the same path, letter case
// aside (so that "c:\users" is the "C:\Users" that was saved).
bool SameRoot(const std::string& then, const std::string& now);

// How the rows of two sides pair up: for each row now, the index of its row
// then or -1 (new); and the rows then that have none now (gone), in their
// order. A key met twice on one side pairs once; the second counts as new,
// or gone.
struct RowMatch {
    std::vector<int32_t> thenOfNow;
    std::vector<uint32_t> gone;
};
RowMatch MatchRows(int mode, const std::vector<std::string_view>& thenKeys,
                   const std::vector<std::string_view>& nowKeys);

// One row of a comparison: the numbers of both sides, 0 on the side where
// the row is missing.
struct ComparedRow {
    const std::string* name = nullptr; // as now; as then for a gone row (the documents own it)
    bool then = false;                 // the row is in the saved survey
    bool now = false;                  // ... and in the new one
    uint32_t filesThen = 0;
    uint32_t filesNow = 0;
    uint64_t bytesThen = 0;
    uint64_t bytesNow = 0;

    int64_t Change() const { return static_cast<int64_t>(bytesNow - bytesThen); }
    // new and gone by presence; otherwise by size, and by the number of
    // files where the size is the same, so "same" means nothing changed.
    ChangeState State() const;
    // The change in per cent of the size then; false when there was no size
    // then to take it of (a new row, or one of empty files that now has some).
    bool Percent(double* percent) const;
};

// The eight columns of a compared row, in order.
enum class ComparedColumn { Name, FilesThen, FilesNow, SizeThen, SizeNow, Change, Percent, State };

struct ComparedView {
    int mode = 1; // a ViewMode
    std::vector<ComparedRow> rows;
};

struct SurveyComparison {
    static constexpr int kFormat = 1; // of the comparison's JSON document
    // The two sides, whose dates, roots and totals the comparison reports.
    const SurveyDocument* then = nullptr;
    const SurveyDocument* now = nullptr;
    std::vector<ComparedView> views; // in the order asked for
};

// Whether `document` holds view `mode`.
const ResultView* FindView(const SurveyDocument& document, int mode);

// The comparison of views `modes` of two documents, the rows of each view in
// the order of `now` with the gone rows after them. False with a message when
// either lacks one of the views. Both documents must outlive the result.
bool CompareDocuments(const SurveyDocument& then, const SurveyDocument& now, const std::vector<int>& modes,
                      SurveyComparison* comparison, std::string* error);

// Orders the rows by `column`: names from A to Z, numbers and the change from
// the largest down, states as new, grown, shrunk, gone, same; ties by the
// change, largest first, and then as they were.
void SortComparedRows(std::vector<ComparedRow>& rows, ComparedColumn column);

// The column titles of a compared view: Type or Folder, then "Files then",
// "Files now", "Size then", "Size now", "Change", "Change %", "State".
std::vector<std::string> ComparedHeaders(int mode);
// The texts of a row in those columns: the name whole, counts grouped, sizes
// and the change as the Size column shows them.
std::vector<std::string> ComparedTexts(const ComparedRow& row, SizeUnits units = SizeUnits::Automatic);

// A change of size as the Size column shows sizes, with its sign: "+1.20 MB",
// "-12.0 KB", "0 bytes"; in kilobytes "+1,234 Kb", "-12 Kb", "0 Kb"
// (kilobytes of the difference, rounded up, so any change shows).
std::string FormatChange(int64_t bytes, SizeUnits units = SizeUnits::Automatic);
// A signed count: "+12", "-3", "0".
std::string FormatSignedCount(int64_t count);
// The change in per cent, truncated toward zero with the sign of the
// change: "+12 %", "-100 %", "+0 %" (grown by less than one per cent),
// "0 %"; "n/a" for a row without a size then.
std::string PercentText(const ComparedRow& row);
// The time from one survey to another, to the two largest units: "3 d, 4 h",
// "2 h, 5 m", "5 m, 3 s", "45 s".
std::string FormatInterval(int64_t seconds);

// The totals line: the change of files, of size and of free space, the time
// between the surveys and their dates (UTC), and which side is incomplete.
std::string ComparisonTotalsLine(const SurveyComparison& comparison);

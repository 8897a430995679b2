/*
 * Joins the rows of two survey documents by key, view by view, and turns the result into sorted
 * rows and display texts. CompareDocuments has ComparisonKey cut a key from every row name, has
 * MatchRows pair the keys by index, and fills one ComparedRow from the one or two rows behind it.
 * Sorting and the text functions then work from those rows, while the totals line reads the two
 * documents directly. Row names and both sides are held as pointers into the documents, so neither
 * document may be changed or destroyed while a comparison of them is in use.
 */
#include "results/survey_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "engine/tally.h"
#include "engine/text_string.h"
#include "results/column_titles.h"
#include "results/format.h"
#include "results/view_mode.h"

namespace {

// Both kinds count on every platform, so a path written with either one is cut the same way.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Gives the type map its idea of equality: two names neither of which is less are one key, so
// "TXT" and "txt" meet in one entry.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return CompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

// Key i belongs to row i of the view, and MatchRows answers in these indexes. The keys point into
// the rows' texts, so the view must outlive them.
std::vector<std::string_view> KeysOf(const ResultView& view, const std::string& root) {
    std::vector<std::string_view> keys;
    keys.reserve(view.rows.size());
    for (const ResultRow& row : view.rows) keys.push_back(ComparisonKey(view.mode, row.texts[0], root));
    return keys;
}

// The order for sorting by state, which differs from the order of the enumerators: Gone is
// declared second but ranks after Shrunk.
int StateRank(ChangeState state) {
    switch (state) {
    case ChangeState::New: return 0;
    case ChangeState::Grown: return 1;
    case ChangeState::Shrunk: return 2;
    case ChangeState::Gone: return 3;
    case ChangeState::Same: return 4;
    }
    return 5;
}

// The per cent a sort goes by: growth from nothing above every other.
double PercentForSort(const ComparedRow& row) {
    double percent = 0.0;
    if (row.Percent(&percent)) return percent;
    // A new row of empty files has neither a per cent nor a size, so it sorts at 0 with the
    // unchanged rows instead of at the top.
    return row.bytesNow > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Negative when `a` is the larger, which puts it first. It compares instead of subtracting, since
// a difference of unsigned or 64-bit values could wrap or not fit an int.
template <typename T>
int Descending(T a, T b) {
    return a > b ? -1 : (a < b ? 1 : 0);
}

// Negative when `a` goes before `b`, 0 for a tie, which SortComparedRows then breaks by the
// change.
int CompareBy(const ComparedRow& a, const ComparedRow& b, ComparedColumn column) {
    switch (column) {
    case ComparedColumn::Name: return CompareNoCase(a.name->c_str(), b.name->c_str());
    case ComparedColumn::FilesThen: return Descending(a.filesThen, b.filesThen);
    case ComparedColumn::FilesNow: return Descending(a.filesNow, b.filesNow);
    case ComparedColumn::SizeThen: return Descending(a.bytesThen, b.bytesThen);
    case ComparedColumn::SizeNow: return Descending(a.bytesNow, b.bytesNow);
    case ComparedColumn::Change: return Descending(a.Change(), b.Change());
    case ComparedColumn::Percent: return Descending(PercentForSort(a), PercentForSort(b));
    // Ranks run from 0 to 5, so the difference cannot overflow: grown against gone is 1 - 3 = -2,
    // and grown goes first.
    case ComparedColumn::State: return StateRank(a.State()) - StateRank(b.State());
    }
    return 0;
}

// Fills one side only. A side that is never set keeps its false flag and its zeros, which is how
// State and Percent know a missing row.
void SetThen(ComparedRow& compared, const ResultRow& row) {
    compared.then = true;
    compared.filesThen = row.files;
    compared.bytesThen = row.bytes;
}

void SetNow(ComparedRow& compared, const ResultRow& row) {
    compared.now = true;
    compared.filesNow = row.files;
    compared.bytesNow = row.bytes;
}

} // namespace

const char* ChangeStateText(ChangeState state) {
    switch (state) {
    case ChangeState::New: return "new";
    case ChangeState::Gone: return "gone";
    case ChangeState::Grown: return "grown";
    case ChangeState::Shrunk: return "shrunk";
    case ChangeState::Same: return "same";
    }
    return "";
}

// With root "/data", "/data/a/b" gives "a/b", "/data" gives "" and "/data2" stays whole. With root
// "C:\", "C:\Users" gives "Users". The result points into `name` and lives no longer than its
// text.
std::string_view ComparisonKey(int mode, std::string_view name, std::string_view root) {
    if (mode == VIEW_BYTYPE) return name;
    if (name.size() < root.size() || name.compare(0, root.size(), root) != 0) return name;
    std::string_view rest = name.substr(root.size());
    // A root such as "C:\" or "/" ends in its separator; any other is
    // followed by one, or the name is of another folder ("/data2" is not
    // below "/data").
    if (rest.empty() || (!root.empty() && IsSeparator(root.back()))) return rest;
    // An empty root also comes here, since back() may not be called on it; a leading separator is
    // then still cut.
    if (!IsSeparator(rest.front())) return name;
    return rest.substr(1);
}

bool SameRoot(const std::string& then, const std::string& now) { return CompareNoCase(then.c_str(), now.c_str()) == 0; }

namespace {

// Pairs each key now with the first unpaired row then of the same key in
// `index`, which tells keys apart as its view does.
template <typename Index>
void PairByKey(Index& index, const std::vector<std::string_view>& thenKeys,
               const std::vector<std::string_view>& nowKeys, std::vector<bool>& paired, RowMatch& match) {
    using Key = typename Index::key_type;
    // emplace keeps an entry that is already there, so of two equal keys the first row is the one
    // indexed, and the second can only end up as gone.
    for (uint32_t i = 0; i < thenKeys.size(); ++i) index.emplace(Key(thenKeys[i]), i);
    for (size_t i = 0; i < nowKeys.size(); ++i) {
        const auto found = index.find(Key(nowKeys[i]));
        // A row then is used up by its first match. A second row now with the same key finds it
        // paired and keeps its -1, which makes it new.
        if (found == index.end() || paired[found->second]) continue;
        paired[found->second] = true;
        match.thenOfNow[i] = static_cast<int32_t>(found->second);
    }
}

} // namespace

// For the keys a, b, b then and b, c, b now, thenOfNow becomes 1, -1, -1 and gone becomes 0, 2.
RowMatch MatchRows(int mode, const std::vector<std::string_view>& thenKeys,
                   const std::vector<std::string_view>& nowKeys) {
    RowMatch match;
    // PairByKey writes only the matches, so every row has to start out as new.
    match.thenOfNow.assign(nowKeys.size(), -1);
    std::vector<bool> paired(thenKeys.size(), false);
    if (mode == VIEW_BYTYPE) {
        // A few hundred types at most, told apart as the type view does.
        std::map<std::string, uint32_t, NoCaseLess> byName;
        // The map copies its keys into strings, because the comparison needs texts that end in a
        // zero and a string_view does not promise one.
        PairByKey(byName, thenKeys, nowKeys, paired, match);
    } else {
        // Tens of thousands of folders: by their exact path, hashed.
        std::unordered_map<std::string_view, uint32_t> byPath;
        byPath.reserve(thenKeys.size());
        PairByKey(byPath, thenKeys, nowKeys, paired, match);
    }
    // Going up by index keeps the gone rows in the order of the saved survey.
    for (uint32_t i = 0; i < thenKeys.size(); ++i) {
        if (!paired[i]) match.gone.push_back(i);
    }
    return match;
}

// Presence is tested before the numbers: a gone row of empty files has 0 bytes on both sides and
// would otherwise pass as unchanged or as shrunk.
ChangeState ComparedRow::State() const {
    if (!then) return ChangeState::New;
    if (!now) return ChangeState::Gone;
    if (bytesNow != bytesThen) return bytesNow > bytesThen ? ChangeState::Grown : ChangeState::Shrunk;
    // Reached only with equal sizes. Where size and count disagree the size has won already: more
    // bytes in fewer files is grown.
    if (filesNow != filesThen) return filesNow > filesThen ? ChangeState::Grown : ChangeState::Shrunk;
    return ChangeState::Same;
}

bool ComparedRow::Percent(double* percent) const {
    // On false `percent` is left untouched. Past this line a size then of 0 means both sizes are
    // 0, which the next line answers with 0 instead of dividing. From 200 to 150 bytes gives -50 *
    // 100 / 200 = -25, and a gone row that had a size gives -100.
    if (!then || (bytesThen == 0 && bytesNow != 0)) return false;
    *percent = bytesThen == 0 ? 0.0 : static_cast<double>(Change()) * 100.0 / static_cast<double>(bytesThen);
    return true;
}

// The pointer leads into the document's own list of views and holds only as long as that list is
// not changed.
const ResultView* FindView(const SurveyDocument& document, int mode) {
    for (const ResultView& view : document.views) {
        if (view.mode == mode) return &view;
    }
    return nullptr;
}

bool CompareDocuments(const SurveyDocument& then, const SurveyDocument& now, const std::vector<int>& modes,
                      SurveyComparison* comparison, std::string* error) {
    // Built aside and moved out at the end, so a missing view leaves the caller's comparison as it
    // was.
    SurveyComparison result;
    result.then = &then;
    result.now = &now;
    for (int mode : modes) {
        const ResultView* thenView = FindView(then, mode);
        const ResultView* nowView = FindView(now, mode);
        if (thenView == nullptr || nowView == nullptr) {
            *error = std::string(thenView == nullptr ? "the saved survey" : "the new survey") + " holds no \"" +
                     ViewName(mode) + "\" view";
            return false;
        }
        // The key lists live only to the end of this statement; that is enough, as the match holds
        // indexes and no texts.
        const RowMatch match = MatchRows(mode, KeysOf(*thenView, then.root), KeysOf(*nowView, now.root));
        ComparedView view;
        view.mode = mode;
        view.rows.reserve(nowView->rows.size() + match.gone.size());
        for (size_t i = 0; i < nowView->rows.size(); ++i) {
            const ResultRow& row = nowView->rows[i];
            ComparedRow compared;
            compared.name = &row.texts[0];
            SetNow(compared, row);
            // The test for -1 must come before the cast, which would turn it into a huge index.
            if (match.thenOfNow[i] >= 0) SetThen(compared, thenView->rows[static_cast<size_t>(match.thenOfNow[i])]);
            view.rows.push_back(compared);
        }
        // SetNow is not called for these, so the size now stays 0 and the change is minus the
        // whole size then.
        for (uint32_t i : match.gone) {
            const ResultRow& old = thenView->rows[i];
            ComparedRow compared;
            compared.name = &old.texts[0];
            SetThen(compared, old);
            view.rows.push_back(compared);
        }
        result.views.push_back(std::move(view));
    }
    *comparison = std::move(result);
    return true;
}

void SortComparedRows(std::vector<ComparedRow>& rows, ComparedColumn column) {
    // Stable, so that rows alike keep the survey's order: most rows of a
    // comparison tie, and names compare slowly where the platform compares them.
    std::stable_sort(rows.begin(), rows.end(), [column](const ComparedRow& a, const ComparedRow& b) {
        const int order = CompareBy(a, b, column);
        // Rows that tie on the change as well must yield false both ways: the sort needs a strict
        // order, and that is what leaves them in place.
        return order != 0 ? order < 0 : Descending(a.Change(), b.Change()) < 0;
    });
}

// The titles, the texts of ComparedTexts and the enumerators of ComparedColumn share one order; a
// column added or moved in one has to follow in the others.
std::vector<std::string> ComparedHeaders(int mode) {
    return {mode == VIEW_BYTYPE ? COLUMN_TITLE_TYPE : COLUMN_TITLE_FOLDER,
            "Files then",
            "Files now",
            "Size then",
            "Size now",
            COLUMN_TITLE_CHANGE,
            "Change %",
            "State"};
}

std::vector<std::string> ComparedTexts(const ComparedRow& row, SizeUnits units) {
    return {*row.name,
            FormatGrouped(row.filesThen),
            FormatGrouped(row.filesNow),
            FormatSize(row.bytesThen, units),
            FormatSize(row.bytesNow, units),
            FormatChange(row.Change(), units),
            PercentText(row),
            ChangeStateText(row.State())};
}

namespace {

// "+" or "-" by the sign, nothing for 0, and the magnitude.
template <typename Format>
std::string Signed(int64_t value, Format format) {
    // Negated as unsigned, because the lowest int64_t has no positive counterpart; -5 still comes
    // out as 5.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return (value > 0 ? "+" : value < 0 ? "-" : "") + format(magnitude);
}

} // namespace

// The magnitude is what gets rounded, so a growth and a loss of the same size show the same
// digits.
std::string FormatChange(int64_t bytes, SizeUnits units) {
    return Signed(bytes, [units](uint64_t magnitude) { return FormatSize(magnitude, units); });
}

std::string FormatSignedCount(int64_t count) { return Signed(count, FormatGrouped); }

std::string PercentText(const ComparedRow& row) {
    double percent = 0.0;
    if (!row.Percent(&percent)) return "n/a";
    // The sign below is taken from the change, since truncation can lose it: a loss of 0.4 per
    // cent becomes 0 and reads "-0 %", while -99.9 reads "-99 %".
    const double whole = std::trunc(percent);
    const uint64_t magnitude = static_cast<uint64_t>(std::fabs(whole));
    const int64_t change = row.Change();
    return std::string(change > 0 ? "+" : (change < 0 ? "-" : "")) + FormatGrouped(magnitude) + " %";
}

std::string FormatInterval(int64_t seconds) {
    const uint64_t s = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    // 273,900 seconds are 3 days, 76 % 24 = 4 hours and 4,565 % 60 = 5 minutes, shown as "3 d, 4
    // h". What lies below the second unit is dropped, not rounded.
    const uint64_t days = s / 86400, hours = s / 3600 % 24, minutes = s / 60 % 60;
    const std::string sign = seconds < 0 ? "-" : "";
    if (days > 0) return sign + FormatGrouped(days) + " d, " + std::to_string(hours) + " h";
    if (s >= 3600) return sign + std::to_string(hours) + " h, " + std::to_string(minutes) + " m";
    if (s >= 60) return sign + std::to_string(minutes) + " m, " + std::to_string(s % 60) + " s";
    return sign + std::to_string(s) + " s";
}

// The totals are the documents' own, not sums over compared rows, so the line does not depend on
// which views were compared.
std::string ComparisonTotalsLine(const SurveyComparison& comparison) {
    const SurveyDocument& then = *comparison.then;
    const SurveyDocument& now = *comparison.now;
    // Both counts become signed before the subtraction, so that 990 files after 1,000 give "-10".
    std::string line = FormatSignedCount(static_cast<int64_t>(now.files) - static_cast<int64_t>(then.files)) +
                       " files   " + FormatChange(static_cast<int64_t>(now.bytes - then.bytes));
    if (then.freeKnown && now.freeKnown) {
        line += "   free space " + FormatChange(static_cast<int64_t>(now.free - then.free));
    } else {
        line += "   free space unknown";
    }
    // Negative when the survey taken as new started first. The words then say "before", and the
    // interval is formatted without its sign.
    const int64_t between = now.started - then.started;
    line += "   " + FormatInterval(between < 0 ? -between : between) +
            (between < 0 ? " before the saved survey (" : " since the saved survey (") + IsoUtc(then.started) + " to " +
            IsoUtc(now.started) + ")";
    if (!then.complete && !now.complete) line += "   both surveys are incomplete";
    else if (!then.complete) line += "   the saved survey is incomplete";
    else if (!now.complete) line += "   the new survey is incomplete";
    return line;
}

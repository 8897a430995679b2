// plinkard-report: one survey of a folder, exactly as the window runs it,
// printed as text instead of shown.

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/root_path.h"
#include "engine/saved_files.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "report/report_output.h"
#include "results/drill_down.h"
#include "results/export_text.h"
#include "results/progress_texts.h"
#include "results/result_rows.h"
#include "results/survey_comparison.h"
#include "results/survey_document.h"
#include "results/view_mode.h"

namespace {

// Set by Ctrl-C; the progress hands it to the survey.
std::atomic<int> Interrupted{0};

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // A second Ctrl-C while the walk winds down ends the process as usual.
    return Interrupted.exchange(1) == 0 ? TRUE : FALSE;
}

void CatchInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// The program's texts are UTF-8. Redirected output gets the bytes as they
// are; a console is told to read them as UTF-8 for as long as the report
// runs, and is written to directly, since the C runtime would convert them
// on the way.
class ConsoleCodePage {
public:
    ConsoleCodePage() : previous(GetConsoleOutputCP()) {
        if (IsConsole(stdout) || IsConsole(stderr)) changed = SetConsoleOutputCP(CP_UTF8) != 0;
    }
    ~ConsoleCodePage() {
        if (changed) SetConsoleOutputCP(previous);
    }
    ConsoleCodePage(const ConsoleCodePage&) = delete;
    ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

    static bool IsConsole(FILE* stream) {
        DWORD mode = 0;
        return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
    }

private:
    UINT previous;
    bool changed = false;
};

void Write(FILE* stream, const std::string& text) {
    if (ConsoleCodePage::IsConsole(stream)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), text.data(),
                  static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
}

// 0 a folder, 1 missing, 2 something other than a folder.
int FolderState(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 1;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : 2;
}
#else
void OnInterrupt(int) { Interrupted.store(1); }

void CatchInterrupt() {
    struct sigaction previous = {};
    sigaction(SIGINT, nullptr, &previous);
    // Started with Ctrl-C ignored (in the background): leave it so.
    if (previous.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    // A second Ctrl-C while the walk winds down ends the process as usual.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // A Ctrl-C held back by a blocking parent arrives now, as a cancel.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// The names are the bytes on disk: written as they are.
void Write(FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

int FolderState(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 1;
    return S_ISDIR(st.st_mode) ? 0 : 2;
}
#endif

// The progress dialog's counter as one line on a terminal, and Ctrl-C as its
// Cancel.
class ConsoleProgress final : public SurveyProgress {
public:
    explicit ConsoleProgress(bool visible) : visible(visible) {}

    void WalkBegan() override {
        standing = SurveyStanding{};
        counter.WalkBegan();
        Draw();
    }
    void Standing(const SurveyStanding& now) override {
        // The line changes with the files and the size too, not only in tens of folders.
        const bool changed = counter.Searched(now.foldersSearched) || now.files != standing.files ||
                             now.bytes != standing.bytes || now.foldersKnown != standing.foldersKnown;
        standing = now;
        if (changed) Draw();
    }
    // One line per folder, as it is met, above the progress line.
    void FolderNotListed(const std::string& folder, ListingProblem problem) override {
        Clear();
        Write(stderr, "plinkard-report: " + Readable(folder) + ": " + ListingProblemText(problem) + "\n");
        std::fflush(stderr);
        Draw();
    }
    void SurveyEnded(SurveyOutcome) override { Clear(); }
    bool CancelRequested() override { return Interrupted.load() != 0; }

private:
    void Clear() {
        if (visible && drawnWidth > 0) {
            Write(stderr, "\r" + std::string(drawnWidth, ' ') + "\r");
            std::fflush(stderr);
        }
        drawnWidth = 0;
    }
    void Draw() {
        if (!visible) return;
        const std::string line = ProgressLine(counter.Text(), standing);
        // Blank out what a longer earlier line left behind.
        const size_t width = std::max(line.size(), drawnWidth);
        Write(stderr, "\r" + line + std::string(width - line.size(), ' '));
        std::fflush(stderr);
        drawnWidth = width;
    }

    bool visible;
    ProgressCounter counter;
    SurveyStanding standing;
    size_t drawnWidth = 0;
};

int UsageError(const std::string& message) {
    Write(stderr, UsageErrorText(message));
    return 2;
}

// The saved survey in the file `path`, or why it cannot be compared.
bool LoadSaved(const std::string& path, SurveyDocument* document, std::string* error) {
    std::string bytes;
    std::string reason;
    if (!ReadWholeFile(path, &bytes, &reason)) {
        *error = Readable(path) + ": cannot be read: " + reason;
        return false;
    }
    if (!ReadJsonDocument(bytes, document, &reason)) {
        *error = Readable(path) + ": not a saved survey this program reads: " + reason;
        return false;
    }
    return true;
}

// Why the saved survey `path` cannot give view `mode` of a comparison, or "".
std::string MissingView(const std::string& path, const SurveyDocument& document, int mode) {
    if (FindView(document, mode) != nullptr) return "";
    return Readable(path) + ": holds no \"" + ViewName(mode) + "\" view (--save keeps all three)";
}

std::string RootsDiffer(const std::string& then, const std::string& now) {
    return "the saved survey is of " + Readable(then) + ", this one of " + Readable(now) +
           " (--any-root compares them all the same)";
}

// Prints the comparison of `now` with `then`, sorted as asked.
void PrintComparison(const SurveyDocument& then, const SurveyDocument& now, const std::vector<int>& modes,
                     const ReportOptions& options) {
    SurveyComparison comparison;
    std::string error;
    CompareDocuments(then, now, modes, &comparison, &error); // both were checked for every view
    for (ComparedView& view : comparison.views) SortComparedRows(view.rows, options.sort);
    Write(stdout, FormatComparison(comparison, options.format));
    std::fflush(stdout);
    if (options.format == ReportFormat::Tsv || options.format == ReportFormat::Csv)
        Write(stderr, ComparisonTotalsLine(comparison) + "\n");
}

// The folder tally that `given` names: as the folder rows spell it, or,
// when it is a relative path, below the surveyed folder; null when the
// survey has no such folder.
const TallyNode* FolderNamed(const Survey& survey, Platform& platform, const std::string& given) {
    std::string path;
    if (!NormaliseRootPath(given, platform, &path)) return nullptr;
    if (const TallyNode* folder = FindFolder(survey, path)) return folder;
    const bool absolute = given[0] == '/' || given[0] == platform.Separator() ||
                          (platform.Separator() == '\\' && given.size() > 1 && given[1] == ':');
    if (absolute) return nullptr;
    const std::string below = std::string(survey.rootPath->Text()) + platform.Separator() + given;
    return NormaliseRootPath(below, platform, &path) ? FindFolder(survey, path) : nullptr;
}

// The part of `survey` that the options ask for, or null after saying why
// there is none.
std::unique_ptr<DrillDown> PartAskedFor(const Survey& survey, Platform& platform, const ReportOptions& options,
                                        std::string* error) {
    if (options.byType) {
        const TallyNode* type = FindType(survey, options.typeName);
        if (type != nullptr) return FoldersOfType(survey, *type, options.view);
        *error = "no files of type \"" + Readable(options.typeName) + "\" in " + Readable(survey.rootPath->Text()) +
                 " (--view type lists the types)";
        return nullptr;
    }
    const TallyNode* folder = FolderNamed(survey, platform, options.folderPath);
    if (folder != nullptr) return TypesOfFolder(survey, *folder, options.subtree);
    *error = "no folder " + Readable(options.folderPath) + " in the survey of " + Readable(survey.rootPath->Text()) +
             " (--view folder lists the folders)";
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const ConsoleCodePage utf8Console;
#endif
    const ParsedArguments parsed = ParseReportArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.run) {
        Write(stdout, parsed.out);
        Write(stderr, parsed.err);
        return parsed.exitCode;
    }
    const ReportOptions& options = parsed.options;
    // The whole views printed; none for a part of the survey, which has rows of its own.
    const bool part = options.byType || options.byFolder;
    std::vector<int> modes;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER && !part; ++mode)
        if (options.view == mode || options.view == REPORT_ALL_VIEWS) modes.push_back(mode);
    Platform& platform = DefaultPlatform();

    // Every error of a comparison is found before anything is surveyed or written.
    const bool comparing = !options.compareFile.empty();
    SurveyDocument then;
    std::string error;
    if (comparing) {
        if (!LoadSaved(options.compareFile, &then, &error)) return UsageError(error);
        for (int mode : modes) {
            error = MissingView(options.compareFile, then, mode);
            if (!error.empty()) return UsageError(error);
        }
        // Two saved surveys: compared as they are, without a survey.
        if (FolderState(options.folder) == 2) {
            if (!options.saveFile.empty()) return UsageError("--save needs a folder to survey, not a saved survey");
            SurveyDocument now;
            if (!LoadSaved(options.folder, &now, &error)) return UsageError(error);
            for (int mode : modes) {
                error = MissingView(options.folder, now, mode);
                if (!error.empty()) return UsageError(error);
            }
            if (!options.anyRoot && !SameRoot(then.root, now.root)) return UsageError(RootsDiffer(then.root, now.root));
            PrintComparison(then, now, modes, options);
            return std::ferror(stdout) ? 1 : 0;
        }
    }

    // The folder is checked as the survey will spell it.
    std::string root;
    if (!NormaliseRootPath(options.folder, platform, &root)) return UsageError("no folder named");
    const size_t rootLength = platform.PathUnits(root.c_str(), root.size());
    if (rootLength > static_cast<size_t>(platform.LongestFolder())) {
        return UsageError("path too long to survey (" + std::to_string(rootLength) + " characters, at most " +
                          std::to_string(platform.LongestFolder()) + "): " + root);
    }
    // The empty root is the one the platform lists for it: the file system's
    // or the current drive's.
    switch (FolderState(root.empty() ? std::string(1, platform.Separator()) : root)) {
    case 1: return UsageError((comparing ? "no such folder or saved survey: " : "no such folder: ") + options.folder);
    case 2: return UsageError("not a folder: " + options.folder);
    default: break;
    }
    if (comparing && !options.anyRoot && !SameRoot(then.root, root)) return UsageError(RootsDiffer(then.root, root));
    if (!options.saveFile.empty()) {
        const size_t cut = options.saveFile.find_last_of(platform.Separator() == '\\' ? "\\/" : "/");
        const std::string folder = cut == std::string::npos ? "." : options.saveFile.substr(0, cut + 1);
        if (FolderState(folder) != 0) return UsageError("--save: no such folder: " + Readable(folder));
        if (FolderState(options.saveFile) == 0)
            return UsageError("--save: a folder, not a file: " + Readable(options.saveFile));
    }

    // The report shows no icons, but asks for them as the window does, so
    // that its survey does the window's work and the two time alike.
    TypeIcons icons(platform);
    ConsoleProgress progress(!options.quiet && StderrIsTerminal());
    Survey survey(&icons, &progress, platform);
    survey.walkThreads = options.threads;
    survey.choices.dotFolders = options.dotFolders;
    survey.choices.oneFileSystem = options.oneFileSystem;

    CatchInterrupt();
    survey.SetRoot(options.folder.c_str());
    survey.Prepare();
    const bool completed = survey.Run() != 0;

    // The saved document holds every view; the output, the views asked for.
    const bool saving = !options.saveFile.empty();
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) {
        if (saving || std::find(modes.begin(), modes.end(), mode) != modes.end())
            views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    }
    SurveyDocument report = DocumentOf(survey, std::move(views));
    bool saved = true;
    if (saving) {
        std::string reason;
        if (survey.outcome == SurveyOutcome::Cancelled) {
            reason = "the survey was cancelled";
            saved = false;
        } else {
            saved = ReplaceFileWith(options.saveFile, JsonText(report), &reason);
        }
        if (!saved) Write(stderr, "plinkard-report: " + Readable(options.saveFile) + " not saved: " + reason + "\n");
        report.views.erase(std::remove_if(report.views.begin(), report.views.end(),
                                          [&modes](const ResultView& view) {
                                              return std::find(modes.begin(), modes.end(), view.mode) == modes.end();
                                          }),
                           report.views.end());
    }

    if (comparing) {
        PrintComparison(then, report, modes, options);
    } else {
        std::string out;
        if (part) {
            const std::unique_ptr<DrillDown> drill = PartAskedFor(survey, platform, options, &error);
            if (drill == nullptr) return UsageError(error);
            report = DocumentOfPart(survey, *drill);
            out = FormatReport(report, options.format);
        } else if (options.view == REPORT_CROSS_VIEW) {
            out = CrossCsvText(CrossTableOf(survey));
        } else {
            out = FormatReport(report, options.format);
        }
        Write(stdout, out);
        std::fflush(stdout);
        // Standard output of tsv and csv holds the rows alone.
        if (options.format == ReportFormat::Tsv || options.format == ReportFormat::Csv) {
            Write(stderr, TotalsLine(report) + "\n");
        }
    }
    if (!completed) {
        Write(stderr, SURVEY_NOT_COMPLETE_TEXT "\n");
        return 1;
    }
    if (std::ferror(stdout)) {
        Write(stderr, "plinkard-report: the report could not be written\n");
        return 1;
    }
    return saved ? 0 : 1;
}

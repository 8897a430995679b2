// plinkard-report: one survey of a folder, exactly as the window runs it,
// printed as text instead of shown.

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/root_path.h"
#include "engine/saved_files.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "report/report_output.h"
#include "results/age_view.h"
#include "results/document_reader.h"
#include "results/drill_down.h"
#include "results/file_rows.h"
#include "results/export_text.h"
#include "results/progress_texts.h"
#include "results/result_rows.h"
#include "results/survey_comparison.h"
#include "results/survey_document.h"
#include "results/view_mode.h"

namespace {

// Set by Ctrl-C (and natively SIGTERM and SIGHUP); the progress hands it to the survey.
std::atomic<int> Interrupted{0};

// What a path names, as far as the report's checks go. `Other` is a device,
// pipe or socket, which the Windows build does not tell from a file.
enum class PathKind { Missing, Folder, File, Other };

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // A second Ctrl-C while the walk winds down ends the process as usual.
    return Interrupted.exchange(1) == 0 ? TRUE : FALSE;
}

void CatchCancels() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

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

// False when the text could not all be written.
bool Write(FILE* stream, const std::string& text) {
    if (ConsoleCodePage::IsConsole(stream)) {
        std::fflush(stream);
        DWORD written = 0;
        return WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), text.data(),
                         static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

PathKind KindOf(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}
#else
// When the first stop signal was met, in milliseconds of the monotonic clock; -1 before.
std::atomic<int64_t> FirstStopAt{-1};

void OnCancel(int signal) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t at = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    int64_t first = -1;
    if (FirstStopAt.compare_exchange_strong(first, at)) {
        Interrupted.store(1);
        return;
    }
    // One request that arrives twice (to the process and to its group, as
    // timeout(1) sends it) cancels once; a second one later, while the walk
    // winds down, ends the process as usual.
    if (at - first < 500) return;
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Ctrl-C, and a request to end (SIGTERM) or the loss of the terminal
// (SIGHUP), cancel the survey: what it found so far is printed, exit 1.
void CatchCancels() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous = {};
        sigaction(signal, nullptr, &previous);
        // Started with it ignored (in the background, under nohup): leave it so.
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = OnCancel;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        // One held back by a blocking parent arrives now, as a cancel.
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, signal);
        sigprocmask(SIG_UNBLOCK, &held, nullptr);
    }
}

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

// The names are the bytes on disk: written as they are. False when the text
// could not all be written.
bool Write(FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

PathKind KindOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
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

// Input that cannot be read (a saved survey, most often): one line, exit 2.
int InputError(const std::string& message) {
    Write(stderr, InputErrorText(message));
    return 2;
}

// Why the saved survey `path` lacks one of the views `modes`, or "".
std::string MissingView(const std::string& path, const SurveyDocument& document, const std::vector<int>& modes) {
    for (int mode : modes) {
        if (FindView(document, mode) == nullptr)
            return Readable(path) + ": holds no \"" + ViewName(mode) + "\" view (--save keeps all of them)";
    }
    return "";
}

// The saved survey in the file `path` with every view of `modes`, or why not.
bool LoadSaved(const std::string& path, const std::vector<int>& modes, SurveyDocument* document, std::string* error) {
    if (!LoadSavedSurvey(path, document, error)) return false;
    *error = MissingView(path, *document, modes);
    return error->empty();
}

std::string RootsDiffer(const std::string& then, const std::string& now) {
    return "the saved survey is of " + Readable(then) + ", this one of " + Readable(now) +
           " (--any-root compares them all the same)";
}

// The comparison of `now` with `then` as the options ask for it.
std::string ComparisonText(const SurveyDocument& then, const SurveyDocument& now, const std::vector<int>& modes,
                           const ReportOptions& options, std::string* totals) {
    SurveyComparison comparison;
    std::string error;
    CompareDocuments(then, now, modes, &comparison, &error); // both were checked for every view
    for (ComparedView& view : comparison.views) SortComparedRows(view.rows, options.sort);
    *totals = ComparisonTotalsLine(comparison);
    return FormatComparison(comparison, options.format, IsTerminal(stdout), options.units);
}

// What a --folder PATH may name: the path as the folder rows spell it, and,
// when it is relative, the path below the surveyed folder `root`.
std::vector<std::string> FolderSpellings(const std::string& root, const Platform& platform, const std::string& given) {
    std::vector<std::string> spellings;
    std::string path;
    if (!NormaliseRootPath(given, platform, &path)) return spellings;
    spellings.push_back(path);
    const bool absolute = given[0] == '/' || given[0] == platform.Separator() ||
                          (platform.Separator() == '\\' && given.size() > 1 && given[1] == ':');
    if (!absolute && NormaliseRootPath(root + platform.Separator() + given, platform, &path)) spellings.push_back(path);
    return spellings;
}

// The part of `survey` that the options ask for, or null after saying why
// there is none.
// The folder row that a --folder PATH names, or null.
const TallyNode* FolderNamed(const Survey& survey, const Platform& platform, const std::string& given) {
    for (const std::string& path : FolderSpellings(survey.rootPath->Text(), platform, given))
        if (const TallyNode* folder = FindFolder(survey, path)) return folder;
    return nullptr;
}

std::string NoSuchType(const Survey& survey, const ReportOptions& options) {
    return "no files of type \"" + Readable(options.typeName) + "\" in " + Readable(survey.rootPath->Text()) +
           " (--view type lists the types)";
}

std::string NoSuchFolder(const Survey& survey, const ReportOptions& options) {
    return "no folder " + Readable(options.folderPath) + " in the survey of " + Readable(survey.rootPath->Text()) +
           " (--view folder lists the folders)";
}

// The files of --view files with --type or --folder, in a document with the
// part's totals.
bool FilesAskedFor(const Survey& survey, const Platform& platform, const ReportOptions& options,
                   SurveyDocument* document, std::string* error) {
    FileView files;
    std::unique_ptr<DrillDown> part;
    if (options.byType) {
        const TallyNode* type = FindType(survey, options.typeName);
        if (type == nullptr) {
            *error = NoSuchType(survey, options);
            return false;
        }
        files = LargestFilesOfType(survey, *type, options.units);
        part = FoldersOfType(survey, *type, VIEW_BYFOLDER);
    } else {
        const TallyNode* folder = FolderNamed(survey, platform, options.folderPath);
        if (folder == nullptr) {
            *error = NoSuchFolder(survey, options);
            return false;
        }
        if (options.subtree) {
            const TallyNode* root = nullptr;
            for (const TallyNode* node = survey.rootFolders->first; node != nullptr; node = node->right)
                if (std::string(node->name->Text()) == folder->name->Text()) root = node;
            // The root's own row counts its own files; its subtree is the whole survey.
            if (root == survey.rootFolders->first) {
                files = LargestFilesOf(survey, options.units);
            } else if (root != nullptr) {
                files = LargestFilesOfRootFolder(survey, *root, options.units);
            } else {
                *error = Readable(options.folderPath) +
                         " is not a root folder: the largest files are kept for FOLDER and the folders "
                         "right below it (--view root lists them)";
                return false;
            }
        } else {
            ListingProblem problem = ListingProblem::None;
            if (!OwnFilesOf(survey, *folder, options.units, &files, &problem)) {
                *error = Readable(folder->name->Text()) + ": " + ListingProblemText(problem);
                return false;
            }
        }
        part = TypesOfFolder(survey, *folder, options.subtree);
    }
    *document = DocumentOfPart(survey, *part);
    document->views.clear();
    KeepFirstRows(files, options.top);
    document->hasFiles = true;
    document->largestFiles = std::move(files);
    return true;
}

std::unique_ptr<DrillDown> PartAskedFor(const Survey& survey, const Platform& platform, const ReportOptions& options,
                                        std::string* error) {
    const std::string root = survey.rootPath->Text();
    if (options.byType) {
        const TallyNode* type = FindType(survey, options.typeName);
        if (type != nullptr && options.view == VIEW_BYAGE) return AgesOf(survey, type);
        if (type != nullptr) return FoldersOfType(survey, *type, options.view);
        *error = NoSuchType(survey, options);
        return nullptr;
    }
    const TallyNode* folder = FolderNamed(survey, platform, options.folderPath);
    if (folder != nullptr) return TypesOfFolder(survey, *folder, options.subtree);
    *error = NoSuchFolder(survey, options);
    return nullptr;
}

// Why the options cannot be carried out on the folder `root`, found before
// anything is surveyed or written; "" when nothing stands in the way.
std::string Misfit(const ReportOptions& options, const Platform& platform, const std::string& root) {
    if (!options.saveFile.empty()) {
        const size_t cut = options.saveFile.find_last_of(platform.Separator() == '\\' ? "\\/" : "/");
        const std::string folder = cut == std::string::npos ? "." : options.saveFile.substr(0, cut + 1);
        if (KindOf(folder) != PathKind::Folder) return "--save: no such folder: " + Readable(folder);
        switch (KindOf(options.saveFile)) {
        case PathKind::Folder: return "--save: a folder, not a file: " + Readable(options.saveFile);
        // It would be replaced by a file: a device, say, for good.
        case PathKind::Other: return "--save: not a regular file: " + Readable(options.saveFile);
        default: break;
        }
    }
    if (options.byFolder) {
        bool found = false;
        for (const std::string& path : FolderSpellings(root, platform, options.folderPath))
            found = found || KindOf(path.empty() ? std::string(1, platform.Separator()) : path) == PathKind::Folder;
        // One the survey will not meet though it is there (a dot folder) is found after it.
        if (!found)
            return "no folder " + Readable(options.folderPath) + " in " + Readable(root) +
                   " (--view folder lists the folders)";
    }
    return "";
}

// Writes the report's output, flushed; false when it could not all be written.
bool WriteOutput(const std::string& text) {
    const bool written = Write(stdout, text);
    return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

int OutputError() {
    Write(stderr, InputErrorText("the report could not be written to standard output: " + LastErrorText()));
    return 3;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    const ConsoleCodePage utf8Console;
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    // The one option in the Windows style that a Windows user expects.
    std::replace(args.begin(), args.end(), std::string("/?"), std::string("--help"));
#endif
    const ParsedArguments parsed = ParseReportArguments(args);
    if (!parsed.run) {
        Write(stdout, parsed.out);
        Write(stderr, parsed.err);
        return parsed.exitCode;
    }
    const ReportOptions& options = parsed.options;
    // The whole views printed; none for a part of the survey, which has rows of its own.
    const bool part = options.byType || options.byFolder;
    std::vector<int> modes;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYAGE && !part; ++mode)
        if (options.view == mode || options.view == REPORT_ALL_VIEWS) modes.push_back(mode);
    Platform& platform = DefaultPlatform();

    // Every error that can be found before anything is surveyed or written is.
    const bool comparing = !options.compareFile.empty();
    SurveyDocument then;
    std::string error;
    if (comparing) {
        if (!LoadSaved(options.compareFile, {}, &then, &error)) return InputError(error);
        // A survey saved before the age view compares by the views it has.
        if (options.view == REPORT_ALL_VIEWS && FindView(then, VIEW_BYAGE) == nullptr)
            modes.erase(std::remove(modes.begin(), modes.end(), VIEW_BYAGE), modes.end());
        error = MissingView(options.compareFile, then, modes);
        if (!error.empty()) return InputError(error);
        // Two saved surveys: compared as they are, without a survey.
        const PathKind kind = KindOf(options.folder);
        if (kind == PathKind::File || kind == PathKind::Other) {
            if (!options.saveFile.empty()) return UsageError("--save needs a folder to survey, not a saved survey");
            SurveyDocument now;
            if (!LoadSaved(options.folder, modes, &now, &error)) return InputError(error);
            if (!options.anyRoot && !SameRoot(then.root, now.root)) return UsageError(RootsDiffer(then.root, now.root));
            std::string totals;
            if (!WriteOutput(ComparisonText(then, now, modes, options, &totals))) return OutputError();
            if (options.format == ReportFormat::Tsv || options.format == ReportFormat::Csv)
                Write(stderr, totals + "\n");
            return 0;
        }
    }

    // The folder is checked as the survey will spell it.
    std::string root;
    if (!NormaliseRootPath(options.folder, platform, &root)) return UsageError("no folder named");
    const size_t rootLength = platform.PathUnits(root.c_str(), root.size());
    if (rootLength > static_cast<size_t>(platform.LongestFolder())) {
        return UsageError("path too long to survey (" + std::to_string(rootLength) + " characters, at most " +
                          std::to_string(platform.LongestFolder()) + "): " + Readable(root));
    }
    // The empty root is the one the platform lists for it: the file system's
    // or the current drive's.
    switch (KindOf(root.empty() ? std::string(1, platform.Separator()) : root)) {
    case PathKind::Missing:
        return UsageError((comparing ? "no such folder or saved survey: " : "no such folder: ") +
                          Readable(options.folder));
    case PathKind::Folder: break;
    default: return UsageError("not a folder: " + Readable(options.folder));
    }
    if (comparing && !options.anyRoot && !SameRoot(then.root, root)) return UsageError(RootsDiffer(then.root, root));
    error = Misfit(options, platform, root);
    if (!error.empty()) return UsageError(error);

    // The report shows no icons, but asks for them as the window does, so
    // that its survey does the window's work and the two time alike.
    TypeIcons icons(platform);
    ConsoleProgress progress(!options.quiet && IsTerminal(stderr));
    // Never destroyed: the process ends with the report and the system takes
    // its memory back at once, where freeing a large tree's tallies one by
    // one takes longer than writing them out. Held by a static, so that it
    // stays reachable to a leak checker.
    static Survey* const lasting = new Survey(&icons, &progress, platform);
    Survey& survey = *lasting;
    survey.walkThreads = options.threads;
    survey.choices.dotFolders = options.dotFolders;
    survey.choices.oneFileSystem = options.oneFileSystem;

    CatchCancels();
    survey.SetRoot(options.folder.c_str());
    survey.Prepare();
    const bool completed = survey.Run() != 0;

    // A --type or --folder the survey did not meet can only be found now,
    // and still before anything is written.
    std::unique_ptr<DrillDown> drill;
    if (part && options.view != VIEW_FILES) {
        drill = PartAskedFor(survey, platform, options, &error);
        if (drill == nullptr) return UsageError(error);
    }

    // The saved document holds every view; the output, the views asked for.
    const bool saving = !options.saveFile.empty();
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYAGE; ++mode) {
        if (saving || std::find(modes.begin(), modes.end(), mode) != modes.end())
            views.push_back(mode == VIEW_BYAGE ? AgeViewOf(survey, options.units)
                                               : ViewOf(mode, TalliesOf(survey, mode), options.units));
    }
    SurveyDocument report = DocumentOf(survey, std::move(views), options.units);
    const bool showsFiles = !part && (options.view == VIEW_FILES || options.view == REPORT_ALL_VIEWS);
    if (saving || showsFiles) {
        report.hasFiles = true;
        report.largestFiles = LargestFilesOf(survey, options.units);
    }
    bool saveFailed = false;
    if (saving) {
        std::string reason;
        if (survey.outcome == SurveyOutcome::Cancelled) {
            reason = "the survey was cancelled";
        } else if (!ReplaceFileWith(options.saveFile, JsonText(report), &reason)) {
            saveFailed = true;
        } else {
            reason.clear();
        }
        if (!reason.empty()) Write(stderr, InputErrorText(Readable(options.saveFile) + " not saved: " + reason));
        report.views.erase(std::remove_if(report.views.begin(), report.views.end(),
                                          [&modes](const ResultView& view) {
                                              return std::find(modes.begin(), modes.end(), view.mode) == modes.end();
                                          }),
                           report.views.end());
        report.hasFiles = showsFiles;
    }
    if (showsFiles) KeepFirstRows(report.largestFiles, options.top);

    const bool terminal = IsTerminal(stdout);
    std::string out;
    std::string totals;
    if (comparing) {
        out = ComparisonText(then, report, modes, options, &totals);
    } else {
        if (part && options.view == VIEW_FILES) {
            if (!FilesAskedFor(survey, platform, options, &report, &error)) return UsageError(error);
            out = FormatReport(report, options.format, terminal);
        } else if (drill != nullptr) {
            report = DocumentOfPart(survey, *drill, options.units);
            out = FormatReport(report, options.format, terminal);
        } else if (options.view == REPORT_CROSS_VIEW) {
            out = CrossCsvText(CrossTableOf(survey), TextLayout{false, false, terminal});
        } else if (options.view == REPORT_AGE_CROSS_VIEW) {
            out = AgeCrossCsvText(AgeCrossTableOf(survey), TextLayout{false, false, terminal});
        } else {
            out = FormatReport(report, options.format, terminal);
        }
        totals = TotalsLine(report);
    }
    const bool written = WriteOutput(out);
    // Standard output of tsv and csv holds the rows alone.
    if (written && (options.format == ReportFormat::Tsv || options.format == ReportFormat::Csv))
        Write(stderr, totals + "\n");
    if (!completed) Write(stderr, SURVEY_NOT_COMPLETE_TEXT "\n");
    if (!written) return OutputError();
    if (saveFailed) return 3;
    return completed ? 0 : 1;
}

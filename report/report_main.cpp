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
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "report/report_output.h"
#include "results/fill_results.h"
#include "results/progress_texts.h"
#include "results/results_sink.h"
#include "results/tally_display.h"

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

// Collects the rows as the results list would hold them.
class CollectedRows final : public ResultsSink {
public:
    explicit CollectedRows(int32_t nameCapacity) : nameCapacity(nameCapacity) {}

    // The list's image lists start with the default icon at 0.
    int AddIcon(IconHandle, int large) override { return large ? ++largeIcons : ++smallIcons; }
    void Reset(int) override { rows.clear(); }
    void SetColumnTitle(int column, ColumnTitle title) override {
        if (column >= 0 && column < COLUMN_COUNT) headers[column] = ColumnTitleText(title);
    }
    void SetViewMode(int) override {}
    void InsertRow(TallyNode* node, int index) override {
        ReportRow row;
        std::vector<char> name(static_cast<size_t>(nameCapacity), '\0');
        GetNameText(*node, name.data(), nameCapacity);
        row.texts[0] = name.data();
        char text[64];
        GetCountText(*node, text);
        row.texts[1] = text;
        GetTotalText(*node, text);
        row.texts[2] = text;
        GetAverageText(*node, text);
        row.texts[3] = text;
        GetShareOfTotalText(*node, text);
        row.texts[4] = text;
        GetShareOfDiskText(*node, text);
        row.texts[5] = text;
        row.files = node->fileCount;
        row.bytes = node->totalBytes;
        row.average = node->average;
        row.shareOfTotal = ShareOfTotal(*node);
        row.shareOfDisk = ShareOfDisk(*node);
        const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), rows.size());
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    }
    void BeginBulkUpdate() override {}
    void EndBulkUpdate() override {}

    std::string headers[COLUMN_COUNT] = {
        ColumnTitleText(InitialColumnTitle(0)), ColumnTitleText(InitialColumnTitle(1)),
        ColumnTitleText(InitialColumnTitle(2)), ColumnTitleText(InitialColumnTitle(3)),
        ColumnTitleText(InitialColumnTitle(4)), ColumnTitleText(InitialColumnTitle(5))};
    std::vector<ReportRow> rows;

private:
    int32_t nameCapacity;
    int largeIcons = 0;
    int smallIcons = 0;
};

// Keeps the four totals that the status bar would show.
class CollectedTotals final : public StatusSink {
public:
    void SetParts(int, int32_t*) override {}
    void SetText(const char*) override {}
    void SetSimple(int) override {}
    void SetPartText(int part, const char* text) override {
        if (part >= 0 && part < 4) totals[part] = text;
    }

    std::string totals[4];
};

// The progress dialog's counter as one line on a terminal, and Ctrl-C as its
// Cancel.
class ConsoleProgress final : public SurveyProgress {
public:
    explicit ConsoleProgress(bool visible) : visible(visible) {}

    void CountingBegan() override {
        counter.Found(0);
        Draw();
    }
    void FoldersFound(uint32_t folders) override {
        if (counter.Found(folders)) Draw();
    }
    void CountingEnded(uint32_t folders) override {
        if (counter.Found(folders)) Draw();
    }
    void WalkBegan(uint32_t foldersToVisit) override {
        toVisit = foldersToVisit;
        counter.WalkBegan();
        Draw();
    }
    void FoldersSearched(uint32_t searched, uint32_t) override {
        if (counter.Searched(searched)) Draw();
    }
    // One line per folder, as it is met, above the progress line.
    void FolderNotListed(const std::string& folder, ListingProblem problem) override {
        Clear();
        Write(stderr, "plinkard-report: " + folder + ": " + ListingProblemText(problem) + "\n");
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
        // While the folders are counted there is nothing to count toward yet.
        const std::string line = toVisit != 0 ? ProgressLine(counter.Text(), toVisit) : counter.Text();
        // Blank out what a longer earlier line left behind.
        const size_t width = std::max(line.size(), drawnWidth);
        Write(stderr, "\r" + line + std::string(width - line.size(), ' '));
        std::fflush(stderr);
        drawnWidth = width;
    }

    bool visible;
    ProgressCounter counter;
    uint32_t toVisit = 0;
    size_t drawnWidth = 0;
};

int UsageError(const std::string& message) {
    Write(stderr, UsageErrorText(message));
    return 2;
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
    Platform& platform = DefaultPlatform();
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
    case 1: return UsageError("no such folder: " + options.folder);
    case 2: return UsageError("not a folder: " + options.folder);
    default: break;
    }

    // Room for any path: MaxPath counts UTF-16 units on Windows, not bytes.
    CollectedRows rows(std::max(platform.MaxPath(), PATH_TEXT_SIZE));
    CollectedTotals totals;
    ConsoleProgress progress(!options.quiet && StderrIsTerminal());
    Survey survey(&rows, &progress, platform);

    CatchInterrupt();
    survey.SetRoot(root.c_str());
    survey.Prepare();
    const int32_t completed = survey.Run();
    FillResults(survey, &rows, &totals, options.view);

    Report report;
    report.view = options.view;
    report.root = survey.rootPath->Text();
    for (int c = 0; c < COLUMN_COUNT; ++c) report.headers[c] = rows.headers[c];
    report.rows = std::move(rows.rows);
    for (int t = 0; t < 4; ++t) report.totals[t] = totals.totals[t];
    report.folders = survey.foldersSearched;
    report.files = survey.fileCount;
    report.bytes = survey.totalBytes;
    report.seconds = survey.elapsedSeconds;
    report.capacity = survey.diskCapacity;
    report.repeatedLinks = survey.repeatedLinks;
    report.completed = completed != 0;

    const std::string out = FormatReport(report, options.format);
    Write(stdout, out);
    std::fflush(stdout);
    // Standard output of tsv and csv holds the rows alone.
    if (options.format == ReportFormat::Tsv || options.format == ReportFormat::Csv) {
        Write(stderr, TotalsLine(report) + "\n");
    }
    if (!report.completed) {
        Write(stderr, SURVEY_NOT_COMPLETE_TEXT "\n");
        return 1;
    }
    if (std::ferror(stdout)) {
        Write(stderr, "plinkard-report: the report could not be written\n");
        return 1;
    }
    return 0;
}

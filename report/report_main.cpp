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
#include "results/export_text.h"
#include "results/progress_texts.h"
#include "results/result_rows.h"
#include "results/survey_document.h"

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

// Numbers the icons of new types as the list's image lists would; the
// report shows none.
class CountedIcons final : public IconSink {
public:
    // The list's image lists start with the default icon at 0.
    int AddIcon(IconHandle, int large) override { return large ? ++largeIcons : ++smallIcons; }

private:
    int largeIcons = 0;
    int smallIcons = 0;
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

    CountedIcons icons;
    ConsoleProgress progress(!options.quiet && StderrIsTerminal());
    Survey survey(&icons, &progress, platform);
    survey.walkThreads = options.threads;

    CatchInterrupt();
    survey.SetRoot(options.folder.c_str());
    survey.Prepare();
    const bool completed = survey.Run() != 0;

    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) {
        if (options.view == mode || options.view == REPORT_ALL_VIEWS) views.push_back(ViewOf(mode, TalliesOf(survey, mode)));
    }
    const SurveyDocument report = DocumentOf(survey, std::move(views));

    const std::string out = FormatReport(report, options.format);
    Write(stdout, out);
    std::fflush(stdout);
    // Standard output of tsv and csv holds the rows alone.
    if (options.format == ReportFormat::Tsv || options.format == ReportFormat::Csv) {
        Write(stderr, TotalsLine(report) + "\n");
    }
    if (!completed) {
        Write(stderr, SURVEY_NOT_COMPLETE_TEXT "\n");
        return 1;
    }
    if (std::ferror(stdout)) {
        Write(stderr, "plinkard-report: the report could not be written\n");
        return 1;
    }
    return 0;
}

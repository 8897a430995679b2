// The Windows report command, run as a program under Wine, against the
// survey as the window runs it in this process.
#include <windows.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/survey.h"
#include "res/resource.h"
#include "tests/native/fake_platform.h"

namespace {

std::wstring Utf8(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::string Ansi(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), length, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(length - 1));
    return ansi;
}

std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Long(folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + L"\\" + name);
            else DeleteFileW(Long(folder + L"\\" + name).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(Long(folder).c_str());
}

class Fixture {
public:
    Fixture() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring base = temp;
        if (!base.empty() && base.back() == L'\\') base.pop_back();
        for (unsigned n = GetTickCount() ^ (GetCurrentProcessId() << 8);; ++n) {
            root = base + L"\\plinkard-report-" + std::to_wstring(n);
            if (CreateDirectoryW(root.c_str(), nullptr)) break;
        }
        rootA = Ansi(root);
        // The names of real trees that the code page cannot all hold.
        Folder(Utf8("\xe6\x97\xa5\xe6\x9c\xac"));
        Folder(Utf8("caf\xc3\xa9"));
        Folder(L"plain, with comma");
        File(Utf8("\xe6\x97\xa5\xe6\x9c\xac\\inner.txt"), 3000);
        File(Utf8("caf\xc3\xa9\\menu.ini"), 4000);
        File(Utf8("\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt"), 7);
        File(L"plain, with comma\\a.qqq", 65537);
        File(L"README", 1025);
    }
    ~Fixture() { RemoveTree(root); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void Folder(const std::wstring& relative) {
        EXPECT_TRUE(CreateDirectoryW(Long(root + L"\\" + relative).c_str(), nullptr));
    }
    void File(const std::wstring& relative, size_t size) {
        HANDLE file = CreateFileW(Long(root + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        const std::string bytes(size, 'x');
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(file);
    }

    std::wstring root;
    std::string rootA;
};

struct Outcome {
    std::string out;
    std::string err;
    DWORD exitCode = 0xFFFFFFFF;
};

std::string ReadAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

std::string WithoutReturns(std::string text) {
    std::string plain;
    for (char c : text) {
        if (c != '\r') plain += c;
    }
    return plain;
}

// The report program of this build; the build gives its path as Z: sees it.
std::string ReportProgram() {
    std::string path = "Z:" + std::string(PLINKARD_REPORT_PATH);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

Outcome RunReport(const std::string& arguments) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::string command = "\"" + ReportProgram() + "\" " + arguments;
    PROCESS_INFORMATION process = {};
    Outcome outcome;
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    EXPECT_TRUE(started) << command;
    if (started) {
        std::thread errors([&] { outcome.err = WithoutReturns(ReadAll(errRead)); });
        outcome.out = WithoutReturns(ReadAll(outRead));
        errors.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &outcome.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The rows and totals the window shows for the same survey, as tsv lines.
struct Shown {
    std::vector<std::string> lines;
    std::vector<std::string> totals;
};

Shown ShownInProcess(const std::string& root, int view) {
    fake::RecordingResults results;
    fake::RecordingStatus status;
    Survey survey(&results, &status, DefaultPlatform());
    survey.SetRoot(root.c_str());
    survey.Prepare(nullptr, nullptr);
    EXPECT_EQ(survey.Run(), 1);
    status.log.clear();
    survey.FillResults(view);
    Shown shown;
    shown.lines.push_back(std::string(view == VIEW_BYTYPE ? "Type" : "Folder") +
                          "\tFiles\tSize\tAverage\t% Total\t% Disk");
    for (const auto& [node, index] : results.rows) {
        char name[260];
        char text[6][64];
        node->GetNameText(name);
        node->GetCountText(text[1]);
        node->GetTotalText(text[2]);
        node->GetAverageText(text[3]);
        node->GetShareOfTotalText(text[4]);
        node->GetShareOfDiskText(text[5]);
        std::string line = name;
        for (int c = 1; c < 6; ++c) line += std::string("\t") + text[c];
        shown.lines.push_back(line);
    }
    for (const std::string& entry : status.log) {
        if (entry.size() > 6 && entry.compare(0, 4, "part") == 0 && entry[4] >= '0' && entry[4] <= '3') {
            shown.totals.push_back(entry.substr(6));
        }
    }
    return shown;
}

} // namespace

TEST(Win32Report, RowsAndTotalsAreTheWindowsOnTheSameTree) {
    Fixture tree;
    struct Case {
        const char* view;
        int mode;
    };
    for (const Case& c : {Case{"type", VIEW_BYTYPE}, Case{"folder", VIEW_BYFOLDER}, Case{"root", VIEW_BYROOTFOLDER}}) {
        SCOPED_TRACE(c.view);
        const Shown shown = ShownInProcess(tree.rootA, c.mode);
        const Outcome outcome = RunReport(std::string("--format tsv --view ") + c.view + " \"" + tree.rootA + "\"");
        EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
        EXPECT_EQ(Lines(outcome.out), shown.lines);
        ASSERT_EQ(shown.totals.size(), 4u);
        const std::vector<std::string> err = Lines(outcome.err);
        ASSERT_FALSE(err.empty());
        const std::string fixed = shown.totals[0] + "   " + shown.totals[1] + "   " + shown.totals[2] + "   ";
        EXPECT_EQ(err.back().substr(0, fixed.size()), fixed) << outcome.err;
    }
    const Shown folders = ShownInProcess(tree.rootA, VIEW_BYFOLDER);
    EXPECT_EQ(folders.lines.size(), 1u + 4u) << "every folder, the one named in another script too";
    EXPECT_EQ(folders.totals[1], "5 files");
}

TEST(Win32Report, UsageErrorsAndAnIncompleteWalk) {
    Fixture tree;
    struct Case {
        std::string arguments;
        DWORD exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"", 2, "plinkard-report: no folder named"},
        {"--format xml \"" + tree.rootA + "\"", 2, "plinkard-report: unknown format 'xml'"},
        {"\"" + tree.rootA + "\\README\"", 2, "plinkard-report: not a folder: " + tree.rootA + "\\README"},
        {"\"" + tree.rootA + "\\absent\"", 2, "plinkard-report: no such folder: " + tree.rootA + "\\absent"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunReport(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(outcome.out, "") << c.arguments;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }

    // A folder past 260 characters cannot be surveyed: the rows gathered are
    // still printed, and the exit code says the walk did not complete.
    std::wstring deep;
    for (int level = 0; level < 7; ++level) {
        deep += (level == 0 ? L"" : L"\\") + std::wstring(40, L'd');
        tree.Folder(deep);
    }
    const Outcome outcome = RunReport("--format tsv --view folder \"" + tree.rootA + "\"");
    EXPECT_EQ(outcome.exitCode, 1u);
    EXPECT_EQ(Lines(outcome.err).back(), "Search cancelled or failed to complete");
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_GE(lines.size(), 1u + 4u);
    EXPECT_EQ(lines[1].substr(0, tree.rootA.size() + 1), tree.rootA + "\t") << "the root's row first";
}

#pragma once
// Shared by the Wine tests and the GUI tests: fixture trees made with the
// wide-character calls (so they can hold names the ANSI code page cannot),
// and the report program run as a child process with its output captured.
// PLINKARD_REPORT_PATH is the built report's path.
#include <windows.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/names_tree.h"

namespace win32test {

inline std::wstring Wide(const std::string& text, UINT codePage = CP_ACP) {
    const int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

inline std::string Ansi(const std::wstring& text, UINT codePage = CP_ACP) {
    const int length = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, ansi.data(), length, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(length - 1));
    return ansi;
}

// Names of the fixture in UTF-8, so the source says what they are.
inline std::wstring Utf8(const char* text) { return Wide(text, CP_UTF8); }

inline std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Long(folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (isFolder && !isLink) {
                RemoveTree(path);
            } else if (!DeleteFileW(Long(path).c_str())) {
                RemoveDirectoryW(Long(path).c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(Long(folder).c_str());
}

// A fresh folder under the temporary folder, removed with all it holds.
class WineTree {
public:
    WineTree() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring base = temp;
        if (!base.empty() && base.back() == L'\\') base.pop_back();
        for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
            root = base + L"\\plinkard-wine-" + std::to_wstring(n);
            if (CreateDirectoryW(root.c_str(), nullptr)) break;
        }
        rootA = Ansi(root);
    }
    ~WineTree() { RemoveTree(root); }
    WineTree(const WineTree&) = delete;
    WineTree& operator=(const WineTree&) = delete;

    std::wstring Path(const std::wstring& relative) const { return root + L"\\" + relative; }

    void Folder(const std::wstring& relative) const {
        ASSERT_TRUE(CreateDirectoryW(Long(Path(relative)).c_str(), nullptr)) << Ansi(relative);
    }

    // Written when small; past a megabyte only its length is set, which
    // Wine turns into a sparse file.
    void File(const std::wstring& relative, uint64_t size) const {
        HANDLE file = CreateFileW(Long(Path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << Ansi(relative);
        if (size <= (1u << 20)) {
            const std::string bytes(static_cast<size_t>(size), 'x');
            DWORD written = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            EXPECT_EQ(written, bytes.size());
        } else {
            LARGE_INTEGER end;
            end.QuadPart = static_cast<LONGLONG>(size);
            EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
            EXPECT_TRUE(SetEndOfFile(file));
        }
        CloseHandle(file);
    }

    std::wstring root;
    std::string rootA;
};

// The tree of names in several scripts (tests/names_tree.h), made with the
// wide calls.
class NamesFixture : public WineTree {
public:
    NamesFixture() {
        for (const names::Entry& entry : names::Tree()) {
            const std::wstring relative = Utf8(names::WithSeparator(entry.path, '\\').c_str());
            if (entry.size == names::kFolder) {
                Folder(relative);
            } else {
                File(relative, static_cast<uint64_t>(entry.size));
            }
        }
    }

    // A path of the tree in the program's texts (UTF-8).
    std::string PathA(const std::string& relative) const { return names::Join(rootA, relative, '\\'); }
};

// The Linux path of a Windows path, empty where Wine does not say.
inline std::string UnixPathOf(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return "";
    char* unix = toUnix(path.c_str());
    if (unix == nullptr) return "";
    std::string text = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Runs the Python statements `script` on the Linux side with sys.argv[1] the
// Linux path of `root` and `args` after it, all as hexadecimal bytes (a[1],
// a[3:] in the script; a[2] is its marker), and waits for it. False when
// that cannot be done here.
inline bool PythonOnLinux(const std::wstring& root, const std::string& script, const std::vector<std::string>& args) {
    const std::string unixRoot = UnixPathOf(root);
    const std::wstring marker = root + L".made";
    if (unixRoot.empty()) return false;
    // Names travel as hexadecimal, so that no quoting can change them.
    std::string command =
        "Z:\\usr\\bin\\python3 -c \"import os,sys;a=[b'']+[bytes.fromhex(x) for x in sys.argv[1:]];r=a[1];" + script +
        ";open(a[2],'wb').close()\" " + Hex(unixRoot) + " " + Hex(unixRoot + ".made");
    for (const std::string& arg : args) command += " " + Hex(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine does not wait for a Linux child; its last act is the marker.
    for (int i = 0; i < 200 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    return DeleteFileW(marker.c_str()) != 0;
}

// Makes under `root`, from the Linux side, entries whose names Windows could
// not make (a '"', a newline, a backslash), or that Windows has not (a
// named pipe): paths relative to `root`, in UTF-8 with '/' between names,
// with a size, or -1 for a folder or kPipe (-2) for a pipe; each folder
// before what it holds. False when that cannot be done here.
constexpr int kPipe = -2;
inline bool MakeOnLinux(const std::wstring& root, const std::vector<std::pair<std::string, int>>& entries) {
    std::vector<std::string> args;
    for (const auto& [relative, size] : entries) {
        args.push_back(relative);
        args.push_back(std::to_string(size));
    }
    return PythonOnLinux(root,
                         "[os.mkdir(r+b'/'+h) if int(n)==-1 else os.mkfifo(r+b'/'+h) if int(n)==-2 "
                         "else open(r+b'/'+h,'wb').write(b'x'*int(n)) for h,n in zip(a[3::2],a[4::2])]",
                         args);
}

// Makes under `root`, from the Linux side, symbolic links: each a path
// relative to `root` and what it leads to, as `ln -s` takes them.
inline bool LinkOnLinux(const std::wstring& root, const std::vector<std::pair<std::string, std::string>>& links) {
    std::vector<std::string> args;
    for (const auto& [relative, target] : links) {
        args.push_back(relative);
        args.push_back(target);
    }
    return PythonOnLinux(root, "[os.symlink(t,r+b'/'+h) for h,t in zip(a[3::2],a[4::2])]", args);
}

struct Outcome {
    std::string out;
    std::string err;
    DWORD exitCode = 0xFFFFFFFF;
};

inline std::string ReadAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}

inline std::string WithoutReturns(std::string text) {
    std::string plain;
    for (char c : text) {
        if (c != '\r') plain += c;
    }
    return plain;
}

// The report program of this build; the build gives its path as Z: sees it.
inline std::string ReportProgram() {
    std::string path = "Z:" + std::string(PLINKARD_REPORT_PATH);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

inline Outcome RunReport(const std::string& arguments) {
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

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The texts of the report's tsv lines, its escapes read back: \\, \t, \n,
// \r and \x with two hexadecimal digits.
inline std::vector<std::string> TsvTexts(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text)) {
        std::string plain;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 >= line.size()) {
                plain += line[i];
                continue;
            }
            const char e = line[++i];
            if (e == 'x' && i + 2 < line.size()) {
                plain += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                plain += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            }
        }
        lines.push_back(plain);
    }
    return lines;
}

} // namespace win32test

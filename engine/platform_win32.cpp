#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <iterator>
#include <string>

#include "engine/platform.h"
#include "engine/platform_win32.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "engine/wide_text.h"

uint64_t WholeFileSize(uint32_t high, uint32_t low) { return (static_cast<uint64_t>(high) << 32) | low; }

bool ShellKnowsNoNameFor(const char* answer, const char* extension) {
    if (answer[0] == '\0') {
        return true;
    }
    // What the shell makes up for an extension no one registered: "json
    // file" or ".json file" ("JSON File" on Windows), "File" without one.
    std::string madeUp = std::string(extension) + " file";
    if (lstrcmpiA(answer, madeUp.c_str()) == 0 || lstrcmpiA(answer, ("." + madeUp).c_str()) == 0) {
        return true;
    }
    return extension[0] == '\0' && lstrcmpiA(answer, "File") == 0;
}

std::string ShellQueryName(const char* fileName) {
    const char* extension = ExtensionOf(fileName);
    return extension[0] == '\0' ? std::string("x") : std::string("x.") + extension;
}

bool DriveRootOf(const char* rootPath, char* root) {
    // "\Data" (as "/Data" is spelt) is on the current drive, whose root is "\".
    if (rootPath[0] == '\\' && rootPath[1] != '\\' && rootPath[1] != '\0') {
        root[0] = '\\';
        root[1] = '\0';
        return true;
    }
    if (rootPath[0] == '\0' || rootPath[1] == '\0') {
        root[0] = '\0';
        return false;
    }
    root[0] = rootPath[0];
    root[1] = rootPath[1];
    root[2] = '\\';
    root[3] = '\0';
    return true;
}

bool EndsWithBackslash(const char* path, unsigned codePage) {
    const size_t length = std::strlen(path);
    if (length == 0) return false;
    // CharPrevExA with the process's code page is CharPrevA; the code page is
    // a parameter so that the rule can be checked for any of them.
    const char* last = CharPrevExA(static_cast<WORD>(codePage), path, path + length, 0);
    return last == path + length - 1 && *last == '\\';
}

size_t CharacterLengthIn(const char* at, unsigned codePage) {
    const char* next = CharNextExA(static_cast<WORD>(codePage), at, 0);
    return next > at ? static_cast<size_t>(next - at) : 1;
}

bool NameEndsBeyondPaths(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return name[length - 1] == '.' || name[length - 1] == ' ';
}

const char* UsableName(const char* longName, const char* shortName, bool isFolder, bool lost) {
    // A backslash that a Linux name may hold would make a path read two
    // names, and perhaps reach another folder.
    const bool unusable = lost || NameEndsBeyondPaths(longName) || std::strchr(longName, '\\') != nullptr;
    // A dot folder keeps its name: a short name drops the dot, and the walk,
    // which skips dot folders, would then count all beneath it.
    const bool dotFolder = longName[0] == '.';
    return isFolder && unusable && !dotFolder && shortName[0] != '\0' ? shortName : longName;
}

namespace {

const wchar_t kPattern[] = L"\\*.*";

class Win32Listing final : public FolderListing {
public:
    Win32Listing(HANDLE find, const WIN32_FIND_DATAW& first, unsigned codePage)
        : find(find), data(first), codePage(codePage) {}
    ~Win32Listing() override { FindClose(find); }
    Win32Listing(const Win32Listing&) = delete;
    Win32Listing& operator=(const Win32Listing&) = delete;

    bool Next(FolderEntry& entry) override {
        if (started && !FindNextFileW(find, &data)) {
            endedEarly = GetLastError() != ERROR_NO_MORE_FILES;
            return false;
        }
        started = true;
        entry.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.size = entry.isFolder ? 0 : WholeFileSize(data.nFileSizeHigh, data.nFileSizeLow);
        // FILETIME counts 100 ns from 1601.
        const uint64_t ticks = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                               data.ftLastWriteTime.dwLowDateTime;
        entry.modified = ticks != 0 ? static_cast<int64_t>(ticks / 10000000) - 11644473600LL : 0;
        // The wide name is whole whatever its length; the A structures would
        // cut one whose UTF-8 form passes 259 bytes. A folder whose name the
        // code page cannot hold, or that a path cannot hold, cannot be opened
        // by it; its short name still leads into it.
        const bool lost = !NarrowText(data.cFileName, codePage, &longName);
        NarrowText(data.cAlternateFileName, codePage, &shortName);
        entry.name = UsableName(longName.c_str(), shortName.c_str(), entry.isFolder, lost);
        // Any other folder that its long name does not open may still open
        // by its short name.
        entry.shortName = entry.isFolder ? shortName.c_str() : "";
        return true;
    }

    bool EndedEarly() const override { return endedEarly; }

private:
    HANDLE find;
    WIN32_FIND_DATAW data;
    unsigned codePage;
    bool started = false;
    bool endedEarly = false;
    std::string longName;
    std::string shortName;
};

class Win32Platform final : public Platform {
public:
    explicit Win32Platform(unsigned codePage) : codePage(codePage) {}

    char Separator() const override { return '\\'; }
    // Windows counts its path limit in UTF-16 units, not in bytes.
    int32_t MaxPath() const override { return MAX_PATH; }
    int32_t LongestFolder() const override { return MAX_PATH - static_cast<int32_t>(std::size(kPattern)); }
    // Up to 4 threads: under Wine directory reads share one lock, yet the
    // listing threads still gain by working while the survey's own thread
    // asks the shell about each new type.
    uint32_t WalkThreads() const override {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const DWORD cores = system.dwNumberOfProcessors;
        return cores < 1 ? 1 : cores > 4 ? 4 : static_cast<uint32_t>(cores);
    }
    size_t PathUnits(const char* path, size_t bytes) const override {
        if (bytes == 0) return 0;
        const int units = MultiByteToWideChar(codePage, 0, path, static_cast<int>(bytes), nullptr, 0);
        return units > 0 ? static_cast<size_t>(units) : bytes;
    }
    bool EndsWithSeparator(const char* path) const override { return EndsWithBackslash(path, codePage); }
    size_t CharacterLength(const char* at) const override { return CharacterLengthIn(at, codePage); }

    std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) override {
        const std::wstring wide = WideText(folder, codePage);
        if (wide.size() > static_cast<size_t>(LongestFolder())) {
            return Refuse(problem, ListingProblem::PathTooLong);
        }
        WIN32_FIND_DATAW first;
        const HANDLE find = FindFirstFileW((wide + kPattern).c_str(), &first);
        if (find == INVALID_HANDLE_VALUE) {
            return Refuse(problem, ProblemOf(GetLastError()));
        }
        return std::make_unique<Win32Listing>(find, first, codePage);
    }

    // The shell is asked about a name made of the extension alone, with the
    // attributes of a plain file: it then names the type from the registry
    // and never reads the folder, which by the file's path it would list
    // again for every answer. So a type row shows the type's own icon, and
    // the extension is the key, in either case.
    void TypeKey(const char* fileName, std::string* key) const override {
        key->assign(ExtensionOf(fileName));
        for (char& c : *key) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        }
    }

    // The icon's place in the shell's own image list comes with the name, so
    // the icons themselves are fetched once for each different picture.
    bool GetTypeName(const char*, const char* fileName, char* typeName, int32_t* iconKey) override {
        SHFILEINFOW info;
        std::memset(&info, 0, sizeof info);
        info.iIcon = -1;
        const std::wstring query = WideText(ShellQueryName(fileName).c_str(), codePage);
        const DWORD_PTR answered = SHGetFileInfoW(query.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                                  SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
        if (iconKey != nullptr) {
            *iconKey = answered != 0 && info.iIcon >= 0 ? info.iIcon : -1;
        }
        if (answered == 0) {
            return false;
        }
        info.szTypeName[std::size(info.szTypeName) - 1] = L'\0';
        std::string name;
        NarrowText(info.szTypeName, codePage, &name);
        // Where the shell has only a name it made up, the walk's own name for
        // such a type serves, the same in every build.
        if (ShellKnowsNoNameFor(name.c_str(), ExtensionOf(fileName))) {
            return false;
        }
        CopyBoundedText(typeName, name.c_str(), 80);
        return true;
    }

    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) override {
        const char* cut = std::strrchr(fullPath, '\\');
        const std::wstring query = WideText(ShellQueryName(cut != nullptr ? cut + 1 : fullPath).c_str(), codePage);
        *large = FetchIcon(query, SHGFI_ICON);
        *small = FetchIcon(query, SHGFI_ICON | SHGFI_SMALLICON);
    }

    void DestroyIcon(IconHandle icon) override {
        if (icon != nullptr) {
            ::DestroyIcon(static_cast<HICON>(icon));
        }
    }

    bool GetDriveCapacity(const char* rootPath, uint64_t* bytes) override {
        uint64_t available = 0;
        return DriveSpace(rootPath, &available, bytes);
    }

    bool GetDriveFreeSpace(const char* rootPath, uint64_t* bytes) override {
        // What this user may still fill, where quotas apply.
        uint64_t total = 0;
        return DriveSpace(rootPath, bytes, &total);
    }

    uint32_t TickCount() override { return GetTickCount(); }

private:
    // The space of the drive that holds `rootPath`: free to this user, and in all.
    bool DriveSpace(const char* rootPath, uint64_t* available, uint64_t* total) const {
        char root[4];
        if (!DriveRootOf(rootPath, root)) {
            return false;
        }
        ULARGE_INTEGER availableBytes, totalBytes, freeBytes;
        if (!GetDiskFreeSpaceExW(WideText(root, codePage).c_str(), &availableBytes, &totalBytes, &freeBytes)) {
            return false;
        }
        *available = availableBytes.QuadPart;
        *total = totalBytes.QuadPart;
        return true;
    }

    static std::unique_ptr<FolderListing> Refuse(ListingProblem* problem, ListingProblem why) {
        if (problem != nullptr) *problem = why;
        return nullptr;
    }
    static ListingProblem ProblemOf(DWORD error) {
        switch (error) {
        case ERROR_ACCESS_DENIED: return ListingProblem::AccessDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH: return ListingProblem::NotFound;
        case ERROR_DIRECTORY: return ListingProblem::NotAFolder;
        case ERROR_FILENAME_EXCED_RANGE: return ListingProblem::PathTooLong;
        default: return ListingProblem::Failed;
        }
    }

    static IconHandle FetchIcon(const std::wstring& query, UINT flags) {
        SHFILEINFOW info;
        std::memset(&info, 0, sizeof info);
        if (SHGetFileInfoW(query.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, flags | SHGFI_USEFILEATTRIBUTES) ==
            0) {
            return nullptr;
        }
        return info.hIcon;
    }

    unsigned codePage;
};

} // namespace

std::unique_ptr<Platform> MakeWin32Platform(unsigned codePage) { return std::make_unique<Win32Platform>(codePage); }

Platform& DefaultPlatform() {
    static Win32Platform platform(ProgramCodePage());
    return platform;
}

std::string FoldNameCase(const char* text) {
    // Through UTF-16, so that a character whose lower case takes another
    // number of bytes in the code page (possible in UTF-8) comes out whole.
    std::wstring wide = WideText(text);
    if (wide.empty()) return text;
    CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    std::string folded;
    NarrowText(wide.c_str(), ProgramCodePage(), &folded);
    return folded.empty() ? std::string(text) : folded;
}

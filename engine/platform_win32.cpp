#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "engine/platform.h"
#include "engine/platform_win32.h"
#include "engine/tally.h"

uint64_t WholeFileSize(uint32_t high, uint32_t low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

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

bool NameLostInCodePage(const char* name) {
    return std::strchr(name, '?') != nullptr;
}

bool NameEndsBeyondPaths(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return name[length - 1] == '.' || name[length - 1] == ' ';
}

const char* UsableName(const char* longName, const char* shortName, bool isFolder) {
    // A backslash that a Linux name may hold would make a path read two
    // names, and perhaps reach another folder.
    const bool unusable =
        NameLostInCodePage(longName) || NameEndsBeyondPaths(longName) || std::strchr(longName, '\\') != nullptr;
    // A dot folder keeps its name: a short name drops the dot, and the walk,
    // which skips dot folders, would then count all beneath it.
    const bool dotFolder = longName[0] == '.';
    return isFolder && unusable && !dotFolder && shortName[0] != '\0' ? shortName : longName;
}

namespace {

const int32_t kMaxPath = MAX_PATH;
const char kPattern[] = "\\*.*";

class Win32Listing final : public FolderListing {
public:
    Win32Listing(HANDLE find, const WIN32_FIND_DATAA& first) : find(find), data(first) {}
    ~Win32Listing() override { FindClose(find); }
    Win32Listing(const Win32Listing&) = delete;
    Win32Listing& operator=(const Win32Listing&) = delete;

    bool Next(FolderEntry& entry) override {
        if (started && !FindNextFileA(find, &data)) {
            endedEarly = GetLastError() != ERROR_NO_MORE_FILES;
            return false;
        }
        started = true;
        entry.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.size = entry.isFolder ? 0 : WholeFileSize(data.nFileSizeHigh, data.nFileSizeLow);
        // A folder whose long name did not survive the code page, or that a
        // path cannot hold, cannot be opened by it; its short name still
        // leads into it.
        entry.name = UsableName(data.cFileName, data.cAlternateFileName, entry.isFolder);
        // Any other folder that its long name does not open may still open
        // by its short name.
        entry.shortName = entry.isFolder ? data.cAlternateFileName : "";
        return true;
    }

    bool EndedEarly() const override { return endedEarly; }

private:
    HANDLE find;
    WIN32_FIND_DATAA data;
    bool started = false;
    bool endedEarly = false;
};

class Win32Platform final : public Platform {
public:
    char Separator() const override { return '\\'; }
    int32_t MaxPath() const override { return kMaxPath; }
    int32_t LongestFolder() const override { return kMaxPath - static_cast<int32_t>(sizeof kPattern); }
    bool EndsWithSeparator(const char* path) const override { return EndsWithBackslash(path, CP_ACP); }
    size_t CharacterLength(const char* at) const override { return CharacterLengthIn(at, CP_ACP); }

    std::unique_ptr<FolderListing> List(const char* folder) override {
        const size_t length = std::strlen(folder);
        if (length > static_cast<size_t>(LongestFolder())) {
            return nullptr;
        }
        char path[kMaxPath];
        std::memcpy(path, folder, length);
        std::memcpy(path + length, kPattern, sizeof kPattern);
        WIN32_FIND_DATAA first;
        const HANDLE find = FindFirstFileA(path, &first);
        if (find == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return std::make_unique<Win32Listing>(find, first);
    }

    // The shell is asked about a name made of the extension alone, with the
    // attributes of a plain file: it then names the type from the registry
    // and never reads the folder, which by the file's path it would list
    // again for every answer. So a type row shows the type's own icon.
    bool TypeNameDependsOnExtensionOnly() const override { return true; }

    bool GetTypeName(const char*, const char* fileName, char* typeName) override {
        SHFILEINFOA info;
        std::memset(&info, 0, sizeof info);
        const std::string query = ShellQueryName(fileName);
        if (SHGetFileInfoA(query.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                           SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES) == 0) {
            return false;
        }
        // Where the shell has only a name it made up, the walk's own name for
        // such a type serves, the same in every build.
        info.szTypeName[sizeof info.szTypeName - 1] = '\0';
        if (ShellKnowsNoNameFor(info.szTypeName, ExtensionOf(fileName))) {
            return false;
        }
        std::memcpy(typeName, info.szTypeName, sizeof info.szTypeName);
        return true;
    }

    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) override {
        const char* cut = std::strrchr(fullPath, '\\');
        const std::string query = ShellQueryName(cut != nullptr ? cut + 1 : fullPath);
        *large = FetchIcon(query.c_str(), SHGFI_ICON);
        *small = FetchIcon(query.c_str(), SHGFI_ICON | SHGFI_SMALLICON);
    }

    void DestroyIcon(IconHandle icon) override {
        if (icon != nullptr) {
            ::DestroyIcon(static_cast<HICON>(icon));
        }
    }

    bool GetDriveCapacity(const char* rootPath, uint64_t* bytes) override {
        char root[4];
        if (!DriveRootOf(rootPath, root)) {
            return false;
        }
        ULARGE_INTEGER available, total, free;
        if (!GetDiskFreeSpaceExA(root, &available, &total, &free)) {
            return false;
        }
        *bytes = total.QuadPart;
        return true;
    }

    uint32_t TickCount() override { return GetTickCount(); }

private:
    static IconHandle FetchIcon(const char* query, UINT flags) {
        SHFILEINFOA info;
        std::memset(&info, 0, sizeof info);
        if (SHGetFileInfoA(query, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, flags | SHGFI_USEFILEATTRIBUTES) == 0) {
            return nullptr;
        }
        return info.hIcon;
    }
};

} // namespace

Platform& DefaultPlatform() {
    static Win32Platform platform;
    return platform;
}

std::string FoldNameCase(const char* text) {
    // Through UTF-16, so that a character whose lower case takes another
    // number of bytes in the code page (possible in UTF-8) comes out whole.
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (wideLength <= 1) return text;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], wideLength);
    CharLowerBuffW(&wide[0], static_cast<DWORD>(wideLength - 1));
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return text;
    std::string folded(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &folded[0], length, nullptr, nullptr);
    folded.resize(static_cast<size_t>(length - 1));
    return folded;
}

#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "engine/platform.h"
#include "engine/platform_win32.h"

uint64_t WholeFileSize(uint32_t high, uint32_t low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

void UnregisteredTypeName(const char* fileName, char* typeName) {
    const char* dot = std::strrchr(fileName, '.');
    if (dot == nullptr || dot[1] == '\0') {
        std::strcpy(typeName, "File");
        return;
    }
    static const char suffix[] = " File";
    const size_t room = 79 - (sizeof suffix - 1);
    size_t length = std::strlen(dot + 1);
    if (length > room) {
        length = room;
    }
    std::memcpy(typeName, dot + 1, length);
    typeName[length] = '\0';
    CharUpperBuffA(typeName, static_cast<DWORD>(length));
    std::strcat(typeName, suffix);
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

bool NameLostInCodePage(const char* name) {
    return std::strchr(name, '?') != nullptr;
}

bool NameEndsBeyondPaths(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return name[length - 1] == '.' || name[length - 1] == ' ';
}

const char* UsableName(const char* longName, const char* shortName, bool isFolder) {
    const bool unusable = NameLostInCodePage(longName) || NameEndsBeyondPaths(longName);
    // A dot folder keeps its name: a short name drops the dot, and the walk,
    // which skips dot folders, would then count all beneath it.
    const bool dotFolder = longName[0] == '.';
    return isFolder && unusable && !dotFolder && shortName[0] != '\0' ? shortName : longName;
}

namespace {

const int32_t kMaxPath = MAX_PATH;

class Win32Listing final : public FolderListing {
public:
    Win32Listing(HANDLE find, const WIN32_FIND_DATAA& first) : find(find), data(first) {}
    ~Win32Listing() override { FindClose(find); }
    Win32Listing(const Win32Listing&) = delete;
    Win32Listing& operator=(const Win32Listing&) = delete;

    bool Next(FolderEntry& entry) override {
        if (started && !FindNextFileA(find, &data)) {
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
        return true;
    }

private:
    HANDLE find;
    WIN32_FIND_DATAA data;
    bool started = false;
};

class Win32Platform final : public Platform {
public:
    char Separator() const override { return '\\'; }
    int32_t MaxPath() const override { return kMaxPath; }

    std::unique_ptr<FolderListing> List(const char* folder) override {
        static const char pattern[] = "\\*.*";
        const size_t length = std::strlen(folder);
        if (length + sizeof pattern > static_cast<size_t>(kMaxPath)) {
            return nullptr;
        }
        char path[kMaxPath];
        std::memcpy(path, folder, length);
        std::memcpy(path + length, pattern, sizeof pattern);
        WIN32_FIND_DATAA first;
        const HANDLE find = FindFirstFileA(path, &first);
        if (find == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return std::make_unique<Win32Listing>(find, first);
    }

    bool TypeNameDependsOnExtensionOnly() const override { return true; }

    // A file whose name was lost in the code page is still asked for by its
    // full path: the shell takes each '?' as a wildcard that matches the file
    // itself. SHGFI_USEFILEATTRIBUTES would not touch the file, but it names
    // a type differently (".txt file" where the path gives "txt file") and
    // would split one kind of file into two.
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName) override {
        SHFILEINFOA info;
        std::memset(&info, 0, sizeof info);
        if (SHGetFileInfoA(fullPath, 0, &info, sizeof info, SHGFI_TYPENAME) == 0) {
            return false;
        }
        // Success with an empty name happens for some registered extensions;
        // dropping those files would lose them from every total.
        if (info.szTypeName[0] == '\0') {
            UnregisteredTypeName(fileName, typeName);
            return true;
        }
        std::memcpy(typeName, info.szTypeName, sizeof info.szTypeName);
        typeName[sizeof info.szTypeName - 1] = '\0';
        return true;
    }

    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) override {
        *large = FetchIcon(fullPath, SHGFI_ICON);
        *small = FetchIcon(fullPath, SHGFI_ICON | SHGFI_SMALLICON);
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
    static IconHandle FetchIcon(const char* fullPath, UINT flags) {
        SHFILEINFOA info;
        std::memset(&info, 0, sizeof info);
        if (SHGetFileInfoA(fullPath, 0, &info, sizeof info, flags) == 0) {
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

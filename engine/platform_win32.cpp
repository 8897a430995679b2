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

// The attributes of a placeholder whose data a cloud service keeps (Windows
// 10 1709 and later), which these headers do not name yet.
constexpr uint32_t kRecallOnOpen = 0x40000;
constexpr uint32_t kRecallOnDataAccess = 0x400000;

} // namespace

bool DataNotHere(uint32_t attributes) {
    return (attributes & (kRecallOnDataAccess | kRecallOnOpen | FILE_ATTRIBUTE_OFFLINE)) != 0;
}

uint64_t BytesOnDisk(const DirectoryRecord& record, const std::function<bool(uint64_t*)>& compressedSize) {
    if (DataNotHere(record.attributes)) return record.allocationSize;
    uint64_t compressed = 0;
    if ((record.attributes & (FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_SPARSE_FILE)) != 0 &&
        compressedSize(&compressed))
        return compressed;
    return record.allocationSize;
}

namespace {

// Its length as the folder's listing pattern had it, "\*.*": a folder path
// still leaves that much room below the path limit.
const wchar_t kPattern[] = L"\\*.*";

// The records of a folder opened with FILE_LIST_DIRECTORY, 64 KB at a time:
// each entry's names, attributes, size, allocation and file id in one pass.
class FileSystemReader final : public DirectoryReader {
public:
    explicit FileSystemReader(HANDLE folder) : folder(folder), buffer(std::move(spare)) {
        if (!buffer) buffer.reset(new uint64_t[kBufferBytes / sizeof(uint64_t)]);
    }
    ~FileSystemReader() override {
        CloseHandle(folder);
        if (!spare) spare = std::move(buffer);
    }
    FileSystemReader(const FileSystemReader&) = delete;
    FileSystemReader& operator=(const FileSystemReader&) = delete;

    // The first records, so that a handle that is no folder's is refused
    // at once; the Windows error when it is, else 0.
    DWORD Start() {
        if (Fill()) return 0;
        return endedEarly ? firstError : 0;
    }

    bool Next(DirectoryRecord& record) override {
        if (at == nullptr && !Fill()) return false;
        const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
        record.name = info->FileName;
        record.nameLength = info->FileNameLength / sizeof(wchar_t);
        record.shortName = info->ShortName;
        record.shortNameLength = static_cast<size_t>(info->ShortNameLength) / sizeof(wchar_t);
        record.attributes = info->FileAttributes;
        record.reparseTag = (info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? info->EaSize : 0;
        record.size = static_cast<uint64_t>(info->EndOfFile.QuadPart);
        record.allocationSize = static_cast<uint64_t>(info->AllocationSize.QuadPart);
        record.fileId = static_cast<uint64_t>(info->FileId.QuadPart);
        record.lastWriteTime = static_cast<uint64_t>(info->LastWriteTime.QuadPart);
        at = info->NextEntryOffset != 0 ? at + info->NextEntryOffset : nullptr;
        return true;
    }

    bool EndedEarly() const override { return endedEarly; }

private:
    static constexpr size_t kBufferBytes = 65536;

    bool Fill() {
        if (done) return false;
        if (!GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer.get(), kBufferBytes)) {
            const DWORD error = GetLastError();
            done = true;
            // An empty folder (a drive's root may hold no entry at all)
            // answers its first question so.
            endedEarly = error != ERROR_NO_MORE_FILES && !(first && error == ERROR_FILE_NOT_FOUND);
            if (first) firstError = error;
            return false;
        }
        first = false;
        at = reinterpret_cast<const char*>(buffer.get());
        return true;
    }

    // A thread lists one folder after another: each reader takes the buffer
    // the last one left, rather than 64 KB more from the heap.
    static thread_local std::unique_ptr<uint64_t[]> spare;

    HANDLE folder;
    std::unique_ptr<uint64_t[]> buffer; // 8-byte aligned, as the records need
    const char* at = nullptr;           // the next record in the buffer; null when it is used up
    bool first = true;
    bool done = false;
    bool endedEarly = false;
    DWORD firstError = 0;
};

thread_local std::unique_ptr<uint64_t[]> FileSystemReader::spare;

class FileSystemSource final : public DirectorySource {
public:
    std::unique_ptr<DirectoryReader> Open(const std::wstring& path, uint32_t* error) override {
        // Shared every way, so that a folder another program has open is listed all the same.
        const HANDLE folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE) {
            *error = GetLastError();
            return nullptr;
        }
        auto reader = std::make_unique<FileSystemReader>(folder);
        if (const DWORD refused = reader->Start()) {
            *error = refused;
            return nullptr;
        }
        return reader;
    }

    bool CompressedSize(const std::wstring& path, uint64_t* bytes) override {
        DWORD high = 0;
        const DWORD low = GetCompressedFileSizeW(path.c_str(), &high);
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
        *bytes = WholeFileSize(high, low);
        return true;
    }
};

class Win32Listing final : public FolderListing {
public:
    Win32Listing(std::unique_ptr<DirectoryReader> reader, std::wstring folder, unsigned codePage,
                 DirectorySource& source)
        : reader(std::move(reader)), folder(std::move(folder)), codePage(codePage), source(source) {}

    bool Next(FolderEntry& entry) override {
        DirectoryRecord record;
        if (!reader->Next(record)) return false;
        wideName.assign(record.name, record.nameLength);
        wideShortName.assign(record.shortName, record.shortNameLength);
        const uint32_t attributes = record.attributes;
        entry.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A mount point or junction leads to another volume, or elsewhere on
        // this one; the walk never enters it, but counts it.
        entry.otherFileSystem = entry.isFolder && entry.isLink && record.reparseTag == IO_REPARSE_TAG_MOUNT_POINT;
        // A folder's '.' entry is the folder itself; what is entered lies on
        // the root's volume, so its number alone tells it apart.
        if (entry.isFolder && wideName == L".") {
            identityKnown = record.fileId != 0;
            identity = FileIdentity{0, record.fileId};
        }
        entry.size = entry.isFolder ? 0 : record.size;
        entry.onlineOnly = !entry.isFolder && DataNotHere(attributes);
        entry.bytesOnDisk = entry.isFolder ? 0 : BytesOnDisk(record, [this](uint64_t* bytes) {
            return source.CompressedSize(folder + L"\\" + wideName, bytes);
        });
        // A link to a file lists as the file it leads to, with its number:
        // any file may be met again.
        entry.mayRepeat = !entry.isFolder && record.fileId != 0;
        entry.identity = FileIdentity{0, record.fileId};
        // FILETIME counts 100 ns from 1601.
        entry.modified = record.lastWriteTime != 0
                             ? static_cast<int64_t>(record.lastWriteTime / 10000000) - 11644473600LL
                             : 0;
        // The wide name is whole whatever its length; the A structures would
        // cut one whose UTF-8 form passes 259 bytes. A folder whose name the
        // code page cannot hold, or that a path cannot hold, cannot be opened
        // by it; its short name still leads into it.
        const bool lost = !NarrowText(wideName.c_str(), codePage, &longName);
        NarrowText(wideShortName.c_str(), codePage, &shortName);
        entry.name = UsableName(longName.c_str(), shortName.c_str(), entry.isFolder, lost);
        // Any other folder that its long name does not open may still open
        // by its short name.
        entry.shortName = entry.isFolder ? shortName.c_str() : "";
        return true;
    }

    bool EndedEarly() const override { return reader->EndedEarly(); }
    // Known once the '.' entry has been read.
    bool Identity(FileIdentity* folderIdentity) const override {
        if (identityKnown) *folderIdentity = identity;
        return identityKnown;
    }

private:
    std::unique_ptr<DirectoryReader> reader;
    std::wstring folder; // as opened, for the paths of compressed files
    unsigned codePage;
    DirectorySource& source;
    std::wstring wideName;
    std::wstring wideShortName;
    std::string longName;
    std::string shortName;
    bool identityKnown = false;
    FileIdentity identity;
};

class Win32Platform final : public Platform {
public:
    Win32Platform(unsigned codePage, DirectorySource* source)
        : codePage(codePage), source(source != nullptr ? *source : fileSystem) {}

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
        // Opened with a separator at its end, so that "C:" is the drive's
        // root rather than its current folder, and "" the current drive's.
        uint32_t error = 0;
        std::unique_ptr<DirectoryReader> reader = source.Open(wide + L"\\", &error);
        if (!reader) {
            return Refuse(problem, ProblemOf(error));
        }
        return std::make_unique<Win32Listing>(std::move(reader), wide, codePage, source);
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
        case ERROR_DIRECTORY:
        // A file opened as a folder refuses to be listed so.
        case ERROR_INVALID_PARAMETER: return ListingProblem::NotAFolder;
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
    FileSystemSource fileSystem;
    DirectorySource& source;
};

} // namespace

std::unique_ptr<Platform> MakeWin32Platform(unsigned codePage, DirectorySource* source) {
    return std::make_unique<Win32Platform>(codePage, source);
}

Platform& DefaultPlatform() {
    static Win32Platform platform(ProgramCodePage(), nullptr);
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

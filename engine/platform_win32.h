#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform.h"

// The pieces of the Win32 platform that hold a rule of their own, exposed so
// the tests can check each rule apart from the shell that feeds it.

// A listing's size from its two 32-bit halves.
uint64_t WholeFileSize(uint32_t high, uint32_t low);

// True when the shell's type name `answer` for `extension` says no more
// than that the type is unknown: empty (some registered extensions have no
// name), or the name it makes up for an unregistered extension ("json file",
// ".json file", "File" for no extension), in any case.
bool ShellKnowsNoNameFor(const char* answer, const char* extension);

// The name the shell is asked about for a file: "x." and the file's
// extension, or "x" for a name without one.
std::string ShellQueryName(const char* fileName);

// The drive root of a survey's root path: its first two characters and '\'
// ("C:\Data" gives "C:\"; "\\server\share" gives "\\\", which no drive
// has), or "\", the current drive's, for a path that begins with one '\'
// ("\Data", which "/Data" is too). False, with `root` empty, when the path
// has fewer than two characters. `root` holds 4 bytes.
bool DriveRootOf(const char* rootPath, char* root);

// True when a path cannot name the entry as listed: Win32 paths drop a
// name's trailing dots and spaces ("apache." would open "apache").
bool NameEndsBeyondPaths(const char* name);

// The name a listed entry is walked by: a folder whose long name was lost in
// the code page (`lost`) or cannot be put in a path (it ends in a dot or
// blank, or holds a backslash, as Linux names may) goes by its short name
// when it has one, unless the name starts with a dot (the walk skips such
// folders by that dot); everything else keeps its long name (a file's size
// and type by extension need no path of its own).
const char* UsableName(const char* longName, const char* shortName, bool isFolder, bool lost);

// One entry of a folder as the directory's records give it
// (FILE_ID_BOTH_DIR_INFO): its names point into the record.
struct DirectoryRecord {
    const wchar_t* name = L"";
    size_t nameLength = 0; // in UTF-16 units
    const wchar_t* shortName = L"";
    size_t shortNameLength = 0;
    uint32_t attributes = 0;
    uint32_t reparseTag = 0; // of a reparse point (the record's EaSize)
    uint64_t size = 0;
    uint64_t allocationSize = 0;
    uint64_t fileId = 0;
    uint64_t lastWriteTime = 0; // FILETIME: 100 ns since 1601; 0 when unknown
};

// A folder opened for its records, read in order.
class DirectoryReader {
public:
    virtual ~DirectoryReader() = default;
    // The next record, valid until the next call; false at the end, or on an
    // error before it (then EndedEarly).
    virtual bool Next(DirectoryRecord& record) = 0;
    virtual bool EndedEarly() const = 0;
};

// Where the Win32 platform reads folders: the file system, or in a test
// records held in memory. These are the only calls of the listing that
// touch the file system.
class DirectorySource {
public:
    virtual ~DirectorySource() = default;
    // Opens the folder at `path` (UTF-16, no pattern) and reads its first
    // records; null with the Windows error in `error` when it cannot be
    // opened or is no folder.
    virtual std::unique_ptr<DirectoryReader> Open(const std::wstring& path, uint32_t* error) = 0;
    // What the compressed or sparse file at `path` takes on disk
    // (GetCompressedFileSizeW, which opens it for its attributes, never for
    // its data); false when unknown.
    virtual bool CompressedSize(const std::wstring& path, uint64_t* bytes) = 0;
};

// Whether a file's attributes say that its data is not on this machine:
// recalled on access or on open (a cloud file's placeholder), or offline.
bool DataNotHere(uint32_t attributes);

// What a file takes on disk by its record: its allocation; for a file
// marked compressed or sparse the compressed size, asked of
// `compressedSize` for those only, and never for a file whose data is not
// here (asking might fetch it).
uint64_t BytesOnDisk(const DirectoryRecord& record, const std::function<bool(uint64_t*)>& compressedSize);

// The Win32 platform for texts in `codePage`: it lists with the wide calls
// and hands names over in that code page, each name by its short one where
// the code page cannot hold it (UsableName); paths it is given are read in
// that code page too. DefaultPlatform() is the one for the process's own
// code page; a test makes one for another code page, as on a Windows that
// ignores the program's manifest, or one that lists `source` (not owned)
// instead of the file system.
std::unique_ptr<Platform> MakeWin32Platform(unsigned codePage, DirectorySource* source = nullptr);

// Whether the last character of `path`, read in code page `codePage`, is a
// backslash. In a double-byte code page (932, 936, 949, 950) the byte 0x5C
// can also be the second half of a character, which ends no folder name.
bool EndsWithBackslash(const char* path, unsigned codePage);
// The bytes of the character at `at` in code page `codePage` (1 or 2).
size_t CharacterLengthIn(const char* at, unsigned codePage);

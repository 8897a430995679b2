#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

// An icon of the shell, opaque to the portable core: an HICON on Windows.
using IconHandle = void*;

// What tells one file or folder apart from every other: the volume it is
// on and its number there.
struct FileIdentity {
    uint64_t volumeId = 0;
    uint64_t fileId = 0;
    bool operator==(const FileIdentity& o) const { return volumeId == o.volumeId && fileId == o.fileId; }
};

// One entry of a folder listing, valid until the next call of Next.
struct FolderEntry {
    // The name to build the entry's path with. Where the platform's own name
    // cannot be used in a path (a long name the ANSI code page cannot hold),
    // this is the usable short name instead.
    const char* name = "";
    bool isFolder = false;
    // A reparse point or symbolic link: never descended into, and counted
    // with its own size rather than its target's.
    bool isLink = false;
    uint64_t size = 0; // the whole size, both halves
    // When it was last written, in seconds since 1970 (UTC); 0 when unknown.
    int64_t modified = 0;
    // What a file takes on its drive (the blocks allocated to it), as the
    // listing tells it: nothing is opened to learn it.
    uint64_t bytesOnDisk = 0;
    // The file's data is not on this machine (a cloud file's placeholder, an
    // offline file): it is never opened, and takes what `bytesOnDisk` says.
    bool onlineOnly = false;
    // Another name that opens the same folder where `name` does not (the
    // Windows short name); empty when there is none.
    const char* shortName = "";
    // A file that may be met again under another name in the same tree (a
    // hard link; on Windows any file, since a link to a file lists as one),
    // and which file it is. False where the platform knows it has one name.
    bool mayRepeat = false;
    FileIdentity identity;
    // A folder where another file system begins that the listing never
    // enters (a Windows mount point or junction).
    bool otherFileSystem = false;
    // The platform named the entry but could not read it (its size, perhaps
    // its kind, is unknown): it is left out, and its folder is not read whole.
    bool unreadable = false;
};

// A moment as the clock on the wall shows it in the process's time zone.
struct LocalTime {
    int32_t year = 1970;
    int32_t month = 1; // 1 to 12
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Why a folder could not be listed, or not whole, in the program's words
// (ListingProblemText).
enum class ListingProblem {
    None,
    AccessDenied, // no permission to read or enter it
    NotFound,     // gone, or a path that leads nowhere
    NotAFolder,
    PathTooLong,     // its path, or an entry's, would not fit the platform's limit
    EndedEarly,      // the listing stopped on an error before its last entry
    EntryUnreadable, // an entry it lists could not be read
    Failed,          // any other error of the platform
};

// "access denied", "not found", "not a folder", "path too long", "listing
// ended early", "an entry could not be read", "could not be listed"; "" for
// None.
const char* ListingProblemText(ListingProblem problem);

// Threads that may take parts of one listing's work while they have
// nothing else to do: measuring the entries of a folder of thousands of
// files takes one thread long after the others are done.
class ListingHelp {
public:
    virtual ~ListingHelp() = default;
    // Calls part(begin, end) over [0, count) in pieces, on the calling
    // thread and on any thread that helps; returns once every piece is done.
    virtual void Share(size_t count, const std::function<void(size_t begin, size_t end)>& part) = 0;
};

class FolderListing {
public:
    virtual ~FolderListing() = default;
    // The next entry in the platform's order, '.' and '..' included where the
    // platform lists them; false when there is none.
    virtual bool Next(FolderEntry& entry) = 0;
    // Once Next has given false: true when the listing stopped on an error
    // before its last entry, so the folder was not read whole.
    virtual bool EndedEarly() const = 0;
    // The listed folder's own identity; false where the platform cannot
    // tell it (on Windows, until its '.' entry has been read). Its volume
    // tells which file system the folder is on.
    virtual bool Identity(FileIdentity* identity) const {
        (void)identity;
        return false;
    }
    // Where the listing may share its work from the next entry on; null for
    // nowhere. Platforms whose listings cost little per entry ignore it.
    virtual void ShareWith(ListingHelp* help) { (void)help; }
};

// Every file-system and shell call of the walk. List, the listings it gives
// and TypeKey may serve several listing threads of one survey at once (each
// listing is read by one thread); GetTypeName and GetIcons are asked one
// call at a time, from any thread where TypeQuestionsFromAnyThread says so
// (TypeNamer); everything else is called from the survey's own thread.
class Platform {
public:
    virtual ~Platform() = default;

    virtual char Separator() const = 0; // '\\' on Windows, '/' natively
    // The longest path the platform takes, terminator included, in its own
    // units: bytes natively, UTF-16 units on Windows.
    virtual int32_t MaxPath() const = 0;
    // The longest folder path that List can open, in the same units (its
    // listing pattern, or an entry's path, must still fit MaxPath).
    virtual int32_t LongestFolder() const = 0;
    // The length in those units of the path `path` of `bytes` bytes. No unit
    // takes less than one byte, so a path whose bytes fit always fits.
    virtual size_t PathUnits(const char* path, size_t bytes) const {
        (void)path;
        return bytes;
    }

    // Whether the last character of `path` is the separator. Windows reads
    // the path in its code page, where the byte of '\\' can also end a
    // double-byte character.
    virtual bool EndsWithSeparator(const char* path) const {
        const size_t length = std::strlen(path);
        return length > 0 && path[length - 1] == Separator();
    }
    // The bytes of the character that begins at `at` (not at the end), as
    // paths are read: more than one only for a double-byte code page's
    // characters on Windows, whose second byte can look like a separator.
    // UTF-8 never uses an ASCII byte inside a character.
    virtual size_t CharacterLength(const char* at) const {
        (void)at;
        return 1;
    }

    // Opens the listing of `folder` (a path without pattern or trailing
    // separator; the empty text is the file-system root natively). Null when
    // the folder cannot be listed, also when its pattern would not fit MaxPath;
    // then `problem`, when given, says why.
    // Names come as the program's texts: natively the bytes on disk (UTF-8
    // as a rule), on Windows the process's code page, which is UTF-8 where
    // the program's manifest is honoured.
    virtual std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) = 0;

    // How many threads a survey lists folders with unless told otherwise.
    virtual uint32_t WalkThreads() const { return 1; }

    // The part of a file's name that decides its type, as a key: two files
    // whose keys are equal get the same answer from GetTypeName and
    // GetIcons. So a survey asks once per key, about one file of it. The
    // whole name is always a right key.
    virtual void TypeKey(const char* fileName, std::string* key) const { key->assign(fileName); }
    // Whether names with equal keys also have equal extensions (the text
    // after the last '.', byte for byte), so that the key alone tells both.
    virtual bool TypeKeyHoldsExtension() const { return false; }

    // The type name of the file at `fullPath` (whose own name is `fileName`)
    // into `typeName` (80 bytes); false when the file has no type. The
    // answer depends on the file's type key alone. When `iconKey` is not
    // null it receives what tells the type's icons apart, from the same
    // question: types with one key show the same icons; -1 where the
    // platform does not say (also when the file has no type).
    virtual bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) = 0;
    // Whether GetTypeName and GetIcons may be asked from a thread of the
    // survey's own making, one call at a time; else only from the survey's
    // thread, which the caller prepares as the platform needs (the Windows
    // shell wants COM there).
    virtual bool TypeQuestionsFromAnyThread() const { return false; }

    // The large and small icons of the file's type (its key decides them);
    // null handles where the platform has none. The caller hands them to the
    // results list, then releases them with DestroyIcon.
    virtual void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) = 0;
    virtual void DestroyIcon(IconHandle icon) = 0;

    // Capacity in bytes of the drive that holds `rootPath`; false when unknown.
    virtual bool GetDriveCapacity(const char* rootPath, uint64_t* bytes) = 0;
    // Bytes free for this user on that drive; false when unknown.
    virtual bool GetDriveFreeSpace(const char* rootPath, uint64_t* bytes) = 0;

    // A millisecond counter that wraps at 2^32.
    virtual uint32_t TickCount() = 0;

    // Seconds since 1970 UTC now, by the wall clock.
    virtual int64_t Now() const {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // The local time of `seconds` since 1970 UTC, by the time zone's rules
    // (summer time included) for that date. Any thread.
    virtual LocalTime LocalTimeOf(int64_t seconds) const;
    // The seconds since 1970 UTC of the local midnight that begins the first
    // day of `month` (1 to 12) of `year`. Any thread.
    virtual int64_t LocalMonthStart(int32_t year, int32_t month) const;
};

// The platform of this build: Win32 or POSIX. Lives for the whole process.
Platform& DefaultPlatform();

// `text` with its letters folded to one case, so that two names that differ
// only in letter case fold alike, as the platform compares names. Natively
// the text is UTF-8 (a byte that is not part of a UTF-8 character stays as
// it is, A-Z folded); on Windows it is in the process's code page.
std::string FoldNameCase(const char* text);

#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/file_ages.h"
#include "engine/largest_files.h"
#include "engine/packed_number.h"
#include "engine/platform.h"
#include "engine/type_namer.h"

// Files or folders already met, by identity: one table of file numbers per
// volume (a survey meets one or a few), open-addressed, eight bytes a slot,
// as on Windows it holds every file of the tree.
class IdentitySet {
public:
    // True when `identity` was not in the set; it is from now on.
    bool Insert(const FileIdentity& identity);
    void Clear() { volumes.clear(); }

private:
    struct Volume {
        uint64_t volumeId = 0;
        std::vector<uint64_t> slots; // file numbers; 0 marks an empty slot
        size_t count = 0;
        bool hasZero = false; // file number 0, which no slot can hold
    };
    static void Grow(Volume& volume);
    std::vector<Volume> volumes;
};

// The folders whose files have counted toward the listing threads' sizes
// (SizesSeen), by identity, shared by every listing of one survey: a folder
// listed twice (a bind mount inside the tree), whose files the walk counts
// once, counts once there too. Any thread.
class FoldersSeen {
public:
    // True when `identity` was not in the set; it is from now on.
    bool Insert(const FileIdentity& identity) {
        std::lock_guard<std::mutex> hold(lock);
        return folders.Insert(identity);
    }

private:
    std::mutex lock;
    IdentitySet folders;
};

// What a listing leaves out, by the survey's choices.
struct ListingRules {
    // Folders whose name begins with '.' are listed; else they are counted
    // and left out.
    bool dotFolders = false;
    // A folder on another file system than the root's is not read (once the
    // root's volume is known).
    bool oneFileSystem = false;
    bool rootKnown = false;
    uint64_t rootVolume = 0;
    // The periods that each file's age is told by, and whether the names of
    // files that may be among the largest are kept; null for neither.
    std::shared_ptr<const AgePeriods> periods;
    // With the periods: the folders already counted toward the sizes seen.
    std::shared_ptr<FoldersSeen> sizedFolders;
    // Where each new type key is named as soon as it is met; null for nowhere.
    std::shared_ptr<TypeNamer> namer;
};

// How many of the largest files a survey keeps: of the whole tree, and of
// each type and each root folder.
constexpr size_t kLargestOfTree = 1000;
constexpr size_t kLargestOfGroup = 100;

// The type keys (Platform::TypeKey) that one listing thread met, with the
// extension as written, each pair by a number, and one file of each to ask
// the platform about: the walk records a type's patterns as the names spell
// them. The listing thread numbers them; the survey's thread reads the
// samples while listing goes on.
class TypeKeyTable {
public:
    struct Sample {
        std::string key;
        std::string path;  // the file's full path
        size_t nameAt = 0; // where its own name begins in `path`
    };

    // The number of `key` with `extension`, that of `name` (a file in
    // `folder`), or null where the key tells the extension; a new number for
    // a new pair, whose key `namer` (when given) names. Listing thread only.
    uint32_t Number(const std::string& key, const char* extension, const std::string& folder, char separator,
                    const char* name, TypeNamer* namer = nullptr);
    // A copy of what is known of key `number`. Any thread.
    Sample SampleOf(uint32_t number) const;

    // The sizes the listing thread has seen, by these numbers. Listing thread only.
    SizesSeen sizes{kLargestOfTree, kLargestOfGroup};

private:
    // A new pair, of `hash`, at the empty `slot`.
    uint32_t Add(const std::string& key, const char* extension, uint64_t hash, size_t slot, const std::string& folder,
                 char separator, const char* name, TypeNamer* namer);

    // The listing thread's own: numbers + 1 by the hash of key, a 0 byte and
    // extension (or the key alone), open-addressed (0: an empty slot), with
    // each pair's hash and text beside.
    std::vector<uint32_t> slots = std::vector<uint32_t>(64, 0);
    std::vector<uint64_t> hashes;
    std::vector<std::string> keys;
    mutable std::mutex samplesLock;
    std::vector<Sample> samples;
};

// One folder as its listing left it for the walk: every entry in the
// platform's order, a file cut down to what the tallies need (its size, its
// bytes on disk, the number of its type key and, when it may be met again,
// its identity), a sub-folder to its names. A few bytes a file, so that a
// whole tree's listings can wait for the walk and no folder is listed twice.
class ListedFolder {
public:
    struct Subfolder {
        std::string name;
        std::string shortName; // another name that opens it; empty when none
        // Null until someone lists it; shared with the listing threads' queue
        // while it waits there.
        std::shared_ptr<ListedFolder> listed;
        // The short name as ListFolder and the walk take it: null when none.
        const char* OtherName() const { return shortName.empty() ? nullptr : shortName.c_str(); }
    };
    enum Kind : uint8_t {
        FILE_ENTRY = 0,
        LINKED_FILE = 1, // a file that may be met again, with its identity
        SUBFOLDER = 2,   // the next of `subfolders`
        LEFT_OUT = 3,    // an entry whose path would not fit
    };
    struct Entry {
        Kind kind;
        uint64_t size;
        uint64_t bytesOnDisk;
        bool onlineOnly;
        uint32_t key;
        FileIdentity identity; // LINKED_FILE only
        // With the ages kept (withAges): the slot of the file's period in
        // the survey's AgePeriods; else 0.
        uint32_t period;
        // A file that may be among the largest: its name and when it was
        // last written; else null and 0.
        const char* name;
        int64_t modified;
    };

    // Reads the entries back in order.
    class Reader {
    public:
        explicit Reader(const ListedFolder& folder)
            : at(folder.coded.data()), end(at + folder.coded.size()), withAges(folder.withAges) {}
        bool Next(Entry& entry);

    private:
        uint64_t Take() { return TakePackedNumber(at, end); }

        const uint8_t* at;
        const uint8_t* end;
        bool withAges;
    };

    // A file of `size` bytes taking `bytesOnDisk`, of key `key`; with an
    // identity when it may be met again. With the ages kept, also the slot
    // of its period, and `name` and `modified` when it may be among the
    // largest (else `name` is null).
    void AddFile(uint64_t size, uint64_t bytesOnDisk, bool onlineOnly, uint32_t key, const FileIdentity* identity,
                 uint32_t period = 0, const char* name = nullptr, int64_t modified = 0);
    void AddSubfolder(const char* name, const char* shortName);
    void AddLeftOut(const char* name) {
        Put(LEFT_OUT);
        leftOut.emplace_back(name);
    }

    // The entries are written into `room`, whose capacity one listing thread
    // keeps from folder to folder, and the folder then keeps an exact copy:
    // a vector grown entry by entry would reallocate several times per
    // folder and keep up to twice what it needs.
    void BeginEntries(std::vector<uint8_t>& room);
    void EndEntries(std::vector<uint8_t>& room);

    bool opened = false;  // the listing could be opened
    bool complete = true; // and was read whole: to its end, every entry
    // Why not, unless a stop ended it: EndedEarly or EntryUnreadable.
    ListingProblem shortfall = ListingProblem::None;
    bool byShortName = false;                      // it opened only by its short name
    ListingProblem problem = ListingProblem::None; // why it could not be opened
    // The folder's own identity, when the platform tells it.
    bool identityKnown = false;
    // It lies on another file system than the root's and, by the rules, was
    // not read.
    bool otherFileSystem = false;
    uint16_t keyTable = 0; // whose numbers the file entries hold
    // Which root folder its files count in, as the listings number them: 0
    // for the root's own, 1 + the place among the root's sub-folders for
    // each sub-folder and all beneath it. Set before it is listed.
    uint32_t rootFolder = 0;
    // Its files carry their periods (and some their names).
    bool withAges = false;
    FileIdentity identity;
    // Sub-folders left out: named with a leading '.', and where another file
    // system begins that is never entered (ListFolder).
    uint32_t dotFolders = 0;
    uint32_t mountPoints = 0;
    std::vector<Subfolder> subfolders;
    std::vector<std::string> leftOut; // the names of LEFT_OUT entries, in order
    // Set once a listing thread has filled this in (with `subfolders` made);
    // the survey's thread waits for it.
    std::atomic<bool> ready{false};
    // Set by whoever lists it: a listing thread, or the survey's own thread
    // when it comes to the folder before any listing thread. The listing
    // threads' queue holds the folder until it is taken from there, also
    // after the survey is done with it and has let it go.
    std::atomic<bool> taken{false};
    bool queued = false; // given to the listing threads, so that `taken` tells

private:
    void Put(uint64_t value) { PutPackedNumber(coded, value); }
    // A file's name, where it carries one, is written as its bytes and a 0.
    std::vector<uint8_t> coded;
};

// Lists `path` into `into` for the walk; when `path` does not open and
// `shortName` is given, the same folder by that name beside it. Links to
// folders are left out, as the walk never enters them, and so, by `rules`,
// are sub-folders whose name begins with '.', folders where another file
// system begins that the platform does not enter (each counted), and a
// folder on another file system than the root's (marked otherFileSystem,
// its entries unread); entries the platform could not read are left out too
// (the listing is then not complete). `stop` is asked at the first entry and
// every kEntriesPerStopQuestion-th; a stopped listing is not complete. False
// when the folder could not be listed at all; `problem` then says why (as
// its long name failed). When it opens, the path it opened by (OpenedPath)
// goes into `openedPath`, when given. `help`, when given, may take parts of
// the listing's work.
constexpr uint32_t kEntriesPerStopQuestion = 16;
bool ListFolder(Platform& platform, const std::string& path, const char* shortName, TypeKeyTable& keys,
                uint16_t keyTable, const ListingRules& rules, const std::function<bool()>& stop, ListedFolder* into,
                std::string* openedPath = nullptr, ListingHelp* help = nullptr);

// The path of the folder that `listed` was opened as: `path`, or the path
// of its short name beside it.
std::string OpenedPath(const Platform& platform, const std::string& path, const char* shortName, bool byShortName);

// folder + separator + name into `child`; false when that path would not fit
// the platform's paths (it is then never used cut short).
bool BuildChildPath(const Platform& platform, const std::string& folder, const char* name, std::string* child);

#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform.h"

// What tells a file with several names (hard links) apart from every other.
struct FileIdentity {
    uint64_t volumeId;
    uint64_t fileId;
    bool operator==(const FileIdentity& o) const { return volumeId == o.volumeId && fileId == o.fileId; }
};

struct FileIdentityHash {
    size_t operator()(const FileIdentity& id) const {
        return std::hash<uint64_t>()(id.fileId * 0x9E3779B97F4A7C15ull ^ id.volumeId);
    }
};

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
    // a new pair. Listing thread only.
    uint32_t Number(const std::string& key, const char* extension, const std::string& folder, char separator,
                    const char* name);
    // A copy of what is known of key `number`. Any thread.
    Sample SampleOf(uint32_t number) const;

private:
    // A new pair, of `hash`, at the empty `slot`.
    uint32_t Add(const std::string& key, const char* extension, uint64_t hash, size_t slot, const std::string& folder,
                 char separator, const char* name);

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
// platform's order, a file cut down to what the tallies need (its size, the
// number of its type key and, with several names, its identity), a
// sub-folder to its names. A few bytes a file, so that a whole tree's
// listings can wait for the walk and no folder is listed twice.
class ListedFolder {
public:
    struct Subfolder {
        std::string name;
        std::string shortName;                // another name that opens it; empty when none
        std::unique_ptr<ListedFolder> listed; // null until someone lists it
        // The short name as ListFolder and the walk take it: null when none.
        const char* OtherName() const { return shortName.empty() ? nullptr : shortName.c_str(); }
    };
    enum Kind : uint8_t {
        FILE_ENTRY = 0,
        LINKED_FILE = 1, // with an identity, the next of `links`
        SUBFOLDER = 2,   // the next of `subfolders`
        LEFT_OUT = 3,    // an entry whose path would not fit
    };
    struct Entry {
        Kind kind;
        uint64_t size;
        uint32_t key;
    };

    // Reads the entries back in order.
    class Reader {
    public:
        explicit Reader(const ListedFolder& folder) : at(folder.coded.data()), end(at + folder.coded.size()) {}
        bool Next(Entry& entry) {
            if (at >= end) return false;
            const uint64_t head = Take();
            entry.kind = static_cast<Kind>(head & 3);
            entry.size = head >> 2;
            entry.key = entry.kind == FILE_ENTRY || entry.kind == LINKED_FILE ? static_cast<uint32_t>(Take()) : 0;
            return true;
        }

    private:
        uint64_t Take() {
            uint64_t value = 0;
            for (int shift = 0; at < end; shift += 7) {
                const uint8_t byte = *at++;
                value |= static_cast<uint64_t>(byte & 0x7F) << shift;
                if ((byte & 0x80) == 0) break;
            }
            return value;
        }

        const uint8_t* at;
        const uint8_t* end;
    };

    void AddFile(uint64_t size, uint32_t key, const FileIdentity* identity);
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
    uint16_t keyTable = 0;                         // whose numbers the file entries hold
    std::vector<FileIdentity> links;
    std::vector<Subfolder> subfolders;
    std::vector<std::string> leftOut; // the names of LEFT_OUT entries, in order
    // Set once a listing thread has filled this in (with `subfolders` made);
    // the survey's thread waits for it.
    std::atomic<bool> ready{false};

private:
    void Put(uint64_t value);
    std::vector<uint8_t> coded;
};

// Lists `path` into `into` for the walk; when `path` does not open and
// `shortName` is given, the same folder by that name beside it. Sub-folders
// whose name begins with '.' and links to folders are left out, as the walk
// never enters them, and so are entries the platform could not read (the
// listing is then not complete). `stop` is asked at the first entry and every
// kEntriesPerStopQuestion-th; a stopped listing is not complete. False when
// the folder could not be listed at all; `problem` then says why (as its
// long name failed). When it opens, the path it opened by (OpenedPath)
// goes into `openedPath`, when given.
constexpr uint32_t kEntriesPerStopQuestion = 16;
bool ListFolder(Platform& platform, const std::string& path, const char* shortName, TypeKeyTable& keys,
                uint16_t keyTable, const std::function<bool()>& stop, ListedFolder* into,
                std::string* openedPath = nullptr);

// The path of the folder that `listed` was opened as: `path`, or the path
// of its short name beside it.
std::string OpenedPath(const Platform& platform, const std::string& path, const char* shortName, bool byShortName);

// folder + separator + name into `child`; false when that path would not fit
// the platform's paths (it is then never used cut short).
bool BuildChildPath(const Platform& platform, const std::string& folder, const char* name, std::string* child);

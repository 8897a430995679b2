#pragma once
// An in-memory Platform and recording sinks for tests of the walk and of
// everything that reads a survey. Header-only. List serves several listing
// threads at once; everything else is for the survey's one thread.
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/civil_time.h"
#include "engine/platform.h"
#include "engine/survey.h"
#include "engine/survey_sinks.h"
#include "results/status_sink.h"

namespace fake {

struct Entry {
    std::string name;
    bool isFolder = false;
    bool isLink = false;
    uint64_t size = 0;
    std::string shortName;
    uint64_t fileId = 0;     // files with one id are names of one file
    bool unreadable = false; // listed, but its size cannot be read
    uint64_t bytesOnDisk = 0;
    bool onlineOnly = false;
    bool otherFileSystem = false; // a folder where another file system begins, never entered
    int64_t modified = 0;         // seconds since 1970 UTC
};

// Lower-cased text after the last '.', or "" without one.
inline std::string LowerExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return extension;
}

// A folder tree held in memory. Folders are known by their full path, built
// with `separator`; each lists its entries in the order they were added.
class FakePlatform : public Platform {
public:
    explicit FakePlatform(char separator = '/', int32_t maxPath = 4096) : separator(separator), maxPath(maxPath) {}

    // Makes the folder at `path` and, when its parent exists, lists it there.
    // Each folder has an identity of its own, on volume 1.
    FakePlatform& Folder(const std::string& path, bool isLink = false) {
        listings[path];
        identities.emplace(path, FileIdentity{1, 1000 + identities.size()});
        AddToParent(path, true, isLink, 0);
        return *this;
    }
    // The folder at `path` (already made) lies on volume `volume`.
    FakePlatform& OnVolume(const std::string& path, uint64_t volume) {
        identities[path].volumeId = volume;
        return *this;
    }
    // Makes the folder at `path` another way into the folder `target`, as a
    // bind mount is: it lists the target's entries, with its identity.
    FakePlatform& BindMount(const std::string& path, const std::string& target) {
        Folder(path);
        boundTo[path] = target;
        return *this;
    }
    // Lists a folder at `path` where another file system begins, which the
    // platform never enters (a Windows mount point).
    FakePlatform& MountPoint(const std::string& path) {
        if (Entry* entry = AddToParent(path, true, false, 0)) entry->otherFileSystem = true;
        return *this;
    }
    // Adds a file that takes `bytesOnDisk` on its drive; `onlineOnly` when
    // its data is not on this machine.
    FakePlatform& FileOnDisk(const std::string& path, uint64_t size, uint64_t bytesOnDisk, bool onlineOnly = false) {
        if (Entry* entry = AddToParent(path, false, false, size)) {
            entry->bytesOnDisk = bytesOnDisk;
            entry->onlineOnly = onlineOnly;
        }
        return *this;
    }
    // Adds a file to its (existing) parent folder's listing.
    FakePlatform& File(const std::string& path, uint64_t size, bool isLink = false) {
        AddToParent(path, false, isLink, size);
        return *this;
    }
    // The file at `path` (already made) was last written at `seconds` since 1970 UTC.
    FakePlatform& Modified(const std::string& path, int64_t seconds) {
        size_t cut = path.rfind(separator);
        for (Entry& e : listings[path.substr(0, cut)])
            if (e.name == path.substr(cut + 1)) e.modified = seconds;
        return *this;
    }
    // Makes `path` a folder whose listing cannot be opened.
    FakePlatform& Unreadable(const std::string& path) {
        unreadable.insert(path);
        return *this;
    }
    // The listing of the folder at `path` stops with an error after `count`
    // entries.
    FakePlatform& FailAfter(const std::string& path, size_t count) {
        failAfter[path] = count;
        return *this;
    }
    // The entry at `path` (already made) is listed, but the platform cannot
    // read it: its size, perhaps its kind, is unknown.
    FakePlatform& UnreadableEntry(const std::string& path) {
        size_t cut = path.rfind(separator);
        for (Entry& e : listings[path.substr(0, cut)])
            if (e.name == path.substr(cut + 1)) e.unreadable = true;
        return *this;
    }
    // The folder at `path` (already made) opens only by its short name, which
    // its parent lists beside its own.
    FakePlatform& OpensOnlyByShortName(const std::string& path, const std::string& shortName) {
        size_t cut = path.rfind(separator);
        for (Entry& e : listings[path.substr(0, cut)])
            if (e.name == path.substr(cut + 1)) e.shortName = shortName;
        byShortName[path.substr(0, cut + 1) + shortName] = path;
        unreadable.insert(path);
        return *this;
    }
    // Adds a file that is another name of the file `fileId`; every name with
    // one id is one file of `size` bytes.
    FakePlatform& HardLink(const std::string& path, uint64_t size, uint64_t fileId) {
        AddToParent(path, false, false, size);
        size_t cut = path.rfind(separator);
        listings[path.substr(0, cut)].back().fileId = fileId;
        return *this;
    }
    // The type name for files with this (lower-case) extension; "" for names
    // without one. An extension with no entry has no type.
    FakePlatform& Type(const std::string& extension, const std::string& typeName) {
        typeNames[extension] = typeName;
        return *this;
    }

    char Separator() const override { return separator; }
    int32_t MaxPath() const override { return maxPath; }
    int32_t LongestFolder() const override { return maxPath - 2; }

    std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) override {
        {
            // Listing threads may come here at once; the tree itself is only read.
            std::lock_guard<std::mutex> hold(listing);
            listed.push_back(folder);
            if (onList) onList(folder);
        }
        // A path through a short name leads where the long name would.
        std::string path = folder;
        bool throughShortName = false;
        for (const auto& [shortPath, longPath] : byShortName) {
            if (path.compare(0, shortPath.size(), shortPath) == 0 &&
                (path.size() == shortPath.size() || path[shortPath.size()] == separator)) {
                path = longPath + path.substr(shortPath.size());
                throughShortName = path == longPath;
            }
        }
        path = ThroughBindMounts(path);
        auto found = listings.find(path);
        if (found == listings.end() || (!throughShortName && unreadable.count(path) != 0)) {
            if (problem != nullptr)
                *problem = found == listings.end() ? ListingProblem::NotFound : ListingProblem::AccessDenied;
            return nullptr;
        }
        auto failing = failAfter.find(path);
        auto identity = identities.find(path);
        return std::make_unique<Listing>(found->second, failing != failAfter.end() ? failing->second : SIZE_MAX,
                                         identity != identities.end() && foldersHaveIdentity ? &identity->second
                                                                                             : nullptr);
    }

    // The folder a path leads to through the bind mounts along it, as the
    // kernel resolves one.
    std::string ThroughBindMounts(std::string path) const {
        for (bool again = true; again;) {
            again = false;
            for (const auto& [mounted, target] : boundTo) {
                if (path.compare(0, mounted.size(), mounted) == 0 &&
                    (path.size() == mounted.size() || path[mounted.size()] == separator)) {
                    path = target + path.substr(mounted.size());
                    again = true;
                }
            }
        }
        return path;
    }

    uint32_t WalkThreads() const override { return walkThreads; }

    // The lower-cased extension, or the whole name: both decide the answers below.
    void TypeKey(const char* fileName, std::string* key) const override {
        key->assign(extensionOnly ? LowerExtension(fileName) : std::string(fileName));
    }

    bool TypeQuestionsFromAnyThread() const override { return true; }
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) override {
        typeNameQueries.push_back(fullPath);
        if (iconKey != nullptr) {
            auto key = iconKeys.find(LowerExtension(fileName));
            *iconKey = key != iconKeys.end() ? key->second : -1;
        }
        if (untypedPaths.count(fullPath) != 0) return false;
        auto found = typeNames.find(LowerExtension(fileName));
        if (found == typeNames.end()) return false;
        std::strncpy(typeName, found->second.c_str(), 79);
        typeName[79] = '\0';
        return true;
    }

    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) override {
        iconQueries.push_back(fullPath);
        *large = giveLargeIcons ? NewIcon() : nullptr;
        *small = giveSmallIcons ? NewIcon() : nullptr;
    }
    void DestroyIcon(IconHandle icon) override { destroyedIcons.push_back(icon); }

    bool GetDriveCapacity(const char* rootPath, uint64_t* bytes) override {
        capacityQueries.push_back(rootPath);
        if (!hasCapacity) return false;
        *bytes = capacity;
        return true;
    }
    bool GetDriveFreeSpace(const char*, uint64_t* bytes) override {
        if (!hasFreeSpace) return false;
        *bytes = freeSpace;
        return true;
    }

    int64_t Now() const override { return now; }
    // A clock `localOffset` seconds ahead of UTC, all year round.
    LocalTime LocalTimeOf(int64_t seconds) const override {
        const int64_t local = seconds + localOffset;
        const int64_t days = (local >= 0 ? local : local - 86399) / 86400;
        const int64_t inDay = local - days * 86400;
        int64_t year = 0;
        unsigned month = 0, day = 0;
        CivilDateFromDays(days, &year, &month, &day);
        return LocalTime{static_cast<int32_t>(year),
                         static_cast<int32_t>(month),
                         static_cast<int32_t>(day),
                         static_cast<int32_t>(inDay / 3600),
                         static_cast<int32_t>(inDay / 60 % 60),
                         static_cast<int32_t>(inDay % 60)};
    }
    int64_t LocalMonthStart(int32_t year, int32_t month) const override {
        return DaysFromCivilDate(year, static_cast<unsigned>(month), 1) * 86400 - localOffset;
    }

    // Each reading returns `tick` and then advances it by `tickStep`; the
    // walk and a thread that asks where it stands may read it at once.
    uint32_t TickCount() override {
        std::lock_guard<std::mutex> hold(tickLock);
        uint32_t now = tick;
        tick += tickStep;
        ++tickReadings;
        return now;
    }

    char separator;
    int32_t maxPath;
    // Whether a file's type depends on its extension alone; else on its whole name.
    bool extensionOnly = true;
    uint32_t walkThreads = 1;
    bool giveLargeIcons = true;
    bool giveSmallIcons = true;
    bool hasCapacity = true;
    uint64_t capacity = 1000000;
    bool hasFreeSpace = true;
    uint64_t freeSpace = 250000;
    int64_t now = 1797336000; // 2026-12-15 12:00:00 UTC
    int64_t localOffset = 3600;
    uint32_t tick = 0;
    uint32_t tickStep = 0;
    int tickReadings = 0;
    std::mutex tickLock;

    std::map<std::string, std::vector<Entry>> listings;
    std::map<std::string, FileIdentity> identities; // of the folders, by path
    std::map<std::string, std::string> boundTo;     // a bind mount's path -> the folder it leads to
    bool foldersHaveIdentity = true;                // else a listing cannot tell its folder's
    std::set<std::string> unreadable;
    std::map<std::string, size_t> failAfter;
    std::map<std::string, std::string> byShortName; // short path -> the folder's own path
    // Files the platform cannot name, by their path: only where each name is
    // its own type key (extensionOnly false) is a path asked about itself.
    std::set<std::string> untypedPaths;
    std::map<std::string, std::string> typeNames;
    std::map<std::string, int32_t> iconKeys; // by lower-case extension; -1 for the others

    std::vector<std::string> listed;
    std::function<void(const std::string& folder)> onList; // called as each listing is opened
    std::vector<std::string> typeNameQueries;
    std::vector<std::string> iconQueries;
    std::vector<IconHandle> createdIcons;
    std::vector<IconHandle> destroyedIcons;
    std::vector<std::string> capacityQueries;

private:
    std::mutex listing;

    class Listing : public FolderListing {
    public:
        Listing(std::vector<Entry> entries, size_t failAfter, const FileIdentity* identity)
            : entries(std::move(entries)), failAfter(failAfter), identityKnown(identity != nullptr),
              identity(identity != nullptr ? *identity : FileIdentity{}) {}
        bool Next(FolderEntry& entry) override {
            if (next >= entries.size()) return false;
            if (next >= failAfter) {
                endedEarly = true;
                return false;
            }
            const Entry& e = entries[next++];
            entry.name = e.name.c_str();
            entry.isFolder = e.isFolder;
            entry.isLink = e.isLink;
            entry.size = e.size;
            entry.shortName = e.shortName.c_str();
            entry.mayRepeat = e.fileId != 0;
            entry.identity = FileIdentity{e.fileId != 0 ? 7u : 0u, e.fileId};
            entry.unreadable = e.unreadable;
            entry.bytesOnDisk = e.bytesOnDisk;
            entry.onlineOnly = e.onlineOnly;
            entry.modified = e.modified;
            entry.otherFileSystem = e.otherFileSystem;
            return true;
        }
        bool EndedEarly() const override { return endedEarly; }
        bool Identity(FileIdentity* folder) const override {
            if (identityKnown) *folder = identity;
            return identityKnown;
        }

    private:
        std::vector<Entry> entries;
        size_t failAfter;
        size_t next = 0;
        bool endedEarly = false;
        bool identityKnown;
        FileIdentity identity;
    };

    // The entry made, or null when the parent does not exist.
    Entry* AddToParent(const std::string& path, bool isFolder, bool isLink, uint64_t size) {
        size_t cut = path.rfind(separator);
        if (cut == std::string::npos) return nullptr;
        auto parent = listings.find(path.substr(0, cut));
        if (parent == listings.end()) return nullptr;
        Entry entry;
        entry.name = path.substr(cut + 1);
        entry.isFolder = isFolder;
        entry.isLink = isLink;
        entry.size = size;
        parent->second.push_back(entry);
        return &parent->second.back();
    }

    IconHandle NewIcon() {
        IconHandle icon = reinterpret_cast<IconHandle>(static_cast<uintptr_t>(0x1000 + createdIcons.size()));
        createdIcons.push_back(icon);
        return icon;
    }
};

// Every status-bar call as a line of text, in order.
class RecordingStatus : public StatusSink {
public:
    void SetParts(int count, int32_t* rightEdges) override {
        if (rightEdges[0] == -1) rightEdges[0] = width;
        std::string line = "parts";
        for (int i = 0; i < count; ++i) line += " " + std::to_string(rightEdges[i]);
        Log(line);
    }
    void SetText(const char* text) override { Log(std::string("text ") + text); }
    void SetSimple(int on) override { Log("simple " + std::to_string(on)); }
    void SetPartText(int part, const char* text) override { Log("part" + std::to_string(part) + " " + text); }
    SizeUnits Units() const override { return units; }

    int32_t width = 640;
    SizeUnits units = SizeUnits::Automatic;
    std::vector<std::string> log;
    std::vector<std::string>* alsoTo = nullptr; // a log shared with other sinks, for the order across them

private:
    void Log(const std::string& line) {
        log.push_back(line);
        if (alsoTo != nullptr) alsoTo->push_back(line);
    }
};

// The progress of a survey: every event in order, each stamped with the fake
// platform's clock when one is given, and every question whether to stop.
class RecordingProgress : public SurveyProgress {
public:
    explicit RecordingProgress(FakePlatform* clock = nullptr) : clock(clock) {}

    struct Event {
        std::string what;      // walk, searched, unlisted, ended
        uint32_t value = 0;    // searched: the folders searched; ended: the outcome
        uint32_t position = 0; // searched: the folders done
        uint32_t tick = 0;
        SurveyStanding standing; // searched: all of it
    };

    void WalkBegan() override { Log("walk"); }
    void Standing(const SurveyStanding& standing) override {
        Log("searched", standing.foldersSearched, standing.foldersDone);
        events.back().standing = standing;
    }
    void FolderNotListed(const std::string& folder, ListingProblem problem) override {
        Log("unlisted");
        unlisted.push_back(folder + ": " + ListingProblemText(problem));
    }
    void SurveyEnded(SurveyOutcome outcome) override {
        Log("ended", static_cast<uint32_t>(outcome));
        outcomes.push_back(outcome);
    }
    bool CancelRequested() override {
        ++asks;
        if (onAsk) onAsk(asks);
        return cancel;
    }

    // The kinds of the events, in order.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const Event& e : events) kinds.push_back(e.what);
        return kinds;
    }
    std::vector<Event> Of(const std::string& what) const {
        std::vector<Event> found;
        for (const Event& e : events)
            if (e.what == what) found.push_back(e);
        return found;
    }
    std::vector<uint32_t> Values(const std::string& what) const {
        std::vector<uint32_t> values;
        for (const Event& e : Of(what)) values.push_back(e.value);
        return values;
    }
    std::vector<uint32_t> Positions() const {
        std::vector<uint32_t> positions;
        for (const Event& e : Of("searched")) positions.push_back(e.position);
        return positions;
    }

    FakePlatform* clock;
    bool cancel = false; // the answer to CancelRequested
    int asks = 0;
    std::function<void(int askNumber)> onAsk;
    std::vector<Event> events;
    std::vector<SurveyOutcome> outcomes;
    std::vector<std::string> unlisted; // "folder: reason", as told

private:
    void Log(const std::string& what, uint32_t value = 0, uint32_t position = 0) {
        events.push_back(Event{what, value, position, clock != nullptr ? clock->tick : 0, SurveyStanding{}});
    }
};

} // namespace fake

#include "engine/listed_folder.h"

#include <cstring>

#include "engine/tally.h"

namespace {

uint64_t HashOf(const char* text, size_t length, uint64_t hash) {
    // Eight bytes at a time, the rest one by one (FNV-1a): this runs for
    // every file listed.
    for (; length >= 8; text += 8, length -= 8) {
        uint64_t word;
        std::memcpy(&word, text, 8);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    for (; length > 0; ++text, --length) hash = (hash ^ static_cast<unsigned char>(*text)) * 0x100000001B3ull;
    return hash;
}

} // namespace

uint32_t TypeKeyTable::Number(const std::string& key, const char* extension, const std::string& folder, char separator,
                              const char* name, TypeNamer* namer) {
    // The pair is key, a 0 byte and extension, hashed and compared in its
    // parts where it is.
    const size_t extensionLength = extension != nullptr ? std::strlen(extension) : 0;
    uint64_t hash = HashOf(key.data(), key.size(), 0xCBF29CE484222325ull);
    if (extension != nullptr) hash = HashOf(extension, extensionLength, HashOf("", 1, hash));
    hash ^= hash >> 32; // the slot is taken from the low bits
    const size_t pairLength = extension != nullptr ? key.size() + 1 + extensionLength : key.size();
    size_t slot = static_cast<size_t>(hash) & (slots.size() - 1);
    for (; slots[slot] != 0; slot = (slot + 1) & (slots.size() - 1)) {
        const uint32_t number = slots[slot] - 1;
        const std::string& known = keys[number];
        if (hashes[number] == hash && known.size() == pairLength &&
            std::memcmp(known.data(), key.data(), key.size()) == 0 &&
            (extension == nullptr || (known[key.size()] == '\0' &&
                                      std::memcmp(known.data() + key.size() + 1, extension, extensionLength) == 0))) {
            return number;
        }
    }
    return Add(key, extension, hash, slot, folder, separator, name, namer);
}

uint32_t TypeKeyTable::Add(const std::string& key, const char* extension, uint64_t hash, size_t slot,
                           const std::string& folder, char separator, const char* name, TypeNamer* namer) {
    const uint32_t number = static_cast<uint32_t>(keys.size());
    slots[slot] = number + 1;
    hashes.push_back(hash);
    keys.push_back(extension != nullptr ? key + '\0' + extension : key);
    // At most half full, so that a search ends soon.
    if (2 * keys.size() > slots.size()) {
        slots.assign(slots.size() * 2, 0);
        for (uint32_t n = 0; n < keys.size(); ++n) {
            size_t at = static_cast<size_t>(hashes[n]) & (slots.size() - 1);
            while (slots[at] != 0) at = (at + 1) & (slots.size() - 1);
            slots[at] = n + 1;
        }
    }
    Sample sample;
    sample.key = key;
    sample.path.reserve(folder.size() + 1 + std::strlen(name));
    sample.path.append(folder).append(1, separator);
    sample.nameAt = sample.path.size();
    sample.path.append(name);
    if (namer != nullptr) namer->NameAhead(sample.key, sample.path, sample.nameAt);
    std::lock_guard<std::mutex> hold(samplesLock);
    samples.push_back(std::move(sample));
    return number;
}

TypeKeyTable::Sample TypeKeyTable::SampleOf(uint32_t number) const {
    std::lock_guard<std::mutex> hold(samplesLock);
    return samples.at(number);
}

namespace {

// A file's head holds its kind in bits 0-1, how its bytes on disk are
// written in bits 2-3, and its size above them when it fits there.
constexpr int kSizeShift = 4;
constexpr uint64_t kLargestHeadSize = (uint64_t{1} << (64 - kSizeShift)) - 1;
enum DiskCode : uint64_t {
    NOTHING_ON_DISK = 0,
    SIZE_IN_BLOCKS = 1, // the size rounded up to whole blocks of kUsualBlock, as most files take
    DISK_IN_UNITS = 2,  // a number of 512-byte units follows
    DISK_SPECIAL = 3,   // flags follow (kOnlineOnly, kWholeSize), then the exact bytes on disk
};
constexpr uint64_t kUsualBlock = 4096;
constexpr uint64_t kOnlineOnly = 1;
constexpr uint64_t kWholeSize = 2; // the size follows, too large for the head

uint64_t InUsualBlocks(uint64_t size) { return (size + (kUsualBlock - 1)) & ~(kUsualBlock - 1); }

uint64_t MixedFileNumber(uint64_t fileId) {
    const uint64_t mixed = fileId * 0x9E3779B97F4A7C15ull;
    return mixed ^ (mixed >> 29);
}

} // namespace

bool IdentitySet::Insert(const FileIdentity& identity) {
    Volume* volume = nullptr;
    for (Volume& known : volumes) {
        if (known.volumeId == identity.volumeId) volume = &known;
    }
    if (volume == nullptr) {
        volumes.emplace_back();
        volume = &volumes.back();
        volume->volumeId = identity.volumeId;
        volume->slots.assign(64, 0);
    }
    if (identity.fileId == 0) {
        const bool fresh = !volume->hasZero;
        volume->hasZero = true;
        return fresh;
    }
    const size_t mask = volume->slots.size() - 1;
    for (size_t slot = MixedFileNumber(identity.fileId) & mask;; slot = (slot + 1) & mask) {
        uint64_t& held = volume->slots[slot];
        if (held == identity.fileId) return false;
        if (held != 0) continue;
        held = identity.fileId;
        // At most seven tenths full, so that a search ends soon.
        if (++volume->count * 10 > volume->slots.size() * 7) Grow(*volume);
        return true;
    }
}

void IdentitySet::Grow(Volume& volume) {
    std::vector<uint64_t> old(volume.slots.size() * 2, 0);
    old.swap(volume.slots);
    const size_t mask = volume.slots.size() - 1;
    for (uint64_t fileId : old) {
        if (fileId == 0) continue;
        size_t slot = MixedFileNumber(fileId) & mask;
        while (volume.slots[slot] != 0) slot = (slot + 1) & mask;
        volume.slots[slot] = fileId;
    }
}

void ListedFolder::BeginEntries(std::vector<uint8_t>& room) {
    room.clear();
    coded.swap(room);
}

void ListedFolder::EndEntries(std::vector<uint8_t>& room) {
    std::vector<uint8_t> exact(coded.begin(), coded.end());
    coded.swap(exact);
    room.swap(exact);
}

void ListedFolder::AddFile(uint64_t size, uint64_t bytesOnDisk, bool onlineOnly, uint32_t key,
                           const FileIdentity* identity, uint32_t period, const char* name, int64_t modified) {
    const bool sizeFits = size <= kLargestHeadSize;
    uint64_t code = DISK_SPECIAL;
    if (sizeFits && !onlineOnly) {
        if (bytesOnDisk == 0) code = NOTHING_ON_DISK;
        else if (bytesOnDisk == InUsualBlocks(size)) code = SIZE_IN_BLOCKS;
        else if (bytesOnDisk % 512 == 0) code = DISK_IN_UNITS;
    }
    const uint64_t kind = identity != nullptr ? LINKED_FILE : FILE_ENTRY;
    Put(((sizeFits ? size : 0) << kSizeShift) | (code << 2) | kind);
    if (code == DISK_IN_UNITS) Put(bytesOnDisk / 512);
    if (code == DISK_SPECIAL) {
        Put((onlineOnly ? kOnlineOnly : 0) | (sizeFits ? 0 : kWholeSize));
        if (!sizeFits) Put(size);
        Put(bytesOnDisk);
    }
    Put(key);
    if (identity != nullptr) {
        Put(identity->fileId);
        Put(identity->volumeId);
    }
    if (!withAges) return;
    // Most slots fit in the byte beside the flag of a name.
    Put((static_cast<uint64_t>(period) << 1) | (name != nullptr ? 1 : 0));
    if (name == nullptr) return;
    const uint64_t bits = static_cast<uint64_t>(modified);
    Put((bits << 1) ^ (modified < 0 ? ~uint64_t{0} : 0)); // small either side of 0
    const size_t length = std::strlen(name) + 1;
    coded.insert(coded.end(), name, name + length);
}

bool ListedFolder::Reader::Next(Entry& entry) {
    if (at >= end) return false;
    const uint64_t head = Take();
    entry.kind = static_cast<Kind>(head & 3);
    entry.onlineOnly = false;
    if (entry.kind == SUBFOLDER || entry.kind == LEFT_OUT) {
        entry.size = entry.bytesOnDisk = 0;
        entry.key = 0;
        return true;
    }
    entry.size = head >> kSizeShift;
    switch ((head >> 2) & 3) {
    case NOTHING_ON_DISK: entry.bytesOnDisk = 0; break;
    case SIZE_IN_BLOCKS: entry.bytesOnDisk = InUsualBlocks(entry.size); break;
    case DISK_IN_UNITS: entry.bytesOnDisk = Take() * 512; break;
    default: {
        const uint64_t flags = Take();
        entry.onlineOnly = (flags & kOnlineOnly) != 0;
        if (flags & kWholeSize) entry.size = Take();
        entry.bytesOnDisk = Take();
        break;
    }
    }
    entry.key = static_cast<uint32_t>(Take());
    if (entry.kind == LINKED_FILE) {
        entry.identity.fileId = Take();
        entry.identity.volumeId = Take();
    }
    entry.period = 0;
    entry.name = nullptr;
    entry.modified = 0;
    if (!withAges) return true;
    const uint64_t ages = Take();
    entry.period = static_cast<uint32_t>(ages >> 1);
    if ((ages & 1) == 0) return true;
    const uint64_t bits = Take();
    entry.modified = static_cast<int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
    entry.name = reinterpret_cast<const char*>(at);
    at += std::strlen(entry.name) + 1;
    return true;
}

void ListedFolder::AddSubfolder(const char* name, const char* shortName) {
    Put(SUBFOLDER);
    Subfolder subfolder;
    subfolder.name = name;
    if (shortName[0] != '\0' && std::strcmp(shortName, name) != 0) subfolder.shortName = shortName;
    subfolders.push_back(std::move(subfolder));
}

bool BuildChildPath(const Platform& platform, const std::string& folder, const char* name, std::string* child) {
    child->assign(folder).append(1, platform.Separator()).append(name);
    const size_t limit = static_cast<size_t>(platform.MaxPath());
    // Counting the units is needed only when the bytes alone do not fit.
    return child->size() + 1 <= limit || platform.PathUnits(child->c_str(), child->size()) + 1 <= limit;
}

std::string OpenedPath(const Platform& platform, const std::string& path, const char* shortName, bool byShortName) {
    if (!byShortName) return path;
    const size_t cut = path.rfind(platform.Separator());
    std::string opened;
    BuildChildPath(platform, path.substr(0, cut), shortName, &opened);
    return opened;
}

namespace {

// The path it opened goes into `opened`.
std::unique_ptr<FolderListing> OpenListing(Platform& platform, const std::string& path, const char* shortName,
                                           std::string* opened, bool* byShortName, ListingProblem* problem) {
    *byShortName = false;
    *problem = ListingProblem::Failed;
    std::unique_ptr<FolderListing> listing = platform.List(path.c_str(), problem);
    if (listing) {
        *opened = path;
        return listing;
    }
    if (shortName == nullptr || shortName[0] == '\0') return nullptr;
    // The same folder by its other name: the parent's path and that name.
    const size_t cut = path.rfind(platform.Separator());
    if (cut == std::string::npos) return nullptr;
    if (!BuildChildPath(platform, path.substr(0, cut), shortName, opened)) return nullptr;
    // Why the long name failed is what the user needs to hear.
    listing = platform.List(opened->c_str(), nullptr);
    *byShortName = listing != nullptr;
    return listing;
}

} // namespace

bool ListFolder(Platform& platform, const std::string& path, const char* shortName, TypeKeyTable& keys,
                uint16_t keyTable, const ListingRules& rules, const std::function<bool()>& stop, ListedFolder* into,
                std::string* openedPath, ListingHelp* help) {
    into->keyTable = keyTable;
    std::string ownPath;
    std::string& folder = openedPath != nullptr ? *openedPath : ownPath;
    std::unique_ptr<FolderListing> listing = OpenListing(platform, path, shortName, &folder, &into->byShortName,
                                                         &into->problem);
    if (!listing) return false;
    into->problem = ListingProblem::None;
    into->opened = true;
    listing->ShareWith(help);
    // Where the platform knows the folder's identity as it opens it, the
    // folder is left unread on another file system than the root's.
    FileIdentity opened;
    if (rules.oneFileSystem && rules.rootKnown && listing->Identity(&opened) && opened.volumeId != rules.rootVolume) {
        into->identityKnown = true;
        into->identity = opened;
        into->otherFileSystem = true;
        return true;
    }
    // The longest name whose path fits by its bytes alone, with its separator
    // and terminator; a longer one may still fit in the platform's units.
    const int64_t room = static_cast<int64_t>(platform.MaxPath()) - static_cast<int64_t>(folder.size()) - 2;
    const bool keyHoldsExtension = platform.TypeKeyHoldsExtension();
    std::string key;
    std::string child;
    FolderEntry entry;
    bool entryUnreadable = false;
    thread_local std::vector<uint8_t> codedRoom;
    const AgePeriods* periods = rules.periods.get();
    into->withAges = periods != nullptr;
    // A folder whose files counted already (listed by another path) keeps
    // every name instead: its sizes must not count twice. Where the platform
    // tells a folder's identity only later (Windows, which never enters a
    // folder twice), they count.
    FileIdentity folderIdentity;
    const bool sized = periods == nullptr || rules.sizedFolders == nullptr || !listing->Identity(&folderIdentity) ||
                       rules.sizedFolders->Insert(folderIdentity);
    into->BeginEntries(codedRoom);
    bool stopped = false;
    for (uint32_t read = 0; listing->Next(entry); ++read) {
        // One folder can take long to read: a stop is seen inside it too,
        // at its first entry and every 16th, as asking costs more than an
        // entry's reading.
        if (read % kEntriesPerStopQuestion == 0 && stop()) {
            stopped = true;
            break;
        }
        // Counted at some size it would make a wrong total look exact.
        if (entry.unreadable) {
            entryUnreadable = true;
            continue;
        }
        if (entry.isFolder) {
            const char* name = entry.name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            if (entry.otherFileSystem) {
                into->mountPoints += 1;
                continue;
            }
            if (entry.isLink) continue;
            if (name[0] == '.' && !rules.dotFolders) {
                into->dotFolders += 1;
                continue;
            }
        }
        if (static_cast<int64_t>(std::strlen(entry.name)) > room &&
            !BuildChildPath(platform, folder, entry.name, &child)) {
            into->AddLeftOut(entry.name);
        } else if (entry.isFolder) {
            into->AddSubfolder(entry.name, entry.shortName);
        } else {
            platform.TypeKey(entry.name, &key);
            const uint32_t number = keys.Number(key, keyHoldsExtension ? nullptr : ExtensionOf(entry.name), folder,
                                                platform.Separator(), entry.name, rules.namer.get());
            const FileIdentity* identity = entry.mayRepeat ? &entry.identity : nullptr;
            if (periods == nullptr) {
                into->AddFile(entry.size, entry.bytesOnDisk, entry.onlineOnly, number, identity);
                continue;
            }
            const uint64_t seenAs = identity != nullptr
                                        ? ((identity->fileId * 0x9E3779B97F4A7C15ull) ^ identity->volumeId) | 1
                                        : 0;
            const bool mayBeLargest = !sized || keys.sizes.MayBeLargest(entry.size, number, into->rootFolder, seenAs);
            into->AddFile(entry.size, entry.bytesOnDisk, entry.onlineOnly, number, identity,
                          static_cast<uint32_t>(periods->SlotOf(entry.modified)), mayBeLargest ? entry.name : nullptr,
                          entry.modified);
        }
    }
    into->EndEntries(codedRoom);
    // Some platforms know it only from the folder's own entry ('.').
    into->identityKnown = listing->Identity(&into->identity);
    if (stopped) {
        into->complete = false;
        return true;
    }
    // A listing that stopped is the greater loss, and the one named.
    into->shortfall = listing->EndedEarly() ? ListingProblem::EndedEarly
                      : entryUnreadable     ? ListingProblem::EntryUnreadable
                                            : ListingProblem::None;
    into->complete = into->shortfall == ListingProblem::None;
    return true;
}

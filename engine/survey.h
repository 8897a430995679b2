#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/file_ages.h"
#include "engine/largest_files.h"
#include "engine/listed_folder.h"
#include "engine/listing_pool.h"
#include "engine/platform.h"
#include "engine/survey_sinks.h"
#include "engine/tally.h"
#include "engine/type_icons.h"
#include "engine/type_shares.h"

// What a survey takes in beyond the plain folders of the tree.
struct SurveyChoices {
    // Folders whose name begins with '.' are surveyed; else each is counted
    // (Survey::dotFoldersLeftOut) and left out with all it holds.
    bool dotFolders = false;
    // Folders on another file system than the root's are left out, each
    // counted where another file system begins (Survey::otherFileSystems).
    bool oneFileSystem = false;
};

// What the walk keeps of one type's or one root folder's files beyond its
// sums: its largest files and its files by period (AgePeriods slots), up to
// the slot of its oldest.
struct KeptOfGroup {
    LargestFiles largest{kLargestOfGroup};
    std::vector<AgeSums> ages;
};

// The state and results of the current or last survey of one folder tree.
// Calling order: SetRoot, Prepare, Run; the results stay until the next Run.
// SetRoot, Prepare and Run run on one thread. While Run is under way another
// thread may read the collections, the tallies, the totals and `unlisted`
// as they stand, holding HoldStanding() while it does; the walk changes
// them only under that lock, a folder at a time, so what is read is the
// tree up to some folder. Showing the results is the business of the
// layers above, which read the fields below.
class Survey final {
public:
    // `icons` keeps the icons of each new file type (cleared as each walk
    // begins; without it none are asked for) and `progress` hears how the
    // survey goes; neither is owned and either may be null.
    Survey(TypeIcons* icons, SurveyProgress* progress, Platform& platform = DefaultPlatform());
    ~Survey();
    Survey(const Survey&) = delete;
    Survey& operator=(const Survey&) = delete;

    // Keeps the path as given and as NormaliseRootPath spells it (empty when
    // it names no folder).
    void SetRoot(const char* path);
    // True when the root is longer than any folder the platform can list.
    bool RootTooLong() const { return RootLength() > static_cast<size_t>(platform.LongestFolder()); }
    // The root's length in the platform's path units (characters on Windows).
    size_t RootLength() const { return platform.PathUnits(rootPath->Text(), static_cast<size_t>(rootPath->Length())); }
    // Begins a survey: its time counts from here, and with listing threads
    // they begin to list the tree ahead of Run.
    void Prepare();
    int32_t Run(); // 1 when the walk completed, 0 when cancelled or failed

    // While held, the walk changes nothing another thread may read. The
    // reader may take it again while it holds it (a list asked for its cells
    // while it is being filled).
    std::unique_lock<std::recursive_mutex> HoldStanding() const {
        return std::unique_lock<std::recursive_mutex>(standingLock);
    }
    // The totals as they stand, taken under the lock; any thread.
    SurveyStanding Standing() const;

    uint64_t GetTotalBytes() const { return totalBytes; }
    // The type tally whose TallyNode::typeNumber is `number`; null beyond
    // the types of the last walk. Type shares name their type so.
    const TallyNode* TypeNumbered(uint32_t number) const {
        return number < typesInOrderMet.size() ? typesInOrderMet[number] : nullptr;
    }
    uint32_t TypeCount() const { return static_cast<uint32_t>(typesInOrderMet.size()); }
    uint64_t GetCapacityOrTotal() const { return diskCapacity != 0 ? diskCapacity : totalBytes; }

    TallyList* rootFolders = nullptr;
    uint32_t elapsedSeconds = 0;
    uint32_t elapsedMilliseconds = 0; // the same span, for the tenths of a short survey
    TallyTree* types = nullptr;
    TallyList* folders = nullptr;
    uint32_t fileCount = 0;
    uint32_t foldersSearched = 0;
    uint64_t totalBytes = 0;
    uint64_t diskCapacity = 0; // the survey's total where the drive's is unknown
    bool capacityKnown = false;
    uint64_t freeSpace = 0;
    bool freeSpaceKnown = false;
    // When the last survey began (at Prepare, or Run when not prepared) and
    // ended, in seconds since 1970 UTC; 0 before the first.
    int64_t startedAt = 0;
    int64_t finishedAt = 0;
    // How the last Run ended; meaningful once finishedAt is set.
    SurveyOutcome outcome = SurveyOutcome::Failed;
    // Each folder the last walk could not list whole, in the order met.
    struct UnlistedFolder {
        std::string folder;
        ListingProblem problem;
    };
    std::vector<UnlistedFolder> unlisted;
    // The choices of the survey: set before Prepare, kept with its results.
    SurveyChoices choices;
    // What the files of the last walk take on their drives.
    uint64_t totalBytesOnDisk = 0;
    // Names of files met again (hard links; on Windows also links to files
    // of the tree) that the last walk did not count again.
    uint32_t repeatedLinks = 0;
    // Folders met again by identity (a bind mount of a folder of the tree),
    // not walked again.
    uint32_t repeatedFolders = 0;
    // Folders where another file system than the root's begins: walked, and
    // left out with what they hold, by the choices (one file system) or as
    // the platform never enters them (a Windows mount point or junction).
    uint32_t otherFileSystems = 0;
    uint32_t otherFileSystemsLeftOut = 0;
    // Folders whose name begins with '.' that were left out.
    uint32_t dotFoldersLeftOut = 0;
    // Files whose data is not on this machine (cloud placeholders, offline files).
    uint32_t onlineOnlyFiles = 0;
    // A sum of sizes passed the largest number a size can be: the totals
    // stopped there and are not exact.
    bool sizesTooLarge = false;
    // Set by anyone, on any thread, to stop the survey; also set once the
    // progress asks for a stop. Cleared when Prepare begins.
    std::atomic<uint32_t> cancelRequested{0};
    TextString* rootPath = nullptr;
    std::string givenRoot; // the path SetRoot was given

    Platform& platform;
    TypeIcons* icons = nullptr;
    SurveyProgress* progress = nullptr;

    // How many threads list the folders: 0 for the platform's choice. With
    // one, the survey's own thread lists each folder as it comes to it; with
    // more, they list ahead of the walk, which still takes every folder and
    // file in the same order, so the results are the same.
    uint32_t walkThreads = 0;

    // Whether the walk keeps the largest files and the ages of the space;
    // false only to measure what they cost.
    bool keepsFiles = true;

    // The periods of the last survey (from when it began); of every type
    // and root folder, the largest files and the files by period; the
    // largest files of the whole tree. Nothing of them when !keepsFiles.
    const AgePeriods& Periods() const { return *periods; }
    const LargestFiles& Largest() const { return largest; }
    // Null for a tally that is no type (root folder) of the last walk.
    const KeptOfGroup* KeptOfType(const TallyNode& type) const;
    const KeptOfGroup* KeptOfRootFolder(const TallyNode& rootFolder) const;

private:
    // The folder at `path`, listed into `listed` (or now, when null), and
    // all below it. `shortName`, when given, is another name of the
    // folder's last part, tried when `path` cannot be listed; the folder
    // then goes by that path.
    // `parent` is the folder's parent's listing (null for the root).
    // `listingRoot` is the root folder its listing counts in (ListedFolder::rootFolder).
    int32_t Walk(ListedFolder* listed, const std::string& path, int32_t depth, TallyNode* rootFolder,
                 const char* shortName, const ListedFolder* parent, uint32_t listingRoot);
    // The periods and the lists of the largest start afresh from the moment the survey begins.
    void BeginKeeping();
    void KeepFile(const ListedFolder::Entry& entry, const TallyNode* folder, TallyNode* type, KeptOfGroup* root);
    // Whether the walk passes over the folder `listed` (the root when
    // `parent` is null), counting why: it lies on another file system that
    // the choices leave out, or it was walked already. A folder where
    // another file system begins is counted here as it is walked.
    bool PassesOver(const ListedFolder& listed, const ListedFolder* parent);
    // Once the root is listed, the rules know its volume.
    void KnowRoot(const ListedFolder& root);
    // Lists on the survey's own thread, asking the progress as ListFolder asks `stop`.
    bool ListHere(const std::string& path, const char* shortName, ListedFolder* listed,
                  std::string* openedPath = nullptr);
    // `listed` from the listing threads: listed here when none of them has
    // begun it, else waited for; false when cancelled meanwhile.
    bool TakeListing(ListedFolder& listed, const std::string& path, const char* shortName, int32_t depth);
    // With more than one listing thread to have (walkThreads, else the
    // platform's choice), starts them on the root's listing; false with one.
    bool StartListingThreads();
    void ForgetListings();
    // The walk passes over `listed` with all below it, which its parent
    // frees: the listing threads are kept off what they have not begun
    // below it, and what they have begun is waited for.
    void LetGoOf(ListedFolder& listed);

    // The type tally of key `number` of listing thread `table`: known after
    // its first file, which is looked up by MeetType.
    TallyNode* TypeOf(uint16_t table, uint32_t number) {
        if (table < typeByNumber.size()) {
            const std::vector<TallyNode*>& known = typeByNumber[table];
            if (number < known.size() && known[number] != nullptr) return known[number];
        }
        return MeetType(table, number);
    }
    TallyNode* MeetType(uint16_t table, uint32_t number);
    // The type tally of a file, as the platform names it.
    TallyNode* TypeTallyFor(const TypeKeyTable::Sample& sample);
    // A new type's icons, kept in `icons`.
    void AddIconsOf(TallyNode* type, const char* fullPath, int32_t iconKey);
    bool Cancelled(); // the flag, or the progress's answer latched into it
    void NotListed(const std::string& folder, ListingProblem problem);
    void ReportSearched(bool final); // at a human rate, and exact at the end
    // The walk is done with one more folder; under standingLock.
    void FolderDone() { foldersDone += 1; }
    SurveyStanding StandingNow(uint32_t now) const; // under standingLock, or on the walk's thread

    // Per survey: type tallies by type key (Platform::TypeKey) and by
    // lower-cased type name, so a known type is reached without the tree;
    // and by the number each listing thread gave a key.
    std::unordered_map<std::string, TallyNode*> typeByKey;
    std::unordered_map<std::string, TallyNode*> typeByName;
    // The number in `icons` of each picture already kept, by the platform's icon key.
    std::unordered_map<int32_t, int32_t> numberByIconKey;
    std::vector<std::vector<TallyNode*>> typeByNumber;
    // Every type tally by its typeNumber.
    std::vector<TallyNode*> typesInOrderMet;
    // Where the folders' type shares stand while the walk is in them.
    TypeShareSlots folderShareSlots;
    // And where the types of the files met since the tallies were last
    // brought up to date stand.
    TypeShareSlots newShareSlots;
    std::vector<TypeShare> sharesScratch; // what a builder gave, until it is added in
    // The paths of the sub-folders of the folder the walk is in at each
    // depth (the deque keeps each in place as it grows).
    std::deque<std::string> childPaths;
    // Files that may be met again, and folders, met so far by identity, so
    // that each is counted once.
    IdentitySet countedFiles;
    IdentitySet walkedFolders;
    // What the listings leave out, by the choices (and the root's volume).
    ListingRules rules;
    // The platform's names of the types met, asked once per key (also by the listing threads).
    std::shared_ptr<TypeNamer> namer;
    // Folders the walk is done with, and found by the walk's own listings
    // (the pool counts those of its threads).
    uint32_t foldersDone = 0;
    uint32_t foldersFoundHere = 0;
    // The walk has returned: when it was not stopped, every folder known is done.
    bool walkOver = false;
    SurveyStanding shown; // what the last update said
    uint32_t lastProgressTick = 0;
    mutable std::recursive_mutex standingLock;
    // When the survey began: at Prepare, or at Run when it was not prepared.
    uint32_t startTick = 0;
    bool prepared = false;
    // What the listings left for the walk, from the root down, until the
    // walk takes each folder; the key tables their files' numbers refer to
    // (the survey thread's own first); and the threads that list ahead.
    std::unique_ptr<ListedFolder> rootListing;
    std::vector<std::unique_ptr<TypeKeyTable>> keyTables;
    std::unique_ptr<ListingPool> pool;

    std::shared_ptr<const AgePeriods> periods = std::make_shared<AgePeriods>();
    LargestFiles largest{kLargestOfTree};
    NameArena keptNames;
    std::vector<KeptOfGroup> keptOfType; // by typeNumber
    // By root-folder tally; a group stays where it is while others are added.
    std::unordered_map<const TallyNode*, KeptOfGroup> keptOfRoot;
};

#include "engine/survey.h"

#include <cstring>
#include <optional>

#include "engine/root_path.h"

namespace {

// The dialog is brought up to date at most this often, in milliseconds.
constexpr uint32_t kProgressInterval = 50;
// While the listing threads work, the survey's thread looks at the progress
// (and a cancel) this often, in milliseconds.
constexpr uint32_t kWaitSlice = 10;

std::string LowerAscii(const char* text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return lowered;
}

} // namespace

const char* ListingProblemText(ListingProblem problem) {
    switch (problem) {
    case ListingProblem::None: return "";
    case ListingProblem::AccessDenied: return "access denied";
    case ListingProblem::NotFound: return "not found";
    case ListingProblem::NotAFolder: return "not a folder";
    case ListingProblem::PathTooLong: return "path too long";
    case ListingProblem::EndedEarly: return "listing ended early";
    case ListingProblem::EntryUnreadable: return "an entry could not be read";
    case ListingProblem::Failed: return "could not be listed";
    }
    return "could not be listed";
}

Survey::Survey(TypeIcons* icons, SurveyProgress* progress, Platform& platform)
    : platform(platform), icons(icons), progress(progress) {
    folders = new TallyList;
    rootFolders = new TallyList;
    types = new TallyTree;
    rootPath = new TextString(260);
}

Survey::~Survey() {
    ForgetListings(); // the listing threads end before anything they write to goes
    delete rootPath;
    delete folders;
    delete types;
    delete rootFolders;
}

void Survey::SetRoot(const char* path) {
    std::string root;
    givenRoot = path != nullptr ? path : "";
    NormaliseRootPath(givenRoot, platform, &root);
    rootPath->Assign(TextString(root.c_str()));
}

void Survey::Prepare() {
    cancelRequested = 0;
    prepared = true;
    {
        // Another thread may ask how long the survey has taken meanwhile.
        std::lock_guard<std::recursive_mutex> hold(standingLock);
        startTick = platform.TickCount();
    }
    startedAt = platform.Now();
    BeginKeeping();
    ForgetListings();
    rootListing = std::make_unique<ListedFolder>();
    StartListingThreads(); // with one thread, the walk lists the root itself
}

SurveyStanding Survey::Standing() const {
    std::lock_guard<std::recursive_mutex> hold(standingLock);
    return StandingNow(platform.TickCount());
}

SurveyStanding Survey::StandingNow(uint32_t now) const {
    SurveyStanding standing;
    standing.foldersSearched = foldersSearched;
    standing.foldersDone = foldersDone;
    standing.foldersKnown = foldersFoundHere + (pool != nullptr ? pool->Found() : 0);
    // A folder the walk takes that no listing told of yet is known by then;
    // what the listings found and the walk passed over (a second way into
    // a folder) is no work left once the walk is over.
    if (standing.foldersKnown < standing.foldersDone || (walkOver && cancelRequested == 0))
        standing.foldersKnown = standing.foldersDone;
    standing.files = fileCount;
    standing.bytes = totalBytes;
    standing.bytesOnDisk = totalBytesOnDisk;
    // Unsigned difference: a counter that wrapped in between still gives the right span.
    standing.elapsedMilliseconds = walkOver ? elapsedMilliseconds : now - startTick;
    standing.foldersNotRead = static_cast<uint32_t>(unlisted.size());
    return standing;
}

int32_t Survey::Run() {
    const std::string root = rootPath->Text();

    uint64_t capacity = 0;
    capacityKnown = platform.GetDriveCapacity(rootPath->Text(), &capacity) && capacity != 0;
    diskCapacity = capacityKnown ? capacity : 0;
    freeSpaceKnown = platform.GetDriveFreeSpace(rootPath->Text(), &freeSpace);
    if (!freeSpaceKnown) freeSpace = 0;
    std::unique_lock<std::recursive_mutex> hold(standingLock);
    unlisted.clear();
    folders->Clear();
    rootFolders->Clear();
    types->Clear();
    typeByKey.clear();
    typeByName.clear();
    typeByNumber.clear();
    typesInOrderMet.clear();
    folderShareSlots.Clear();
    largest.Clear();
    keptNames.Clear();
    keptOfType.clear();
    keptOfRoot.clear();
    newShareSlots.Clear();
    countedFiles.Clear();
    walkedFolders.Clear();
    numberByIconKey.clear();
    if (icons != nullptr) icons->Clear();
    repeatedLinks = 0;
    repeatedFolders = 0;
    otherFileSystems = 0;
    otherFileSystemsLeftOut = 0;
    dotFoldersLeftOut = 0;
    onlineOnlyFiles = 0;
    sizesTooLarge = false;
    foldersSearched = 0;
    fileCount = 0;
    totalBytes = 0;
    totalBytesOnDisk = 0;
    foldersDone = 0;
    foldersFoundHere = 0;
    walkOver = false;
    shown = SurveyStanding{};
    hold.unlock();

    // Not prepared, the survey begins here; the next Run starts afresh.
    if (!prepared) {
        {
            std::lock_guard<std::recursive_mutex> holdToStart(standingLock);
            startTick = platform.TickCount();
        }
        startedAt = platform.Now();
        BeginKeeping();
        ForgetListings();
        if (rootListing == nullptr) rootListing = std::make_unique<ListedFolder>();
        StartListingThreads(); // with one thread, the walk lists the root itself
    }
    prepared = false;
    {
        // Without listing threads the walk lists each folder, the root first.
        std::lock_guard<std::recursive_mutex> holdToBegin(standingLock);
        if (pool == nullptr) foldersFoundHere = 1;
    }
    if (progress != nullptr) {
        lastProgressTick = platform.TickCount();
        progress->WalkBegan();
    }

    // Without listing threads the walk lists the root as it lists every folder.
    int32_t result = Walk(pool != nullptr ? rootListing.get() : nullptr, root, 0, nullptr, nullptr, nullptr, 0);
    {
        std::lock_guard<std::recursive_mutex> holdOver(standingLock);
        walkOver = true;
        // Unsigned difference: a counter that wrapped in between still gives the right span.
        elapsedMilliseconds = platform.TickCount() - startTick;
        elapsedSeconds = elapsedMilliseconds / 1000;
    }
    ReportSearched(true);

    ForgetListings(); // what a stopped walk did not reach
    {
        std::lock_guard<std::recursive_mutex> holdToEnd(standingLock);
        if (diskCapacity == 0) diskCapacity = totalBytes;
    }
    finishedAt = platform.Now();
    outcome = result != 0       ? SurveyOutcome::Complete
              : cancelRequested ? SurveyOutcome::Cancelled
                                : SurveyOutcome::Failed;

    if (progress != nullptr) progress->SurveyEnded(outcome);
    return result;
}

int32_t Survey::Walk(ListedFolder* listed, const std::string& path, int32_t depth, TallyNode* rootFolder,
                     const char* shortName, const ListedFolder* parent, uint32_t listingRoot) {
    if (Cancelled()) return 0;

    // Below what was listed ahead, the folder is listed now.
    std::unique_ptr<ListedFolder> ownListing;
    if (listed == nullptr) {
        ownListing = std::make_unique<ListedFolder>();
        listed = ownListing.get();
        listed->rootFolder = listingRoot;
        ListHere(path, shortName, listed);
    } else if (pool != nullptr && !TakeListing(*listed, path, shortName, depth)) {
        return 0;
    }
    if (!listed->opened) {
        NotListed(path, listed->problem);
        {
            std::lock_guard<std::recursive_mutex> hold(standingLock);
            FolderDone();
        }
        ReportSearched(false);
        return 0;
    }
    if (parent == nullptr) KnowRoot(*listed);
    if (PassesOver(*listed, parent)) {
        LetGoOf(*listed);
        {
            std::lock_guard<std::recursive_mutex> hold(standingLock);
            FolderDone();
        }
        ReportSearched(false);
        return 1;
    }
    std::string byShortName;
    if (listed->byShortName) byShortName = OpenedPath(platform, path, shortName, true);
    const std::string& folderText = listed->byShortName ? byShortName : path;

    // A listing not read whole leaves the folder not completely surveyed.
    int32_t result = listed->complete ? 1 : 0;
    if (!listed->complete) NotListed(folderText, listed->shortfall);
    TallyNode* folder = new TallyNode(folderText.c_str(), this);
    TallyNode* newRootFolder = depth < 2 ? new TallyNode(folderText.c_str(), this) : nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(standingLock);
        // Its sub-folders are known once it is listed here.
        if (ownListing != nullptr) foldersFoundHere += static_cast<uint32_t>(listed->subfolders.size());
        folders->Add(folder);
        if (newRootFolder != nullptr) rootFolders->Add(newRootFolder);
    }
    if (newRootFolder != nullptr) rootFolder = newRootFolder;
    KeptOfGroup* rootKept = nullptr;
    if (keepsFiles && rootFolder != nullptr) rootKept = &keptOfRoot[rootFolder];
    TypeShareBuilder ownTypes(folderShareSlots);

    // Each depth builds its sub-folders' paths in a text of its own, which
    // keeps its room from folder to folder.
    if (childPaths.size() <= static_cast<size_t>(depth)) childPaths.resize(depth + 1u);
    std::string& child = childPaths[depth];
    size_t nextSubfolder = 0;
    size_t nextLeftOut = 0;
    // The files met since the tallies were last brought up to date: they
    // go in, a sum of each type at a time, before the walk goes into a
    // sub-folder and once the folder is read, so that what is shown while
    // the walk is below holds the folder's files so far.
    std::optional<TypeShareBuilder> newTypes;
    uint32_t newFiles = 0;
    uint64_t newBytes = 0;
    uint64_t newOnDisk = 0;
    bool sumStopped = false;
    auto addNewFiles = [&] {
        if (newFiles == 0) return;
        std::vector<TypeShare>& shares = sharesScratch;
        newTypes->FinishInto(&shares);
        newTypes.reset();
        std::lock_guard<std::recursive_mutex> hold(standingLock);
        fileCount += newFiles;
        folder->Add(newFiles, newBytes, newOnDisk);
        // null only when Walk is entered below depth 1
        if (rootFolder != nullptr) rootFolder->Add(newFiles, newBytes, newOnDisk);
        for (const TypeShare& share : shares)
            typesInOrderMet[share.type]->Add(share.files, share.bytes, share.bytesOnDisk);
        sumStopped |= AddSizeTo(totalBytes, newBytes);
        sumStopped |= AddSizeTo(totalBytesOnDisk, newOnDisk);
        newFiles = 0;
        newBytes = newOnDisk = 0;
    };
    ListedFolder::Reader reader(*listed);
    ListedFolder::Entry entry;
    for (uint32_t read = 0; reader.Next(entry); ++read) {
        if (read % kEntriesPerStopQuestion == 0 && Cancelled()) break;
        if (entry.kind == ListedFolder::LEFT_OUT) {
            // An entry whose path would not fit is left out, and the folder
            // counts as not completely surveyed.
            result = 0;
            NotListed(folderText + platform.Separator() + listed->leftOut[nextLeftOut++], ListingProblem::PathTooLong);
            continue;
        }
        if (entry.kind == ListedFolder::SUBFOLDER) {
            addNewFiles();
            ListedFolder::Subfolder& subfolder = listed->subfolders[nextSubfolder++];
            BuildChildPath(platform, folderText, subfolder.name.c_str(), &child); // the listing saw that it fits
            const uint32_t childRoot = depth == 0 ? static_cast<uint32_t>(nextSubfolder) : listed->rootFolder;
            if (Walk(subfolder.listed.get(), child, depth + 1, rootFolder, subfolder.OtherName(), listed, childRoot) ==
                0)
                result = 0;
            // Once walked, its listing's memory goes; after a cancel, threads
            // may still be listing below it.
            if (!cancelRequested) subfolder.listed.reset();
            continue;
        }
        // A file that may be met again counts at the first name met, once.
        if (entry.kind == ListedFolder::LINKED_FILE && !countedFiles.Insert(entry.identity)) {
            repeatedLinks += 1;
            continue;
        }
        TallyNode* typeTally = TypeOf(listed->keyTable, entry.key);
        const uint32_t type = typeTally->typeNumber;
        if (keepsFiles) KeepFile(entry, folder, typeTally, rootKept);
        ownTypes.Add(type, entry.size, entry.bytesOnDisk);
        if (!newTypes) newTypes.emplace(newShareSlots);
        newTypes->Add(type, entry.size, entry.bytesOnDisk);
        newFiles += 1;
        sumStopped |= AddSizeTo(newBytes, entry.size);
        sumStopped |= AddSizeTo(newOnDisk, entry.bytesOnDisk);
        if (entry.onlineOnly) onlineOnlyFiles += 1;
    }
    addNewFiles();
    std::unique_lock<std::recursive_mutex> hold(standingLock);
    ownTypes.FinishInto(&sharesScratch);
    folder->typeShares = PackedTypeShares(sharesScratch);
    if (sumStopped) sizesTooLarge = true;
    dotFoldersLeftOut += listed->dotFolders;
    otherFileSystemsLeftOut += listed->mountPoints;

    foldersSearched += 1;
    FolderDone();
    hold.unlock();
    ReportSearched(false);

    return cancelRequested ? 0 : result;
}

void Survey::BeginKeeping() {
    periods = keepsFiles ? std::make_shared<AgePeriods>(platform, startedAt) : std::make_shared<AgePeriods>();
}

void Survey::KeepFile(const ListedFolder::Entry& entry, const TallyNode* folder, TallyNode* type, KeptOfGroup* root) {
    if (type->typeNumber >= keptOfType.size()) keptOfType.resize(type->typeNumber + 1u);
    KeptOfGroup& ofType = keptOfType[type->typeNumber];
    // A listing made without the periods (none are) tells slot 0.
    const size_t slot = entry.period < periods->Count() ? entry.period : AgePeriods::kUnknown;
    for (KeptOfGroup* group : {&ofType, root}) {
        if (group == nullptr) continue;
        // A group's sums reach back only as far as its oldest file: most
        // types hold files of a few years.
        if (slot >= group->ages.size()) {
            group->ages.reserve(slot + 1);
            group->ages.resize(slot + 1);
        }
        AgeSums& sums = group->ages[slot];
        sums.files += 1;
        sums.bytes = AddSizes(sums.bytes, entry.size);
        sums.bytesOnDisk = AddSizes(sums.bytesOnDisk, entry.bytesOnDisk);
    }
    if (entry.name == nullptr) return;
    const uint64_t size = entry.size;
    if (!largest.MayTake(size) && !ofType.largest.MayTake(size) && (root == nullptr || !root->largest.MayTake(size)))
        return;
    const char* folderPath = folder->name->Text();
    const bool inTree = largest.Takes(size, entry.name, folderPath);
    const bool inType = ofType.largest.Takes(size, entry.name, folderPath);
    const bool inRoot = root != nullptr && root->largest.Takes(size, entry.name, folderPath);
    if (!inTree && !inType && !inRoot) return;
    const KeptFile file{keptNames.Keep(entry.name), folder, type, size, entry.bytesOnDisk, entry.modified};
    if (inTree) largest.Take(file);
    if (inType) ofType.largest.Take(file);
    if (inRoot) root->largest.Take(file);
}

const KeptOfGroup* Survey::KeptOfType(const TallyNode& type) const {
    if (type.typeNumber >= keptOfType.size() || TypeNumbered(type.typeNumber) != &type) return nullptr;
    return &keptOfType[type.typeNumber];
}

const KeptOfGroup* Survey::KeptOfRootFolder(const TallyNode& rootFolder) const {
    auto found = keptOfRoot.find(&rootFolder);
    return found != keptOfRoot.end() ? &found->second : nullptr;
}

bool Survey::PassesOver(const ListedFolder& listed, const ListedFolder* parent) {
    if (listed.otherFileSystem) {
        otherFileSystemsLeftOut += 1;
        return true;
    }
    if (!listed.identityKnown) return false;
    // Reached again through a bind mount: its files were counted the first time.
    if (!walkedFolders.Insert(listed.identity)) {
        repeatedFolders += 1;
        return true;
    }
    const uint64_t volume = listed.identity.volumeId;
    if (parent != nullptr && parent->identityKnown && rules.rootKnown && volume != parent->identity.volumeId &&
        volume != rules.rootVolume)
        otherFileSystems += 1;
    return false;
}

void Survey::KnowRoot(const ListedFolder& root) {
    rules.rootKnown = root.identityKnown;
    rules.rootVolume = root.identity.volumeId;
}

TallyNode* Survey::MeetType(uint16_t table, uint32_t number) {
    std::lock_guard<std::recursive_mutex> hold(standingLock);
    if (table >= typeByNumber.size()) typeByNumber.resize(table + 1u);
    std::vector<TallyNode*>& known = typeByNumber[table];
    if (number >= known.size()) known.resize(number + 1u, nullptr);
    // A key that another file or listing thread met first is known by its text.
    const TypeKeyTable::Sample sample = keyTables[table]->SampleOf(number);
    const char* name = sample.path.c_str() + sample.nameAt;
    TallyNode*& type = typeByKey[sample.key];
    if (type == nullptr) type = TypeTallyFor(sample);
    // Each extension as written comes here once, at the first file of it
    // that the walk meets.
    type->AddExtension(ExtensionOf(name));
    known[number] = type;
    return type;
}

TallyNode* Survey::TypeTallyFor(const TypeKeyTable::Sample& sample) {
    const char* fullPath = sample.path.c_str();
    const char* fileName = fullPath + sample.nameAt;
    char typeName[80] = {};
    const TypeNamer::Answer answer = namer->Name(sample.key, sample.path, sample.nameAt);
    const int32_t iconKey = answer.iconKey;
    // A file the platform cannot name still counts, under the name an
    // unregistered type gets.
    if (answer.named) {
        std::memcpy(typeName, answer.typeName, sizeof typeName);
    } else {
        FallbackTypeName(fileName, typeName);
    }
    typeName[sizeof typeName - 1] = '\0';

    std::string nameKey = LowerAscii(typeName);
    auto known = typeByName.find(nameKey);
    TallyNode* type = nullptr;
    if (known != typeByName.end()) {
        type = known->second;
    } else {
        // The tree decides which names are one type; the caches only remember its answers.
        TallyNode* fresh = new TallyNode(typeName, this);
        type = types->Insert(fresh);
        if (type != fresh) {
            delete fresh;
        } else {
            type->typeNumber = static_cast<uint32_t>(typesInOrderMet.size());
            typesInOrderMet.push_back(type);
            if (icons != nullptr) {
                // A picture already kept serves every type that shows it.
                auto kept = iconKey >= 0 ? numberByIconKey.find(iconKey) : numberByIconKey.end();
                if (kept != numberByIconKey.end()) {
                    type->iconNumber = kept->second;
                } else {
                    AddIconsOf(type, fullPath, iconKey);
                }
            }
        }
        typeByName.emplace(nameKey, type);
    }
    return type;
}

void Survey::AddIconsOf(TallyNode* type, const char* fullPath, int32_t iconKey) {
    IconHandle large = nullptr;
    IconHandle small = nullptr;
    namer->GetIcons(fullPath, &large, &small);
    // Both sizes or none, so that a type shows the same picture at either;
    // without both the type has none of its own.
    if (large != nullptr && small != nullptr) {
        type->iconNumber = icons->Add(large, small);
        if (iconKey >= 0) numberByIconKey.emplace(iconKey, type->iconNumber);
        return;
    }
    if (large != nullptr) platform.DestroyIcon(large);
    if (small != nullptr) platform.DestroyIcon(small);
}

void Survey::NotListed(const std::string& folder, ListingProblem problem) {
    // A stop on request is no problem of the folder's.
    if (cancelRequested) return;
    {
        std::lock_guard<std::recursive_mutex> hold(standingLock);
        unlisted.push_back(UnlistedFolder{folder, problem});
    }
    if (progress != nullptr) progress->FolderNotListed(folder, problem);
}

bool Survey::Cancelled() {
    if (cancelRequested) return true;
    if (progress != nullptr && progress->CancelRequested()) cancelRequested = 1;
    return cancelRequested != 0;
}

void Survey::ReportSearched(bool final) {
    if (progress == nullptr) return;
    uint32_t now = platform.TickCount();
    if (!final && now - lastProgressTick < kProgressInterval) return;
    lastProgressTick = now;
    // Read on the walk's own thread, which alone changes these.
    const SurveyStanding standing = StandingNow(now);
    // The end of the walk is always told, so the bar and counters end exact.
    if (!final && standing.foldersDone == shown.foldersDone && standing.foldersKnown == shown.foldersKnown &&
        standing.files == shown.files)
        return;
    progress->Standing(standing);
    shown = standing;
}

bool Survey::ListHere(const std::string& path, const char* shortName, ListedFolder* listed, std::string* openedPath) {
    // The listing threads, idle while the walk lists, may help it.
    const bool opened = ListFolder(
        platform, path, shortName, *keyTables.front(), 0, rules, [this] { return Cancelled(); }, listed, openedPath,
        pool.get());
    listed->ready = true;
    return opened;
}

bool Survey::TakeListing(ListedFolder& listed, const std::string& path, const char* shortName, int32_t depth) {
    if (pool->Claim(listed)) {
        // No listing thread has begun it: waiting would be for the folders queued before it.
        std::string opened;
        ListHere(path, shortName, &listed, &opened);
        pool->Listed(listed, opened, depth);
        return true;
    }
    while (!pool->WaitFor(listed, kWaitSlice)) {
        if (Cancelled()) return false;
        ReportSearched(false);
    }
    return true;
}

void Survey::LetGoOf(ListedFolder& listed) {
    if (pool == nullptr) return;
    for (ListedFolder::Subfolder& subfolder : listed.subfolders) {
        // Not begun: no thread will begin it now. Begun: its thread is done
        // with it soon (also after a cancel), and then with what it found.
        if (subfolder.listed == nullptr || pool->Claim(*subfolder.listed)) continue;
        while (!pool->WaitFor(*subfolder.listed, kWaitSlice)) {}
        LetGoOf(*subfolder.listed);
    }
}

bool Survey::StartListingThreads() {
    const uint32_t threads = walkThreads != 0 ? walkThreads : platform.WalkThreads();
    if (threads <= 1) return false;
    // With listing threads the types are named ahead of the walk; alone,
    // the walk would only wait for the namer's thread as long as it asks.
    rules.namer = namer;
    if (rootListing == nullptr) rootListing = std::make_unique<ListedFolder>();
    auto made = std::make_unique<ListingPool>(platform, threads, rules, cancelRequested, &keyTables);
    {
        std::lock_guard<std::recursive_mutex> hold(standingLock);
        pool = std::move(made);
    }
    pool->Add(rootListing.get(), rootPath->Text(), nullptr, 0);
    return true;
}

void Survey::ForgetListings() {
    if (pool != nullptr) pool->Stop();
    {
        // The folders its threads found stay known.
        std::lock_guard<std::recursive_mutex> hold(standingLock);
        if (pool != nullptr) foldersFoundHere += pool->Found();
        pool.reset();
    }
    rootListing.reset();
    // The next listings start afresh, by the choices as they are then.
    rules = ListingRules{};
    rules.dotFolders = choices.dotFolders;
    rules.oneFileSystem = choices.oneFileSystem;
    rules.periods = keepsFiles ? periods : nullptr;
    rules.sizedFolders = keepsFiles ? std::make_shared<FoldersSeen>() : nullptr;
    namer = std::make_shared<TypeNamer>(platform);
    keyTables.clear();
    // The first table is the survey thread's own.
    keyTables.push_back(std::make_unique<TypeKeyTable>());
}

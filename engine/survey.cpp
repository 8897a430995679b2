#include "engine/survey.h"

#include <chrono>
#include <cstring>

#include "engine/root_path.h"

namespace {

// Folders deeper than this are walked but neither pre-counted nor shown on the bar.
constexpr int32_t kBarDepth = 8;
// The dialog is brought up to date at most this often, in milliseconds.
constexpr uint32_t kProgressInterval = 50;

std::string LowerAscii(const char* text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return lowered;
}

// Builds folder + separator + name into `child`. A path that would not fit
// the platform's paths is never used cut short: false then.
bool BuildChildPath(const Platform& platform, const TextString& folder, const char* name, std::string& child) {
    const size_t folderLength = static_cast<size_t>(folder.Length());
    const size_t nameLength = std::strlen(name);
    child.assign(folder.Text(), folderLength).append(1, platform.Separator()).append(name, nameLength);
    const size_t limit = static_cast<size_t>(platform.MaxPath());
    // Counting the units is needed only when the bytes alone do not fit.
    return child.size() + 1 <= limit || platform.PathUnits(child.c_str(), child.size()) + 1 <= limit;
}

int64_t SecondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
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
    case ListingProblem::Failed: return "could not be listed";
    }
    return "could not be listed";
}

void Survey::ListedFolder::Add(const FolderEntry& entry) {
    ListedEntry e{};
    e.size = entry.size;
    e.isFolder = entry.isFolder;
    e.isLink = entry.isLink;
    e.nameOffset = static_cast<uint32_t>(names.size());
    e.extra = kNone;
    names.append(entry.name, std::strlen(entry.name) + 1);
    if (entry.isFolder && entry.shortName[0] != '\0' && std::strcmp(entry.shortName, entry.name) != 0) {
        e.extra = static_cast<uint32_t>(names.size());
        names.append(entry.shortName, std::strlen(entry.shortName) + 1);
    }
    if (!entry.isFolder && entry.linkCount > 1) {
        e.extra = static_cast<uint32_t>(links.size());
        links.push_back(FileIdentity{entry.volumeId, entry.fileId});
    }
    entries.push_back(e);
}

size_t Survey::ListedFolder::Bytes() const {
    return names.capacity() + entries.capacity() * sizeof(ListedEntry) + links.capacity() * sizeof(FileIdentity);
}

Survey::Survey(IconSink* icons, SurveyProgress* progress, Platform& platform)
    : platform(platform), icons(icons), progress(progress) {
    folders = new TallyList;
    rootFolders = new TallyList;
    types = new TallyTree;
    rootPath = new TextString(260);
}

Survey::~Survey() {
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
    startTick = platform.TickCount();
    startedAt = SecondsSince1970();
    lastProgressTick = startTick;
    preCount = 0;
    shownFound = 0;
    ForgetPreListed();
    if (progress != nullptr) progress->CountingBegan();

    TextString scratch(1);
    scratch.Assign(*rootPath);
    CountFolders(scratch, 0);
    if (progress != nullptr) progress->CountingEnded(preCount);
}

int32_t Survey::Run() {
    TextString scratch(1);
    scratch.Assign(*rootPath);

    uint64_t capacity = 0;
    capacityKnown = platform.GetDriveCapacity(rootPath->Text(), &capacity) && capacity != 0;
    diskCapacity = capacityKnown ? capacity : 0;
    freeSpaceKnown = platform.GetDriveFreeSpace(rootPath->Text(), &freeSpace);
    if (!freeSpaceKnown) freeSpace = 0;
    unlisted.clear();

    folders->Clear();
    rootFolders->Clear();
    types->Clear();
    typeByExtension.clear();
    typeByName.clear();
    countedLinks.clear();
    imageByIconKey.clear();
    repeatedLinks = 0;
    foldersSearched = 0;
    fileCount = 0;
    totalBytes = 0;
    barPosition = shownPosition = shownSearched = 0;

    // Not prepared, the survey begins here; the next Run starts afresh.
    const uint32_t foldersToVisit = prepared ? preCount : 0;
    if (!prepared) {
        startTick = platform.TickCount();
        startedAt = SecondsSince1970();
    }
    prepared = false;
    if (progress != nullptr) {
        lastProgressTick = platform.TickCount();
        progress->WalkBegan(foldersToVisit);
    }

    int32_t result = Walk(scratch, 0, nullptr);
    ReportSearched(true);

    ForgetPreListed(); // what a stopped walk did not reach
    if (diskCapacity == 0) diskCapacity = totalBytes;
    // Unsigned difference: a counter that wrapped in between still gives the right span.
    elapsedSeconds = (platform.TickCount() - startTick) / 1000;
    finishedAt = SecondsSince1970();
    outcome = result != 0 ? SurveyOutcome::Complete : cancelRequested ? SurveyOutcome::Cancelled : SurveyOutcome::Failed;

    if (progress != nullptr) progress->SurveyEnded(outcome);
    return result;
}

int32_t Survey::Walk(const TextString& path, int32_t depth, TallyNode* rootFolder, const char* shortName) {
    if (Cancelled()) return 0;

    ListedFolder listed;
    std::string shortPath;
    ListingProblem problem = ListingProblem::Failed;
    if (!OpenFolder(path, shortName, true, &listed, &shortPath, &problem)) {
        NotListed(path.Text(), problem);
        return 0;
    }
    std::unique_ptr<TextString> byShortName;
    if (!shortPath.empty()) byShortName = std::make_unique<TextString>(shortPath.c_str());
    const TextString& folderPath = byShortName ? *byShortName : path;

    // A listing that ended early leaves the folder not completely surveyed.
    int32_t result = listed.complete ? 1 : 0;
    if (!listed.complete && !cancelRequested) NotListed(folderPath.Text(), ListingProblem::EndedEarly);
    TallyNode* folder = new TallyNode(folderPath, this);
    folders->Add(folder);
    if (depth < 2) {
        rootFolder = new TallyNode(folderPath, this);
        rootFolders->Add(rootFolder);
    }

    std::string child;
    for (const ListedEntry& entry : listed.entries) {
        if (Cancelled()) break;
        const char* name = listed.Name(entry.nameOffset);
        if (entry.isFolder && (name[0] == '.' || entry.isLink)) continue;

        // An entry whose path would not fit is left out, and the folder
        // counts as not completely surveyed.
        if (!BuildChildPath(platform, folderPath, name, child)) {
            result = 0;
            NotListed(std::string(folderPath.Text()) + platform.Separator() + name, ListingProblem::PathTooLong);
            continue;
        }

        if (entry.isFolder) {
            TextString childPath(child.c_str());
            if (Walk(childPath, depth + 1, rootFolder, listed.Name(entry.extra)) == 0) result = 0;
            continue;
        }

        // A file with several names counts at the first name met, once.
        if (entry.extra != kNone && !countedLinks.insert(listed.links[entry.extra]).second) {
            repeatedLinks += 1;
            continue;
        }
        TallyNode* type = TypeTallyFor(child.c_str(), name, ExtensionOf(name));
        folder->Update(entry.size);
        if (rootFolder != nullptr) rootFolder->Update(entry.size); // null only when Walk is entered below depth 1
        type->Update(entry.size);
        fileCount += 1;
        totalBytes += entry.size;
    }

    foldersSearched += 1;
    if (depth < kBarDepth) barPosition += 1;
    ReportSearched(false);

    return cancelRequested ? 0 : result;
}

TallyNode* Survey::TypeTallyFor(const char* fullPath, const char* fileName, const char* extension) {
    const bool byExtension = platform.TypeNameDependsOnExtensionOnly();
    std::string extensionKey;
    if (byExtension) {
        extensionKey = LowerAscii(extension);
        auto known = typeByExtension.find(extensionKey);
        if (known != typeByExtension.end()) return known->second;
    }

    char typeName[80] = {};
    // A file the platform cannot name still counts, under the name an
    // unregistered type gets; where names go by extension, that answer holds
    // for the extension as any other does.
    int32_t iconKey = -1;
    if (!platform.GetTypeName(fullPath, fileName, typeName, &iconKey)) FallbackTypeName(fileName, typeName);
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
        } else if (icons != nullptr) {
            // A picture already in the lists serves every type that shows it.
            auto shown = iconKey >= 0 ? imageByIconKey.find(iconKey) : imageByIconKey.end();
            if (shown != imageByIconKey.end()) {
                type->SetIconIndex(shown->second);
            } else {
                AddIconsOf(type, fullPath, iconKey);
            }
        }
        typeByName.emplace(nameKey, type);
    }
    // Where answers are kept by extension, a known extension never comes
    // back here, so its pattern is recorded once.
    type->AddExtension(extension);
    if (byExtension) typeByExtension.emplace(extensionKey, type);
    return type;
}

void Survey::AddIconsOf(TallyNode* type, const char* fullPath, int32_t iconKey) {
    IconHandle large = nullptr;
    IconHandle small = nullptr;
    platform.GetIcons(fullPath, &large, &small);
    // Both lists take an icon or neither does, so an index means the
    // same type in each; without both the row keeps the default icon.
    if (large != nullptr && small != nullptr) {
        icons->AddIcon(large, 1);
        const int index = icons->AddIcon(small, 0);
        type->SetIconIndex(index);
        if (iconKey >= 0 && index >= 0) imageByIconKey.emplace(iconKey, index);
    }
    if (large != nullptr) platform.DestroyIcon(large);
    if (small != nullptr) platform.DestroyIcon(small);
}

void Survey::NotListed(const std::string& folder, ListingProblem problem) {
    // A stop on request is no problem of the folder's.
    if (cancelRequested) return;
    unlisted.push_back(UnlistedFolder{folder, problem});
    if (progress != nullptr) progress->FolderNotListed(folder, problem);
}

bool Survey::Cancelled() {
    if (cancelRequested) return true;
    if (progress != nullptr && progress->CancelRequested()) cancelRequested = 1;
    return cancelRequested != 0;
}

void Survey::ReportFound() {
    if (progress == nullptr) return;
    uint32_t now = platform.TickCount();
    if (now - lastProgressTick < kProgressInterval) return;
    lastProgressTick = now;
    if (preCount == shownFound) return;
    progress->FoldersFound(preCount);
    shownFound = preCount;
}

void Survey::ReportSearched(bool final) {
    if (progress == nullptr) return;
    uint32_t now = platform.TickCount();
    if (!final && now - lastProgressTick < kProgressInterval) return;
    lastProgressTick = now;
    // The end of the walk is always told, so the bar and counter end exact.
    if (!final && barPosition == shownPosition && foldersSearched == shownSearched) return;
    progress->FoldersSearched(foldersSearched, barPosition);
    shownPosition = barPosition;
    shownSearched = foldersSearched;
}

void Survey::CountFolders(const TextString& path, int32_t depth, const char* shortName) {
    if (depth >= kBarDepth || Cancelled()) return;
    preCount += 1; // before listing, so a folder that cannot be listed still counts
    ReportFound();
    ListedFolder listed;
    std::string shortPath;
    if (!OpenFolder(path, shortName, false, &listed, &shortPath, nullptr)) return;
    const std::string opened = shortPath.empty() ? std::string(path.Text()) : shortPath;
    const TextString folderPath(opened.c_str());

    std::string child;
    for (const ListedEntry& entry : listed.entries) {
        // A count stopped part way keeps nothing more: the walk does not begin.
        if (Cancelled()) return;
        const char* name = listed.Name(entry.nameOffset);
        if (!entry.isFolder || entry.isLink || name[0] == '.') continue;
        if (!BuildChildPath(platform, folderPath, name, child)) continue;
        CountFolders(TextString(child.c_str()), depth + 1, listed.Name(entry.extra));
    }
    // Only a whole listing is kept; the walk lists any other again itself.
    const size_t bytes = listed.Bytes() + opened.size() + 64;
    if (listed.complete && preListedBytes + bytes <= preListBudget) {
        preListedBytes += bytes;
        preListed.emplace(opened, std::move(listed));
    }
}

bool Survey::OpenFolder(const TextString& path, const char* shortName, bool useKept, ListedFolder* listed,
                        std::string* shortPath, ListingProblem* problem) {
    shortPath->clear();
    if (ReadListing(path.Text(), useKept, listed, problem)) return true;
    if (shortName == nullptr || shortName[0] == '\0') return false;
    // The same folder by its other name: the parent's path and that name.
    const char* text = path.Text();
    const char* cut = std::strrchr(text, platform.Separator());
    if (cut == nullptr) return false;
    std::string parent(text, static_cast<size_t>(cut - text));
    if (!BuildChildPath(platform, TextString(parent.c_str()), shortName, *shortPath)) {
        shortPath->clear();
        return false;
    }
    // Why the long name failed is what the user needs to hear.
    if (ReadListing(*shortPath, useKept, listed, nullptr)) return true;
    shortPath->clear();
    return false;
}

bool Survey::ReadListing(const std::string& folder, bool useKept, ListedFolder* listed, ListingProblem* problem) {
    if (useKept) {
        auto found = preListed.find(folder);
        if (found != preListed.end()) {
            // Each kept listing serves one walk of its folder, then its memory goes.
            *listed = std::move(found->second);
            preListed.erase(found);
            return true;
        }
    }
    std::unique_ptr<FolderListing> listing = platform.List(folder.c_str(), problem);
    if (!listing) return false;
    FolderEntry entry;
    while (listing->Next(entry)) {
        // One folder can take long to read: a cancel is seen inside it too,
        // and what was read in part is not kept.
        if (Cancelled()) {
            listed->complete = false;
            return true;
        }
        listed->Add(entry);
    }
    listed->complete = !listing->EndedEarly();
    return true;
}

void Survey::ForgetPreListed() {
    preListed.clear();
    preListedBytes = 0;
}

#include "engine/survey.h"

#include <cstring>

#include "results/format.h"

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

// Everything after the name's last '.', or the empty text without one.
const char* ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot + 1 : "";
}

// Builds folder + separator + name into `child`. A path that would not fit
// the platform's path buffer is never built cut short: false, and `child` is
// left as it was.
bool BuildChildPath(const Platform& platform, const TextString& folder, const char* name, std::string& child) {
    const size_t folderLength = static_cast<size_t>(folder.Length());
    const size_t nameLength = std::strlen(name);
    if (folderLength + 1 + nameLength + 1 > static_cast<size_t>(platform.MaxPath())) return false;
    child.assign(folder.Text(), folderLength).append(1, platform.Separator()).append(name, nameLength);
    return true;
}

} // namespace

// Replays what the pre-count read, as the platform gave it.
class Survey::PreListedListing : public FolderListing {
public:
    explicit PreListedListing(PreListedFolder&& folder) : folder(std::move(folder)) {}
    bool Next(FolderEntry& entry) override {
        if (next >= folder.entries.size()) return false;
        const PreListedEntry& e = folder.entries[next++];
        entry.name = folder.names.c_str() + e.nameOffset;
        entry.isFolder = e.isFolder;
        entry.isLink = e.isLink;
        entry.size = e.size;
        return true;
    }

private:
    PreListedFolder folder;
    size_t next = 0;
};

Survey::Survey(ResultsSink* results, StatusSink* statusBar, Platform& platform, ProgressSink* progress)
    : results(results), statusBar(statusBar), platform(platform), progress(progress) {
    if (statusBar != nullptr) statusBar->SetText("");
    folders = new TallyList;
    rootFolders = new TallyList;
    types = new TallyTree;
    rootPath = new TextString(260);
}

Survey::~Survey() {
    if (progressDialog != nullptr && progress != nullptr) progress->Destroy(progressDialog);
    delete rootPath;
    delete folders;
    delete types;
    delete rootFolders;
}

void Survey::SetRoot(const char* path) {
    std::string root(path != nullptr ? path : "");
    if (!root.empty() && root.back() == platform.Separator()) root.pop_back();
    rootPath->Assign(TextString(root.c_str()));
}

WindowHandle Survey::Prepare(ModuleHandle instance, WindowHandle owner) {
    if (statusBar != nullptr) {
        int32_t edges[1] = {-1};
        statusBar->SetParts(1, edges);
        statusBar->SetText("Please wait...initialising...");
    }
    TextString scratch(1);
    scratch.Assign(*rootPath);
    preCount = 0;
    ForgetPreListed();
    CountFolders(scratch, 0);

    progressDialog = progress != nullptr ? progress->Create(instance, owner, this) : nullptr;
    if (progressDialog != nullptr) {
        progress->SetRange(progressDialog, preCount);
        progress->SetStep(progressDialog, 1);
        progress->SetText(progressDialog, "0 directories searched");
        progress->Show(progressDialog);
    }
    cancelRequested = 0;
    if (statusBar != nullptr) statusBar->SetText("Initialisation complete");
    return progressDialog;
}

int32_t Survey::Run() {
    TextString scratch(1);
    scratch.Assign(*rootPath);

    uint64_t capacity = 0;
    diskCapacity = platform.GetDriveCapacity(rootPath->Text(), &capacity) ? capacity : 0;

    folders->Clear();
    rootFolders->Clear();
    types->Clear();
    typeByExtension.clear();
    typeByName.clear();
    foldersSearched = 0;
    fileCount = 0;
    totalBytes = 0;
    barPosition = shownPosition = shownCounter = 0;

    if (statusBar != nullptr) {
        int32_t edges[1] = {-1};
        statusBar->SetParts(1, edges);
        statusBar->SetText("Now would be a good time to make a cup of coffee...");
    }

    uint32_t start = platform.TickCount();
    lastProgressTick = start;
    int32_t result = Walk(scratch, 0, nullptr);
    ReportProgress(true);

    ForgetPreListed(); // what a stopped walk did not reach
    if (diskCapacity == 0) diskCapacity = totalBytes;
    // Unsigned difference: a counter that wrapped in between still gives the right span.
    elapsedSeconds = (platform.TickCount() - start) / 1000;

    if (statusBar != nullptr) statusBar->SetText("");
    if (progressDialog != nullptr) {
        progress->Destroy(progressDialog);
        progressDialog = nullptr;
    }
    return result;
}

int32_t Survey::Walk(const TextString& path, int32_t depth, TallyNode* rootFolder) {
    PumpProgressMessage();
    if (cancelRequested) return 0;

    std::unique_ptr<FolderListing> listing = OpenListing(path.Text());
    if (!listing) return 0;

    int32_t result = 1;
    TallyNode* folder = new TallyNode(path, this);
    folders->Add(folder);
    if (depth < 2) {
        rootFolder = new TallyNode(path, this);
        rootFolders->Add(rootFolder);
    }

    std::string child;
    FolderEntry entry;
    while (listing->Next(entry)) {
        if (cancelRequested) break;
        if (entry.isFolder && (entry.name[0] == '.' || entry.isLink)) continue;

        // An entry whose path would not fit is left out, and the folder
        // counts as not completely surveyed.
        if (!BuildChildPath(platform, path, entry.name, child)) {
            result = 0;
            continue;
        }

        if (entry.isFolder) {
            TextString childPath(child.c_str());
            if (Walk(childPath, depth + 1, rootFolder) == 0) result = 0;
            continue;
        }

        TallyNode* type = TypeTallyFor(child.c_str(), entry.name, ExtensionOf(entry.name));
        if (type == nullptr) continue;
        type->AddExtension(ExtensionOf(entry.name));
        folder->Update(entry.size);
        if (rootFolder != nullptr) rootFolder->Update(entry.size); // null only when Walk is entered below depth 1
        type->Update(entry.size);
        fileCount += 1;
        totalBytes += entry.size;
    }

    foldersSearched += 1;
    if (depth < kBarDepth) barPosition += 1;
    ReportProgress(false);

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
    // A failure is not remembered: the shell can miss one file by its path
    // (a name such as "file.") while it names its neighbours of that extension.
    if (!platform.GetTypeName(fullPath, fileName, typeName)) return nullptr;
    typeName[sizeof typeName - 1] = '\0';

    std::string nameKey = LowerAscii(typeName);
    auto named = typeByName.find(nameKey);
    TallyNode* type = nullptr;
    if (named != typeByName.end()) {
        type = named->second;
    } else {
        // The tree decides which names are one type; the caches only remember its answers.
        TallyNode* fresh = new TallyNode(typeName, this);
        type = types->Insert(fresh);
        if (type != fresh) {
            delete fresh;
        } else if (results != nullptr) {
            IconHandle large = nullptr;
            IconHandle small = nullptr;
            platform.GetIcons(fullPath, &large, &small);
            // Both lists take an icon or neither does, so an index means the
            // same type in each; without both the row keeps the default icon.
            if (large != nullptr && small != nullptr) {
                results->AddIcon(large, 1);
                type->SetIconIndex(results->AddIcon(small, 0));
            }
            if (large != nullptr) platform.DestroyIcon(large);
            if (small != nullptr) platform.DestroyIcon(small);
        }
        typeByName.emplace(nameKey, type);
    }
    if (byExtension) typeByExtension.emplace(extensionKey, type);
    return type;
}

void Survey::ReportProgress(bool final) {
    if (progressDialog == nullptr) return;
    uint32_t now = platform.TickCount();
    if (!final && now - lastProgressTick < kProgressInterval) return;
    lastProgressTick = now;

    if (final || barPosition != shownPosition) {
        progress->SetPosition(progressDialog, barPosition);
        shownPosition = barPosition;
    }
    // The counter moves in tens, as it always has; only the rate of updates changed.
    uint32_t tens = foldersSearched - foldersSearched % 10;
    if (tens != 0 && tens != shownCounter) {
        char text[40];
        FormatSearchedCounter(text, tens);
        progress->SetText(progressDialog, text);
        shownCounter = tens;
    }
}

void Survey::CountFolders(const TextString& path, int32_t depth) {
    if (depth >= kBarDepth) return;
    preCount += 1; // before listing, so a folder that cannot be listed still counts
    std::unique_ptr<FolderListing> listing = platform.List(path.Text());
    if (!listing) return;

    const size_t folderLength = static_cast<size_t>(path.Length());
    bool keep = preListedBytes < preListBudget;
    PreListedFolder kept;
    std::string child;
    FolderEntry entry;
    while (listing->Next(entry)) {
        size_t nameLength = std::strlen(entry.name);
        if (keep) {
            kept.entries.push_back(PreListedEntry{entry.size, static_cast<uint32_t>(kept.names.size()), entry.isFolder, entry.isLink});
            kept.names.append(entry.name, nameLength + 1);
        }
        if (!entry.isFolder || entry.isLink || entry.name[0] == '.') continue;
        if (!BuildChildPath(platform, path, entry.name, child)) continue;
        CountFolders(TextString(child.c_str()), depth + 1);
    }
    if (keep) {
        size_t bytes = kept.names.capacity() + kept.entries.capacity() * sizeof(PreListedEntry) + folderLength + 64;
        if (preListedBytes + bytes <= preListBudget) {
            preListedBytes += bytes;
            preListed.emplace(path.Text(), std::move(kept));
        }
    }
}

std::unique_ptr<FolderListing> Survey::OpenListing(const std::string& folder) {
    auto found = preListed.find(folder);
    if (found == preListed.end()) return platform.List(folder.c_str());
    // Each kept listing serves one walk of its folder, then its memory goes.
    std::unique_ptr<FolderListing> listing = std::make_unique<PreListedListing>(std::move(found->second));
    preListed.erase(found);
    return listing;
}

void Survey::ForgetPreListed() {
    preListed.clear();
    preListedBytes = 0;
}

void Survey::PumpProgressMessage() {
    if (progressDialog != nullptr && progress != nullptr) progress->PumpMessage(progressDialog);
}

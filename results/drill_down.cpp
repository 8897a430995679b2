#include "results/drill_down.h"

#include <algorithm>
#include <cstring>

#include "engine/survey.h"
#include "results/result_rows.h"
#include "results/column_titles.h"
#include "results/view_mode.h"

namespace {

// A tally without a name reads as an empty string, so callers can compare and measure the result
// without a null check.
const char* NameOf(const TallyNode& node) { return node.name != nullptr ? node.name->Text() : ""; }

// Type shares added up, by type number; each type listed once, in the order
// first added. Emptied by Take, ready for the next sum.
class ShareSum {
public:
    explicit ShareSum(const Survey& survey) : sums(survey.TypeCount()) {}
    template <typename Shares>
    void Add(const Shares& shares) {
        for (const TypeShare& share : shares) {
            if (share.type >= sums.size()) continue;
            TypeShare& sum = sums[share.type];
            if (sum.files == 0) order.push_back(share.type); // a share has a file at least
            sum.type = share.type;
            sum.files += share.files;
            sum.bytes = AddSizes(sum.bytes, share.bytes);
            sum.bytesOnDisk = AddSizes(sum.bytesOnDisk, share.bytesOnDisk);
        }
    }
    std::vector<TypeShare> Take() {
        std::vector<TypeShare> taken;
        taken.reserve(order.size());
        for (uint32_t type : order) {
            taken.push_back(sums[type]);
            sums[type] = TypeShare();
        }
        order.clear();
        return taken;
    }
    const TypeShare& Of(uint32_t type) const { return sums[type]; }

private:
    std::vector<TypeShare> sums;
    std::vector<uint32_t> order;
};

// True when `path` lies below `folder` (separated by `separator`).
bool Below(const char* path, const char* folder, size_t folderLength, char separator) {
    // The separator test keeps siblings out: for folder "/data/a" (length 7), "/data/a/x" has the
    // separator at index 7, but "/data/ab" has "b" there. When the first 7 characters match, index
    // 7 is at worst the terminating null, so the read stays within the string.
    return std::strncmp(path, folder, folderLength) == 0 && path[folderLength] == separator;
}

// Calls `visit` with each folder tally beneath `folder`: those that follow it
// in the walk's order while their paths lie below its path.
template <typename Visit>
void ForEachBelow(const Survey& survey, const TallyNode& folder, Visit visit) {
    // Starts at the right neighbour, so the folder itself is not visited, and stops at the first
    // path outside it. This finds the whole subtree only because the walk's order keeps a subtree
    // together.
    const char* path = NameOf(folder);
    const size_t length = std::strlen(path);
    const char separator = survey.platform.Separator();
    for (const TallyNode* below = folder.right; below != nullptr && Below(NameOf(*below), path, length, separator);
         below = below->right)
        visit(*below);
}

// Each root-folder tally's files by type, as its row counts them: the chosen
// folder's own, and for each root folder below it the folder and everything
// beneath it. The folders list holds the folders in the walk's order and
// each root folder's own tally where its files begin, so one pass finds
// where each group starts.
std::vector<std::vector<TypeShare>> RootFolderShares(const Survey& survey) {
    // For folders R, R/A, R/A/x, R/B and root folders R, R/A, R/B: reaching R/A closes the group
    // of R, reaching R/B closes the group with R/A and R/A/x, and the end of the list closes that
    // of R/B.
    std::vector<std::vector<TypeShare>> groups;
    ShareSum sum(survey);
    const TallyNode* root = survey.rootFolders->first;
    for (const TallyNode* folder = survey.folders->first; folder != nullptr; folder = folder->right) {
        if (root != nullptr && std::strcmp(NameOf(*folder), NameOf(*root)) == 0) {
            // At the first folder no group is open yet, so there is nothing to close.
            if (folder != survey.folders->first) groups.push_back(sum.Take());
            root = root->right;
        }
        sum.Add(folder->typeShares);
    }
    // The last group has no following root folder to close it.
    groups.push_back(sum.Take());
    // Root folders beyond the last one found (none in a finished walk) have no files.
    size_t rootCount = 0;
    for (const TallyNode* node = survey.rootFolders->first; node != nullptr; node = node->right) ++rootCount;
    // Callers step through the root folders and the groups side by side without a bounds check, so
    // there must be exactly one group for each root folder, if only an empty one.
    groups.resize(rootCount);
    return groups;
}

// SubtreeShares, and how many folders the subtree has, itself included, in
// the same pass.
std::vector<TypeShare> SumSubtree(const Survey& survey, const TallyNode& folder, uint32_t* folders) {
    ShareSum sum(survey);
    // The folder's own files are added here, since ForEachBelow starts after it.
    sum.Add(folder.typeShares);
    *folders = 1;
    ForEachBelow(survey, folder, [&](const TallyNode& below) {
        ++*folders;
        sum.Add(below.typeShares);
    });
    return sum.Take();
}

// The row of `named` (a type or a folder) counting the files of `share` only.
std::unique_ptr<TallyNode> PartRow(const TallyNode& named, bool isType, const Survey& survey, const TallyNode* whole,
                                   const TypeShare& share) {
    std::unique_ptr<TallyNode> row = isType ? std::make_unique<TallyNode>(NameOf(named), &survey)
                                            : std::make_unique<TallyNode>(*named.name, &survey);
    row->Add(share.files, share.bytes, share.bytesOnDisk);
    row->partOf = whole;
    if (isType) {
        // Its icon and patterns are the type's, so Find looks for the same files.
        row->iconNumber = named.iconNumber;
        row->patterns = named.patterns;
    }
    return row;
}

std::unique_ptr<DrillDown> TypesOfShares(const Survey& survey, const TallyNode& folder,
                                         const std::vector<TypeShare>& shares, bool subtree, uint32_t folderCount) {
    auto drill = std::make_unique<DrillDown>();
    drill->kind = DrillDown::Kind::TypesOfFolder;
    drill->mode = VIEW_BYTYPE;
    drill->scope = PartScope{&folder, subtree};
    drill->folderCount = folderCount;
    drill->whole = std::make_unique<TallyNode>(*folder.name, &survey);
    std::vector<const TypeShare*> byType;
    for (const TypeShare& share : shares) {
        if (share.type >= byType.size()) byType.resize(share.type + 1u, nullptr);
        byType[share.type] = &share;
        drill->whole->Add(share.files, share.bytes, share.bytesOnDisk);
    }
    const TallyNode* whole = drill->whole.get();
    // In the type view's order: by name.
    for (const TallyNode* type : TalliesOf(survey, VIEW_BYTYPE)) {
        if (type->typeNumber >= byType.size() || byType[type->typeNumber] == nullptr) continue;
        const TypeShare& share = *byType[type->typeNumber];
        drill->rows.push_back(PartRow(*type, true, survey, whole, share));
    }
    return drill;
}

} // namespace

// The pointers stay owned by the DrillDown and are good only while it keeps its rows.
std::vector<const TallyNode*> DrillDown::Tallies() const {
    std::vector<const TallyNode*> tallies;
    tallies.reserve(rows.size());
    for (const auto& row : rows) tallies.push_back(row.get());
    return tallies;
}

std::vector<TallyNode*> DrillDown::Rows() const {
    std::vector<TallyNode*> tallies;
    tallies.reserve(rows.size());
    for (const auto& row : rows) tallies.push_back(row.get());
    return tallies;
}

std::unique_ptr<DrillDown> FoldersOfType(const Survey& survey, const TallyNode& type, int mode, PartScope within) {
    auto drill = std::make_unique<DrillDown>();
    drill->kind = DrillDown::Kind::FoldersOfType;
    drill->mode = mode == VIEW_BYROOTFOLDER ? VIEW_BYROOTFOLDER : VIEW_BYFOLDER;
    if (drill->mode == VIEW_BYFOLDER) drill->scope = within;
    drill->whole = std::make_unique<TallyNode>(NameOf(type), &survey);
    const TallyNode* whole = drill->whole.get();
    auto add = [&](const TallyNode& folder, const auto& shares) {
        for (const TypeShare& share : shares) {
            if (share.type != type.typeNumber) continue;
            drill->rows.push_back(PartRow(folder, false, survey, whole, share));
            drill->whole->Add(share.files, share.bytes, share.bytesOnDisk);
            return;
        }
    };
    if (drill->mode == VIEW_BYFOLDER && within.folder != nullptr) {
        add(*within.folder, within.folder->typeShares);
        if (within.subtree)
            ForEachBelow(survey, *within.folder, [&](const TallyNode& below) { add(below, below.typeShares); });
    } else if (drill->mode == VIEW_BYFOLDER) {
        for (const TallyNode* folder = survey.folders->first; folder != nullptr; folder = folder->right)
            add(*folder, folder->typeShares);
    } else {
        const std::vector<std::vector<TypeShare>> groups = RootFolderShares(survey);
        size_t group = 0;
        for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right)
            add(*root, groups[group++]);
    }
    drill->folderCount = static_cast<uint32_t>(drill->rows.size());
    return drill;
}

std::unique_ptr<DrillDown> TypesOfFolder(const Survey& survey, const TallyNode& folder, bool subtree) {
    if (!subtree) {
        return TypesOfShares(survey, folder, folder.typeShares.Unpacked(), false, 1);
    }
    uint32_t folders = 0;
    std::vector<TypeShare> shares = SumSubtree(survey, folder, &folders);
    return TypesOfShares(survey, folder, shares, true, folders);
}

std::unique_ptr<DrillDown> TypesOfRootFolder(const Survey& survey, const TallyNode& rootFolder) {
    // The root-folder list has tallies of its own, so the folder tally with the same path is
    // looked up to get at its shares and the folders after it. The result is null if there is
    // none.
    const TallyNode* folder = FindFolder(survey, NameOf(rootFolder));
    if (folder == nullptr) return nullptr;
    // The chosen folder's row counts its own files; every other root folder's, all beneath it.
    return TypesOfFolder(survey, *folder, &rootFolder != survey.rootFolders->first);
}

const TallyNode* FindType(const Survey& survey, const std::string& name) {
    // Letter case is ignored for type names, whereas FindFolder needs the path to match exactly.
    for (const TallyNode* type : TalliesOf(survey, VIEW_BYTYPE))
        if (CompareNoCase(NameOf(*type), name.c_str()) == 0) return type;
    return nullptr;
}

const TallyNode* FindFolder(const Survey& survey, const std::string& path) {
    for (const TallyNode* folder = survey.folders->first; folder != nullptr; folder = folder->right)
        if (path == NameOf(*folder)) return folder;
    return nullptr;
}

std::vector<TypeShare> SubtreeShares(const Survey& survey, const TallyNode& folder) {
    // SumSubtree needs somewhere to put its folder count, which is not used here.
    uint32_t folders = 0;
    return SumSubtree(survey, folder, &folders);
}

CrossTable CrossTableOf(const Survey& survey) {
    // The result is a grid: bytes[r][c] belongs to rootFolders[r] and types[c], so each row must
    // follow the column order fixed by the sort below.
    CrossTable table;
    table.types = TalliesOf(survey, VIEW_BYTYPE);
    // Largest first; a stable sort keeps types of one size in name order.
    std::stable_sort(table.types.begin(), table.types.end(),
                     [](const TallyNode* a, const TallyNode* b) { return a->totalBytes > b->totalBytes; });
    const std::vector<std::vector<TypeShare>> groups = RootFolderShares(survey);
    size_t group = 0;
    for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right) {
        table.rootFolders.push_back(root);
        std::vector<uint64_t> row(table.types.size(), 0);
        std::vector<uint64_t> byType;
        for (const TypeShare& share : groups[group]) {
            if (share.type >= byType.size()) byType.resize(share.type + 1u, 0);
            // Plain assignment is enough, because ShareSum lists each type once in a group.
            byType[share.type] = share.bytes;
        }
        for (size_t column = 0; column < table.types.size(); ++column) {
            const uint32_t number = table.types[column]->typeNumber;
            // Turns type-number order into column order. A number past the end of byType has no
            // files in this group, so its cell stays 0.
            if (number < byType.size()) row[column] = byType[number];
        }
        table.bytes.push_back(std::move(row));
        ++group;
    }
    return table;
}

std::string CrossCsvText(const CrossTable& table, TextLayout layout) {
    std::vector<std::string> headers{COLUMN_TITLE_FOLDER};
    for (const TallyNode* type : table.types) headers.push_back(type->name->Text());
    return LinesText(
        headers, table.rootFolders.size(),
        [&table](size_t row) {
            std::vector<std::string> texts{table.rootFolders[row]->name->Text()};
            for (uint64_t bytes : table.bytes[row]) texts.push_back(std::to_string(bytes));
            return texts;
        },
        TextRule::Csv, layout);
}

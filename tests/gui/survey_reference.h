#pragma once
// An independent reference for the results of a survey: a std::filesystem
// walk of the same tree with the walk's rules (folders whose name starts with
// '.' are skipped with all they hold, every file counts), the type names asked
// of the shell for each file, the space each file takes as the file itself
// says (not its folder's listing), and the tallies of the three views.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "engine/tally.h"
#include "results/view_mode.h"
#include "tests/gui/gui_support.h"

namespace gui {

struct ReferenceTally {
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
};

// Orders names as the program does, ignoring case.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }
};

struct SurveyReference {
    std::vector<std::string> folders;                   // pre-order; each parent before its children
    std::map<std::string, ReferenceTally> byFolder;     // the folder's own files
    std::map<std::string, ReferenceTally> byRootFolder; // the root's own files; each child with all beneath
    std::map<std::string, ReferenceTally, NoCaseLess> byType;
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
};

inline std::string ShellTypeName(const std::string& path) {
    SHFILEINFOA info{};
    if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME)) return "";
    return info.szTypeName;
}

inline void WalkReference(SurveyReference& reference, const std::filesystem::path& folder, int depth,
                          const std::string& rootFolder) {
    std::string name = folder.string();
    reference.folders.push_back(name);
    reference.byFolder[name];
    std::string group = depth == 1 ? name : rootFolder;
    if (depth < 2) reference.byRootFolder[name];
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string leaf = entry.path().filename().string();
        if (entry.is_directory()) {
            if (leaf[0] != '.') WalkReference(reference, entry.path(), depth + 1, group);
            continue;
        }
        uint64_t size = entry.file_size();
        uint64_t onDisk = AllocationOf(entry.path().wstring());
        std::string type = ShellTypeName(entry.path().string());
        if (type.empty()) continue;
        for (ReferenceTally* tally :
             {&reference.byFolder[name], &reference.byRootFolder[depth == 0 ? name : group], &reference.byType[type]}) {
            tally->files += 1;
            tally->bytes += size;
            tally->bytesOnDisk += onDisk;
        }
        reference.files += 1;
        reference.bytes += size;
        reference.bytesOnDisk += onDisk;
    }
}

// The reference of the tree at `root` (a Windows path without trailing '\').
inline SurveyReference ReferenceSurvey(const std::string& root) {
    SurveyReference reference;
    WalkReference(reference, std::filesystem::path(root), 0, root);
    return reference;
}

// The tallies of one of the survey's collections, in collection order.
class CollectedRows final : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { nodes.push_back(node); }
    std::vector<TallyNode*> nodes;
};

inline std::vector<TallyNode*> CollectionOrder(Survey* survey, int mode) {
    CollectedRows rows;
    if (mode == VIEW_BYTYPE) survey->types->ForEachInOrder(rows);
    if (mode == VIEW_BYFOLDER) survey->folders->ForEach(rows);
    if (mode == VIEW_BYROOTFOLDER) survey->rootFolders->ForEach(rows);
    return rows.nodes;
}

// The order a fill shows the rows in: largest first, rows of one size in
// the collection's order.
inline std::vector<TallyNode*> LargestFirst(Survey* survey, int mode) {
    std::vector<TallyNode*> rows = CollectionOrder(survey, mode);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TallyNode* a, const TallyNode* b) { return a->totalBytes > b->totalBytes; });
    return rows;
}

// The tally behind each row of the list, top to bottom, from the list's row
// query in the main window that holds it.
inline std::vector<TallyNode*> RowTallies(HWND list) {
    std::vector<TallyNode*> nodes;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) nodes.push_back(RowTally(GetParent(list), row));
    return nodes;
}

} // namespace gui

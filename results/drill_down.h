#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tally.h"
#include "results/export_text.h"
#include "results/view_mode.h"

class Survey;

// Where a part's files lie: one folder's own files, or with `subtree` those
// of the folder and all beneath it; without a folder, the whole survey.
struct PartScope {
    const TallyNode* folder = nullptr; // a folder tally of the survey
    bool subtree = false;
};

// A part of a survey shown as a view of its own, from the type shares the
// walk kept for each folder (no second survey): the folders that hold files
// of one type, or the types of one folder's files. Its rows are tallies made
// for it and owned here, each a part of `whole` (TallyNode::partOf), whose
// numbers are those of the part: the status bar's totals. The rows name the
// survey as their owner, so a drill-down must go before the survey's next Run.
struct DrillDown {
    enum class Kind { FoldersOfType, TypesOfFolder };
    Kind kind = Kind::FoldersOfType;
    // The view whose rows these are like: VIEW_BYFOLDER or VIEW_BYROOTFOLDER
    // for the folders of a type, VIEW_BYTYPE for the types of a folder.
    int mode = VIEW_BYTYPE;
    // The types of a folder: the folder, and whether of every file beneath it
    // too; the folders of a type: where they were looked for.
    PartScope scope;
    // Named by the type or the folder, with the part's files and bytes.
    std::unique_ptr<TallyNode> whole;
    // How many folders the part covers: the rows of the folders of a type,
    // the folder and all beneath it for a subtree, else 1.
    uint32_t folderCount = 0;
    // In collection order: folders in the walk's order, types by name.
    std::vector<std::unique_ptr<TallyNode>> rows;

    std::string Subject() const { return whole->name->Text(); }
    std::vector<const TallyNode*> Tallies() const;
    std::vector<TallyNode*> Rows() const;
};

// The folders with files of `type` (a type tally of `survey`): with mode
// VIEW_BYFOLDER each folder's own files of that type, only the folders
// `within` when given; with VIEW_BYROOTFOLDER each root folder's, in the
// whole survey. Each row counts those files only.
std::unique_ptr<DrillDown> FoldersOfType(const Survey& survey, const TallyNode& type, int mode, PartScope within = {});

// The types of the files of `folder` (a folder tally of `survey`), by name:
// its own files, or with `subtree` every file beneath it too.
std::unique_ptr<DrillDown> TypesOfFolder(const Survey& survey, const TallyNode& folder, bool subtree);

// The types of a row of the root-folder view (a root-folder tally): the
// chosen folder's own files for the first, the whole subtree for the others,
// as the row counts them. Null when no folder tally has its path.
std::unique_ptr<DrillDown> TypesOfRootFolder(const Survey& survey, const TallyNode& rootFolder);

// The type tally named `name`, as the type view compares names (ignoring
// case); null when the survey met no such type.
const TallyNode* FindType(const Survey& survey, const std::string& name);
// The folder tally of exactly `path`; null when the survey has none.
const TallyNode* FindFolder(const Survey& survey, const std::string& path);

// Every file beneath `folder` (a folder tally of `survey`), itself included,
// by type: the folder tallies that follow it in the walk's order while their
// paths lie below its path.
std::vector<TypeShare> SubtreeShares(const Survey& survey, const TallyNode& folder);

// The root folders by type: a row per root-folder tally in its order, a
// column per type with files, the largest first (ties by name), each cell
// the bytes of that type beneath that root folder as its row counts them.
struct CrossTable {
    std::vector<const TallyNode*> rootFolders;
    std::vector<const TallyNode*> types;
    std::vector<std::vector<uint64_t>> bytes; // [row][column]
};
CrossTable CrossTableOf(const Survey& survey);

// The cross table as CSV: "Folder" and the type names, then a line per root
// folder with its path and the bytes of each type, plain integers, so that a
// spreadsheet reads numbers it can add up and chart.
std::string CrossCsvText(const CrossTable& table, TextLayout layout = {});

#include "app/drill_commands.h"

#include <memory>
#include <string>
#include <utility>

#include "app/main_controller.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "results/age_view.h"
#include "results/column_titles.h"
#include "results/drill_down.h"
#include "results/file_rows.h"
#include "results/view_mode.h"
#include "ui/results_list.h"

namespace {

std::string NameOf(const TallyNode& node) { return node.name != nullptr ? node.name->Text() : ""; }

// The file row selected, or null after saying none is.
const FileRow* SelectedFile(MainController& main) {
    const FileRow* file = main.Shown().FirstSelectedFile();
    if (file == nullptr) MessageBoxA(main.Window(), "Please select an item first", PROGRAM_NAME, MB_ICONINFORMATION);
    return file;
}

// Show Types and Show Folders on a period of the age view: the types of its
// files, or the root folders that hold them, the largest first.
void ShowPartOfSelectedPeriod(MainController& main, bool types) {
    const Survey& survey = *main.TheSurvey();
    TallyNode* period = main.SelectedRow();
    size_t slot = 0;
    if (period == nullptr || !PeriodNamed(survey, NameOf(*period), &slot)) return;
    main.ShowDrillDown(types ? TypesOfPeriod(survey, slot) : RootFoldersOfPeriod(survey, slot),
                       NameOf(*period) + " in " + survey.givenRoot);
    main.Results().SortBy(static_cast<int>(ColumnTitle::Size), false);
}

// Show Types on a file row: the types of its folder's own files.
void ShowTypesOfSelectedFilesFolder(MainController& main) {
    const Survey& survey = *main.TheSurvey();
    const FileRow* file = SelectedFile(main);
    if (file == nullptr) return;
    const TallyNode* folder = FindFolder(survey, file->folder);
    if (folder == nullptr) return;
    main.ShowDrillDown(TypesOfFolder(survey, *folder, false), NameOf(*folder));
}

} // namespace

void ShowFilesOfSelectedRow(MainController& main) {
    if (!main.CanExport() || main.Shown().ShowsFiles()) return;
    const int mode = main.Shown().Mode();
    if (mode != VIEW_BYTYPE && mode != VIEW_BYFOLDER && mode != VIEW_BYROOTFOLDER) return;
    const Survey& survey = *main.TheSurvey();
    TallyNode* row = main.SelectedRow();
    if (row == nullptr) return;
    auto files = std::make_shared<FileView>();
    std::unique_ptr<DrillDown> part;
    if (mode == VIEW_BYTYPE) {
        // A type row of a part stands for the survey's type.
        const TallyNode* type = FindType(survey, NameOf(*row));
        if (type == nullptr) return;
        *files = LargestFilesOfType(survey, *type, main.Units());
        part = FoldersOfType(survey, *type, VIEW_BYFOLDER);
    } else if (mode == VIEW_BYROOTFOLDER && !main.InDrillDown()) {
        *files = LargestFilesOfRootFolder(survey, *row, main.Units());
        part = TypesOfRootFolder(survey, *row);
    } else {
        // A folder row: all of its own files, read again from it.
        const TallyNode* folder = FindFolder(survey, NameOf(*row));
        if (folder == nullptr) return;
        ListingProblem problem = ListingProblem::None;
        if (!OwnFilesOf(survey, *folder, main.Units(), files.get(), &problem)) {
            const std::string text = NameOf(*folder) + " cannot be read again: " + ListingProblemText(problem) + ".";
            MessageBoxA(main.Window(), text.c_str(), PROGRAM_NAME, MB_ICONINFORMATION);
            return;
        }
        part = TypesOfFolder(survey, *folder, false);
    }
    main.ShowFilesDrillDown(std::move(part), std::move(files), NameOf(*row) + " - files");
}

void ShowAgesOfSelectedType(MainController& main) {
    if (!main.CanExport() || main.Shown().Mode() != VIEW_BYTYPE) return;
    const Survey& survey = *main.TheSurvey();
    TallyNode* row = main.SelectedRow();
    if (row == nullptr) return;
    const TallyNode* type = FindType(survey, NameOf(*row));
    if (type == nullptr) return;
    main.ShowDrillDown(AgesOf(survey, type), NameOf(*type) + " by age");
}

void ShowFoldersOfSelectedType(MainController& main) {
    if (!main.CanExport()) return;
    if (main.Shown().Mode() == VIEW_BYAGE) return ShowPartOfSelectedPeriod(main, false);
    if (main.Shown().Mode() != VIEW_BYTYPE) return;
    const Survey& survey = *main.TheSurvey();
    TallyNode* row = main.SelectedRow();
    if (row == nullptr) return;
    // A type row of a part stands for the survey's type, looked for within that part's folder.
    const DrillLevel* inner = main.ShownDrillDown();
    const TallyNode* type = inner != nullptr ? FindType(survey, NameOf(*row)) : row;
    if (type == nullptr) return;
    PartScope within;
    std::string where = survey.givenRoot;
    if (inner != nullptr) {
        within = inner->part->scope;
        if (within.folder != nullptr) where = NameOf(*within.folder);
    }
    main.ShowDrillDown(FoldersOfType(survey, *type, VIEW_BYFOLDER, within), NameOf(*type) + " in " + where);
    // Where most of the type's space is, first.
    main.Results().SortBy(static_cast<int>(ColumnTitle::Size), false);
}

void ShowTypesOfSelectedFolder(MainController& main) {
    if (!main.CanExport() || main.Shown().Mode() == VIEW_BYTYPE) return;
    if (main.Shown().ShowsFiles()) return ShowTypesOfSelectedFilesFolder(main);
    if (main.Shown().Mode() == VIEW_BYAGE) return ShowPartOfSelectedPeriod(main, true);
    const Survey& survey = *main.TheSurvey();
    TallyNode* row = main.SelectedRow();
    if (row == nullptr) return;
    std::unique_ptr<DrillDown> part;
    if (main.InDrillDown()) {
        // A folder row of a part counts the folder's own files, as By Folder does.
        if (const TallyNode* folder = FindFolder(survey, NameOf(*row))) part = TypesOfFolder(survey, *folder, false);
    } else if (main.Shown().Mode() == VIEW_BYROOTFOLDER) {
        part = TypesOfRootFolder(survey, *row);
    } else {
        part = TypesOfFolder(survey, *row, false);
    }
    main.ShowDrillDown(std::move(part), NameOf(*row));
}

void GoBack(MainController& main) { main.GoBack(); }

#include "app/drill_commands.h"

#include <memory>
#include <string>
#include <utility>

#include "app/main_controller.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "results/column_titles.h"
#include "results/drill_down.h"
#include "results/view_mode.h"
#include "ui/results_list.h"

namespace {

std::string NameOf(const TallyNode& node) { return node.name != nullptr ? node.name->Text() : ""; }

} // namespace

void ShowFoldersOfSelectedType(MainController& main) {
    if (!main.CanExport() || main.Shown().Mode() != VIEW_BYTYPE) return;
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

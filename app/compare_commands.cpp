/*
 * Checks a survey saved as JSON and sets it beside the one shown, or takes that comparison away
 * again. A path picked in the Open dialog goes to OpenComparison, which loads the document, looks
 * for its views by type through by root folder, and asks the user when the two roots differ. The
 * comparison is set only after these checks, so a refusal or a No leaves the list as it was.
 */
#include "app/compare_commands.h"

#include <windows.h>
#include <commdlg.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/date_text.h"
#include "app/main_controller.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "results/document_reader.h"
#include "results/list_comparison.h"
#include "ui/results_list.h"
#include "results/survey_comparison.h"
#include "results/view_mode.h"

namespace {

// `why` brings its own full stop; none is added here.
void Refuse(HWND mainWindow, const std::string& path, const std::string& why) {
    const std::string text = "The list cannot be compared with " + path + ".\n\n" + why + "\n\nNothing was changed.";
    MessageBoxA(mainWindow, text.c_str(), PROGRAM_NAME, MB_ICONWARNING);
}

} // namespace

void CompareWithSavedSurvey(MainController& main) {
    if (!main.CanExport()) return;
    // The zeroed first byte opens the dialog with no file name filled in.
    std::vector<char> file(4 * MAX_PATH, '\0');
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = main.Window();
    dialog.lpstrFilter = "Saved survey (JSON) (*.json)\0*.json\0All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = "Compare with Saved Survey";
    dialog.lpstrDefExt = "json";
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&dialog)) return;
    OpenComparison(main, file.data());
}

void OpenComparison(MainController& main, const std::string& path) {
    // Tested again because the Open dialog pumps messages, so the state may have changed since the
    // first test; the survey is dereferenced only past this point.
    if (!main.CanExport()) return;
    const HWND mainWindow = main.Window();
    const Survey& survey = *main.TheSurvey();
    SurveyDocument saved;
    std::string refusal;
    // The report's own sentence, which names the file and the field at fault.
    if (!LoadSavedSurvey(path, &saved, &refusal)) return Refuse(mainWindow, path, refusal + ".");
    // Counts through the view constants, so these must stay consecutive; the first view missing
    // ends the check.
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) {
        if (FindView(saved, mode) == nullptr)
            return Refuse(mainWindow, path,
                          std::string("It holds no \"") + ViewName(mode) +
                              "\" view. Save surveys with File > Save Survey As..., which keeps all three.");
    }
    const std::string root = survey.rootPath->Text();
    if (!SameRoot(saved.root, root)) {
        const std::string question = "The saved survey is of " + saved.root + ", the survey shown of " + root +
                                     ".\n\nCompare them all the same? Folders are paired by their paths below each "
                                     "of the two.";
        if (MessageBoxA(mainWindow, question.c_str(), PROGRAM_NAME, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    // Worked out first, since the next statement gives `saved` away to the comparison.
    const std::string date = LocalDateText(saved.started);
    main.SetComparison(std::make_unique<ListComparison>(std::move(saved), path, date));
    // What grew most comes first; a click on Change then turns the order.
    main.Results().SortBy(CHANGE_COLUMN, false);
}

void HideComparison(MainController& main) {
    if (main.Comparison() == nullptr || main.Busy()) return;
    main.SetComparison(nullptr);
}

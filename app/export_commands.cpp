#include "app/export_commands.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "app/clipboard.h"
#include "app/date_text.h"
#include "app/main_controller.h"
#include "engine/saved_files.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "results/export_text.h"
#include "results/file_rows.h"
#include "results/list_comparison.h"
#include "results/result_rows.h"
#include "ui/results_list.h"
#include "results/saved_view.h"
#include "results/view_mode.h"

namespace {

// The rows shown (or the selected ones) as the list shows them: with a
// comparison, the rows of what is gone too and the Change column; in a
// drill-down, the part's rows.
ResultView ShownView(const ShownList& shown, bool selectedOnly) {
    const std::vector<const TallyNode*> tallies = selectedOnly ? shown.SelectedTallies()
                                                               : std::vector<const TallyNode*>(shown.Rows().begin(),
                                                                                               shown.Rows().end());
    ResultView view = ViewOf(shown.Mode(), tallies, shown.Units());
    if (const ListComparison* comparison = shown.Comparison()) {
        view.extraHeaders.push_back(ColumnTitleText(ColumnTitle::Change));
        view.extraNumberHeaders.push_back(CHANGE_BYTES_HEADER);
        for (size_t i = 0; i < tallies.size(); ++i) {
            view.rows[i].extraTexts.push_back(comparison->ChangeText(*tallies[i], shown.Units()));
            view.rows[i].extraNumbers.push_back(comparison->ChangeOf(*tallies[i]));
        }
    }
    return view;
}

// Every view of the survey, the one shown (or that a drill-down came from)
// in the order shown; what the survey found only, without the rows of a
// comparison.
SurveyDocument SurveyOnly(const MainController& main, const Survey& survey) {
    const ShownList& shownRows = main.Shown();
    const int shown = main.ViewMode();
    const ListComparison* comparison = main.Comparison();
    const bool drilled = main.InDrillDown();
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) {
        std::vector<const TallyNode*> tallies = mode != shown ? TalliesOf(survey, mode)
                                                : drilled     ? main.MainViewRows()
                                                              : std::vector<const TallyNode*>(shownRows.Rows().begin(),
                                                                                          shownRows.Rows().end());
        if (comparison != nullptr) {
            tallies.erase(std::remove_if(tallies.begin(), tallies.end(),
                                         [comparison](const TallyNode* node) { return comparison->IsGone(node); }),
                          tallies.end());
        }
        views.push_back(ViewOf(mode, tallies, main.Units()));
    }
    views.push_back(AgeViewOf(survey, main.Units()));
    SurveyDocument document = DocumentOf(survey, std::move(views), main.Units());
    document.hasFiles = true;
    document.largestFiles = LargestFilesOf(survey, main.Units());
    return document;
}

// "x" and a separator or the name's own extension: `name` as the dialog gave
// it, with the type's extension added when it has none.
std::string WithExtension(const std::string& name, SaveFormat format) {
    const size_t dot = name.rfind('.');
    const size_t cut = name.find_last_of("\\/");
    if (dot != std::string::npos && (cut == std::string::npos || dot > cut)) return name;
    return name + "." + SaveExtension(format);
}

// What a Save dialog offers: its types (the filter's, in order) and name.
struct SaveChoice {
    const char* title;  // null: the dialog's own "Save As"
    const char* filter; // pairs of a type's words and its patterns
    std::vector<SaveFormat> types;
    std::string suggested;
};

SaveFormat TypeAt(const SaveChoice& choice, DWORD filterIndex) {
    return filterIndex >= 1 && filterIndex <= choice.types.size() ? choice.types[filterIndex - 1]
                                                                  : choice.types.front();
}

// Keeps the extension a bare name gets that of the type chosen, so that the
// dialog's own overwrite prompt asks about the file that will be written.
UINT_PTR CALLBACK SaveDialogHook(HWND hookWindow, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYA* notice = reinterpret_cast<const OFNOTIFYA*>(lParam);
    if (notice->hdr.code != CDN_TYPECHANGE) return 0;
    const SaveChoice& choice = *reinterpret_cast<const SaveChoice*>(notice->lpOFN->lCustData);
    const SaveFormat type = TypeAt(choice, notice->lpOFN->nFilterIndex);
    SendMessageA(GetParent(hookWindow), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(SaveExtension(type)));
    return 0;
}

// The standard Save dialog: false when cancelled, else the chosen file, with
// the type's extension when the name has none, and the type chosen.
bool AskWhereToSave(HWND mainWindow, const SaveChoice& choice, std::string* path, SaveFormat* type) {
    std::vector<char> file(4 * MAX_PATH, '\0');
    lstrcpynA(file.data(), choice.suggested.c_str(), static_cast<int>(file.size()));
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    dialog.lpstrFilter = choice.filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = choice.title;
    dialog.lpstrDefExt = SaveExtension(choice.types.front());
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   OFN_ENABLEHOOK | OFN_ENABLESIZING;
    dialog.lpfnHook = SaveDialogHook;
    dialog.lCustData = reinterpret_cast<LPARAM>(&choice);
    if (!GetSaveFileNameA(&dialog)) return false;
    *type = TypeAt(choice, dialog.nFilterIndex);
    *path = file.data();
    return true;
}

void WriteOrSayWhy(HWND mainWindow, const std::string& path, const std::string& bytes, const char* what) {
    std::string reason;
    if (!ReplaceFileWith(path, bytes, &reason)) {
        const std::string text = std::string("The ") + what + " could not be saved to " + path + ".\n\n" + reason +
                                 "\n\nThe file was left as it was.";
        MessageBoxA(mainWindow, text.c_str(), PROGRAM_NAME, MB_ICONWARNING);
    }
}

} // namespace

void CopyRows(MainController& main) {
    if (!main.CanCopy()) return;
    const HWND mainWindow = main.Window();
    const ShownList& shown = main.Shown();
    const bool selectedOnly = shown.SelectedCount() > 0;
    std::string text;
    {
        // A survey that runs may be adding to the rows' tallies.
        auto hold = main.TheSurvey()->HoldStanding();
        text = shown.ShowsFiles() ? FilesPasteText(shown.ShownFiles(selectedOnly))
                                  : PasteText(ShownView(shown, selectedOnly));
    }
    if (!PutOnClipboard(mainWindow, text)) {
        MessageBoxA(mainWindow, ("The rows could not be copied: " + LastErrorText() + ".").c_str(), PROGRAM_NAME,
                    MB_ICONWARNING);
    }
}

void SelectAllRows(MainController& main) {
    if (!main.CanCopy()) return;
    main.Results().SelectAll();
}

void SaveViewAs(MainController& main) {
    if (!main.CanExport()) return;
    const HWND mainWindow = main.Window();
    const Survey& survey = *main.TheSurvey();
    const ShownList& shown = main.Shown();
    const int mode = shown.Mode();
    // A drill-down is named after what it shows: its folder, or its type and where.
    const DrillLevel* drill = main.ShownDrillDown();
    const SaveChoice choice{
        nullptr,
        "CSV (comma-separated) (*.csv)\0*.csv\0"
        "Tab-separated text (*.txt;*.tsv)\0*.txt;*.tsv\0"
        "JSON (*.json)\0*.json\0",
        {SaveFormat::Csv, SaveFormat::Tsv, SaveFormat::Json},
        drill != nullptr && !shown.ShowsFiles()
            ? SuggestedPartFileName(*drill->part, survey.rootPath->Text(), survey.platform.Separator(), SaveFormat::Csv)
            : SuggestedFileName(survey.rootPath->Text(), survey.platform.Separator(), mode, SaveFormat::Csv)};
    std::string chosen;
    SaveFormat type = SaveFormat::Csv;
    if (!AskWhereToSave(mainWindow, choice, &chosen, &type)) return;
    const SaveFormat format = SaveFormatFor(chosen, type);
    const std::string path = WithExtension(chosen, format);
    SurveyDocument document = SurveyOnly(main, survey);
    // csv and tsv hold the rows as shown, a comparison's rows and column or a drill-down's too.
    if (shown.ShowsFiles()) {
        // The files shown, as the list shows them, in every format.
        document.largestFiles = shown.ShownFiles(false);
        if (format == SaveFormat::Json) document.views.clear();
    } else if (format != SaveFormat::Json) {
        document.views.clear();
        document.views.push_back(ShownView(shown, false));
    }
    WriteOrSayWhy(mainWindow, path, SavedText(document, mode, format), "results");
}

void SaveSurveyAs(MainController& main) {
    if (!main.CanSaveSurvey()) return;
    const HWND mainWindow = main.Window();
    const Survey& survey = *main.TheSurvey();
    const SaveChoice choice{"Save Survey As",
                            "Saved survey (JSON) (*.json)\0*.json\0",
                            {SaveFormat::Json},
                            SuggestedSurveyFileName(survey.rootPath->Text(), survey.platform.Separator(),
                                                    LocalDateText(survey.startedAt).substr(0, 10))};
    std::string chosen;
    SaveFormat type = SaveFormat::Json;
    if (!AskWhereToSave(mainWindow, choice, &chosen, &type)) return;
    // Always the document, whatever the name's extension says.
    WriteOrSayWhy(mainWindow, WithExtension(chosen, SaveFormat::Json), JsonText(SurveyOnly(main, survey)), "survey");
}

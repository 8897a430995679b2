/*
 * Carries out the commands that start a survey, switch the view and chart the rows shown. They
 * keep no state of their own: each reads what it needs from the MainController it is given and
 * acts through it. Both ways to a survey, the folder browser and the repeat of the last one, end
 * in StartSurvey, while the chart reads the list through a small adapter.
 */
#include "app/survey_commands.h"

#include <shlobj.h>

#include <string>

#include "app/main_controller.h"
#include "engine/survey.h"
#include "engine/tally.h"
#include "engine/text_string.h"
#include "engine/wide_text.h"
#include "graph/graph_choice.h"
#include "results/view_mode.h"
#include "ui/graph_request.h"

namespace {

// The rows the main window's list shows, in their order.
class ListRows final : public GraphRowSource {
public:
    // Keeps a reference, not a copy, so the list must outlive this object.
    explicit ListRows(const ShownList& shown) : shown(shown) {}

    int32_t RowCount() override { return static_cast<int32_t>(shown.Size()); }
    int32_t SelectedCount() override { return static_cast<int32_t>(shown.SelectedCount()); }
    int32_t ReadRow(int32_t index, bool& selected, TallyNode*& node) override {
        // With 3 rows, indexes 0 to 2 return 1 and fill both outputs; -1 and 3 return 0 and leave
        // them untouched.
        if (index < 0 || static_cast<size_t>(index) >= shown.Size()) return 0;
        selected = shown.IsSelected(static_cast<size_t>(index));
        node = &shown.Row(static_cast<size_t>(index));
        return 1;
    }

private:
    const ShownList& shown;
};

} // namespace

void ChooseFolderAndSurvey(MainController& main) {
    IMalloc* allocator = nullptr;
    // Fetched before the browser opens, since the item list it returns has to be freed with the
    // shell's allocator.
    if (FAILED(SHGetMalloc(&allocator))) return;
    char display[MAX_PATH] = "";
    BROWSEINFOA browse{};
    browse.hwndOwner = main.Window();
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = display;
    browse.lpszTitle = "Choose a folder to retrieve information for";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = nullptr;
    browse.lParam = 0;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    // Null when the user cancels.
    if (chosen != nullptr) {
        // The path in UTF-16 first: the A form holds 260 bytes, fewer than
        // 259 characters of most scripts in UTF-8.
        wchar_t path[MAX_PATH] = L"";
        std::string text;
        // The order matters: text is filled by NarrowText before its size is tested. If a step
        // fails no survey starts, and the item list is still freed.
        if (SHGetPathFromIDListW(chosen, path) && NarrowText(path, ProgramCodePage(), &text) &&
            text.size() < static_cast<size_t>(PATH_TEXT_SIZE))
            main.StartSurvey(text);
        allocator->Free(chosen);
    }
    allocator->Release();
}

void Refresh(MainController& main) {
    // Busy is asked first, because a running survey may be writing the path on its own thread.
    if (main.Busy() || main.LastSurveyPath().empty()) return;
    // A copy: the survey's start writes the path anew.
    const std::string path = main.LastSurveyPath();
    main.StartSurvey(path);
}

void ShowTypesView(MainController& main) { main.ShowView(VIEW_BYTYPE); }
void ShowFoldersView(MainController& main) { main.ShowView(VIEW_BYFOLDER); }
void ShowRootFoldersView(MainController& main) { main.ShowView(VIEW_BYROOTFOLDER); }

void ToggleDotFolders(MainController& main) { main.ToggleDotFolders(); }

void ChartRows(MainController& main) {
    const Survey* survey = main.TheSurvey();
    if (survey == nullptr) return;
    ListRows rows(main.Shown());
    const DrillLevel* drill = main.ShownDrillDown();
    const std::string title = drill != nullptr ? drill->title : survey->rootPath->Text();
    // For a drill-down the total is that of the whole its part belongs to, not the part's own.
    ShowGraph(title.c_str(), drill != nullptr ? drill->part->whole->totalBytes : survey->totalBytes, rows,
              main.Window());
}

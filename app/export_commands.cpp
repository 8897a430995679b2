#include "app/export_commands.h"

#include <commdlg.h>

#include <vector>

#include "app/main_window.h"
#include "app/main_window_state.h"
#include "engine/shared_texts.h"
#include "engine/survey.h"
#include "results/export_text.h"
#include "results/result_rows.h"
#include "results/results_list.h"
#include "results/saved_view.h"

namespace {

// The system's words for an error, without the line break it ends with.
std::string SystemReason(DWORD error) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? text : "";
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
    if (reason.empty()) reason = "error " + std::to_string(error);
    return reason;
}

// A movable block holding `bytes` for the clipboard, which then owns it.
HGLOBAL ClipboardBlock(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return nullptr;
    void* at = GlobalLock(block);
    if (at == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(at, bytes, size);
    GlobalUnlock(block);
    return block;
}

bool PutOnClipboard(HWND owner, const std::string& text) {
    // The program's texts are in the process's code page, UTF-8 where the
    // manifest is honoured: the Unicode form is made from that.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size() + 1), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size() + 1), wide.data(), units);
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool put = false;
    if (HGLOBAL unicode = ClipboardBlock(wide.data(), wide.size() * sizeof(wchar_t))) {
        if (SetClipboardData(CF_UNICODETEXT, unicode) != nullptr) put = true;
        else GlobalFree(unicode);
    }
    if (HGLOBAL ansi = ClipboardBlock(text.c_str(), text.size() + 1)) {
        if (SetClipboardData(CF_TEXT, ansi) != nullptr) put = true;
        else GlobalFree(ansi);
    }
    CloseClipboard();
    return put;
}

// Every view of the survey, the one shown in the order shown.
SurveyDocument ShownDocument(HWND mainWindow, Survey& survey, ResultsList& results) {
    const int shown = MainViewMode(mainWindow);
    std::vector<ResultView> views;
    for (int mode = VIEW_BYTYPE; mode <= VIEW_BYROOTFOLDER; ++mode) {
        views.push_back(ViewOf(mode, mode == shown ? results.ShownTallies(false) : TalliesOf(survey, mode)));
    }
    return DocumentOf(survey, std::move(views));
}

// "x" and a separator or the name's own extension: `name` as the dialog gave
// it, with the type's extension added when it has none.
std::string WithExtension(const std::string& name, SaveFormat format) {
    const size_t dot = name.rfind('.');
    const size_t cut = name.find_last_of("\\/");
    if (dot != std::string::npos && (cut == std::string::npos || dot > cut)) return name;
    return name + "." + SaveExtension(format);
}

// Keeps the extension a bare name gets that of the type chosen, so that the
// dialog's own overwrite prompt asks about the file that will be written.
UINT_PTR CALLBACK SaveDialogHook(HWND hookWindow, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return 0;
    const OFNOTIFYA* notice = reinterpret_cast<const OFNOTIFYA*>(lParam);
    if (notice->hdr.code != CDN_TYPECHANGE) return 0;
    const DWORD index = notice->lpOFN->nFilterIndex;
    const SaveFormat type = index >= 1 && index <= 3 ? static_cast<SaveFormat>(index) : SaveFormat::Csv;
    SendMessageA(GetParent(hookWindow), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(SaveExtension(type)));
    return 0;
}

} // namespace

bool ExportCommandsAvailable(HWND mainWindow) {
    MainWindowState* state = MainState(mainWindow);
    Survey* survey = MainSurvey(mainWindow);
    return state != nullptr && !state->surveyBusy && survey != nullptr && survey->finishedAt != 0 &&
           MainResults(mainWindow) != nullptr;
}

void CopyRows(HWND mainWindow) {
    if (!ExportCommandsAvailable(mainWindow)) return;
    ResultsList& results = *MainResults(mainWindow);
    const bool selectedOnly = results.GetSelectedCount() > 0;
    const ResultView view = ViewOf(MainViewMode(mainWindow), results.ShownTallies(selectedOnly));
    if (!PutOnClipboard(mainWindow, PasteText(view))) {
        MessageBoxA(mainWindow, ("The rows could not be copied: " + SystemReason(GetLastError()) + ".").c_str(),
                    PROGRAM_NAME, MB_ICONWARNING);
    }
}

void SelectAllRows(HWND mainWindow) {
    if (!ExportCommandsAvailable(mainWindow)) return;
    MainResults(mainWindow)->SelectAll();
}

void SaveViewAs(HWND mainWindow) {
    if (!ExportCommandsAvailable(mainWindow)) return;
    Survey& survey = *MainSurvey(mainWindow);
    ResultsList& results = *MainResults(mainWindow);
    const int mode = MainViewMode(mainWindow);

    std::vector<char> file(4 * MAX_PATH, '\0');
    const std::string suggested = SuggestedFileName(survey.rootPath->Text(), survey.platform.Separator(), mode, SaveFormat::Csv);
    lstrcpynA(file.data(), suggested.c_str(), static_cast<int>(file.size()));
    static const char filter[] = "CSV (comma-separated) (*.csv)\0*.csv\0"
                                 "Tab-separated text (*.txt;*.tsv)\0*.txt;*.tsv\0"
                                 "JSON (*.json)\0*.json\0";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = static_cast<DWORD>(SaveFormat::Csv);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = SaveExtension(SaveFormat::Csv);
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   OFN_ENABLEHOOK | OFN_ENABLESIZING;
    dialog.lpfnHook = SaveDialogHook;
    if (!GetSaveFileNameA(&dialog)) return;

    const SaveFormat type = dialog.nFilterIndex >= 1 && dialog.nFilterIndex <= 3 ? static_cast<SaveFormat>(dialog.nFilterIndex)
                                                                                  : SaveFormat::Csv;
    const SaveFormat format = SaveFormatFor(file.data(), type);
    const std::string path = WithExtension(file.data(), format);
    std::string reason;
    if (!ReplaceFileWith(path, SavedText(ShownDocument(mainWindow, survey, results), mode, format), &reason)) {
        const std::string text = "The results could not be saved to " + path + ".\n\n" + reason +
                                 "\n\nThe file was left as it was.";
        MessageBoxA(mainWindow, text.c_str(), PROGRAM_NAME, MB_ICONWARNING);
    }
}

bool ReplaceFileWith(const std::string& path, const std::string& bytes, std::string* reason) {
    const size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
    char temporary[4 * MAX_PATH] = "";
    // A new file in the same folder, so the rename that follows stays there.
    if (GetTempFileNameA(folder.c_str(), "plk", 0, temporary) == 0) {
        *reason = SystemReason(GetLastError());
        return false;
    }
    HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = out == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size() ||
            !FlushFileBuffers(out))
            error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
        if (!CloseHandle(out) && error == 0) error = GetLastError();
    }
    if (error == 0 && !MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0) {
        DeleteFileA(temporary);
        *reason = SystemReason(error);
        return false;
    }
    return true;
}

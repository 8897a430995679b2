/*
 * Builds the suggested names and the contents of saved results. A suggested name joins the last
 * part of a path, words for what is saved and the format's extension; the suggesting functions
 * share RootName for the first part. SaveFormatFor works the other way, from a file name to a
 * format, and SavedText renders the document in a given format. Nothing here writes to disk or
 * keeps state between calls.
 */
#include "results/saved_view.h"

#include <cstring>

#include "engine/shared_texts.h"
#include "engine/tally.h"
#include "results/drill_down.h"
#include "results/export_text.h"
#include "results/view_mode.h"

namespace {

const char* ViewWords(int mode) {
    switch (mode) {
    case VIEW_BYFOLDER: return "by folder";
    case VIEW_BYROOTFOLDER: return "by root folder";
    default: return "by type";
    }
}

// The root folder's last part; a drive's letter, or the program's name.
std::string RootName(const std::string& rootPath, char separator) {
    // With '\\' as separator, "C:\Users\Documents\" loses its trailing separator and then
    // everything up to the last one left, giving "Documents"; "C:\" shrinks to "C:" and then "C".
    // A path of separators alone ends up empty and takes the program's name.
    std::string name = rootPath;
    while (!name.empty() && name.back() == separator) name.pop_back();
    const size_t cut = name.rfind(separator);
    if (cut != std::string::npos) name.erase(0, cut + 1);
    // "C:" is a drive: its letter names it in a file name.
    if (name.size() == 2 && name[1] == ':') name.erase(1);
    if (name.empty()) name = PROGRAM_NAME;
    return name;
}

} // namespace

const char* SaveExtension(SaveFormat format) {
    switch (format) {
    case SaveFormat::Csv: return "csv";
    case SaveFormat::Tsv: return "txt";
    case SaveFormat::Json: return "json";
    }
    return "csv";
}

SaveFormat SaveFormatFor(const std::string& fileName, SaveFormat chosenType) {
    const size_t dot = fileName.rfind('.');
    const size_t cut = fileName.find_last_of("\\/");
    // A dot before the last path separator belongs to a folder: "D:\v1.2\list" has no extension,
    // so the chosen type stands.
    if (dot == std::string::npos || (cut != std::string::npos && dot < cut)) return chosenType;
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    if (extension == "csv") return SaveFormat::Csv;
    if (extension == "txt" || extension == "tsv") return SaveFormat::Tsv;
    if (extension == "json") return SaveFormat::Json;
    return chosenType;
}

std::string SuggestedFileName(const std::string& rootPath, char separator, int mode, SaveFormat format) {
    return RootName(rootPath, separator) + " - " + ViewWords(mode) + "." + SaveExtension(format);
}

std::string SuggestedPartFileName(const DrillDown& part, const std::string& rootPath, char separator,
                                  SaveFormat format) {
    if (part.kind == DrillDown::Kind::TypesOfFolder)
        return SuggestedFileName(part.Subject(), separator, VIEW_BYTYPE, format);
    std::string type = part.Subject();
    for (char& c : type) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
        // negative there, compare below the space and turn into '-'.
        if (std::strchr("\\/:*?\"<>|", c) != nullptr || static_cast<unsigned char>(c) < ' ') c = '-';
    }
    const std::string where = part.scope.folder != nullptr ? part.scope.folder->name->Text() : rootPath;
    return RootName(where, separator) + " - " + type + "." + SaveExtension(format);
}

std::string SuggestedSurveyFileName(const std::string& rootPath, char separator, const std::string& date) {
    return RootName(rootPath, separator) + " - survey " + date + "." + SaveExtension(SaveFormat::Json);
}

std::string SavedText(const SurveyDocument& document, int mode, SaveFormat format) {
    if (format == SaveFormat::Json) return JsonText(document);
    const TextLayout windowsFile{true, true};
    for (const ResultView& view : document.views) {
        if (view.mode != mode) continue;
        return format == SaveFormat::Csv ? CsvText(view, windowsFile) : TsvText(view, windowsFile);
    }
    // A document without a view of this mode still yields a file: the headers with no rows under
    // them.
    ResultView empty;
    empty.mode = mode;
    SetViewHeaders(empty);
    return format == SaveFormat::Csv ? CsvText(empty, windowsFile) : TsvText(empty, windowsFile);
}

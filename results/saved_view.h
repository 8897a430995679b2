#pragma once
#include <string>

#include "results/survey_document.h"

struct DrillDown;

// What the window's Save As writes, apart from the dialog and the file.

// The Save dialog's types, numbered as its filter list (from 1).
enum class SaveFormat { Csv = 1, Tsv = 2, Json = 3 };

// "csv", "txt" or "json": what a name typed without one gets.
const char* SaveExtension(SaveFormat format);

// The format of a chosen file: by its extension when it names one of the
// three (.csv; .txt or .tsv; .json, in any case), else the dialog's type.
SaveFormat SaveFormatFor(const std::string& fileName, SaveFormat chosenType);

// The name the dialog suggests: the root folder's last part and the view,
// "Documents - by type.csv"; a drive's root goes by its letter ("C - by
// folder.csv"), a root with no name at all by "Plinkard".
std::string SuggestedFileName(const std::string& rootPath, char separator, int mode, SaveFormat format);

// The name Save As suggests for a drill-down: the types of a folder as a
// survey of that folder would be named ("docs - by type.csv"); the folders
// of a type by the last part of the folder they lie in and the type
// ("Documents - PNG image.csv"), a character no file name may hold given as
// '-'.
std::string SuggestedPartFileName(const DrillDown& part, const std::string& rootPath, char separator,
                                  SaveFormat format);

// The name File > Save Survey As... suggests: the root folder's last part
// and the survey's date, "Documents - survey 2026-12-22.json".
std::string SuggestedSurveyFileName(const std::string& rootPath, char separator, const std::string& date);

// The file's bytes: csv and tsv hold the rows of view `mode` of `document`
// (VIEW_FILES: its files)
// (UTF-8 with a byte-order mark, CR LF line ends, as Windows programs read
// them); json holds the whole document.
std::string SavedText(const SurveyDocument& document, int mode, SaveFormat format);

/*
 * Builds the rows of the files view, orders them, and writes them as text. Rows come from two
 * sources: the files the survey kept, through ViewOfKept, or a fresh listing of one folder,
 * through OwnFilesOf. Both fill a row's values first and then call SetTexts for the texts shown.
 * Sorting and the number exports work from the values, so a change of units needs only
 * ShowSizesIn.
 */
#include "results/file_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/listed_folder.h"
#include "engine/survey.h"
#include "engine/type_namer.h"
#include "results/column_titles.h"
#include "results/drill_down.h"
#include "results/export_text.h"
#include "results/format.h"

namespace {

// Call it once the row's values are set: each text is derived from them, and a later change to a
// value does not reach its text.
void SetTexts(const Survey& survey, SizeUnits units, FileRow& row) {
    row.texts[FILE_NAME] = row.name;
    row.texts[FILE_FOLDER] = row.folder;
    row.texts[FILE_TYPE] = row.type;
    row.texts[FILE_SIZE] = FormatSize(row.size, units);
    row.texts[FILE_ON_DISK] = FormatSize(row.bytesOnDisk, units);
    row.texts[FILE_MODIFIED] = ModifiedText(survey.platform, row.modified);
}

// Keeps the order of `files`, so the caller must pass them sorted. A file without a folder or type
// tally gets an empty text there, and without a type no icons.
FileView ViewOfKept(const Survey& survey, const std::vector<KeptFile>& files, FileView::Kind kind,
                    const std::string& subject, SizeUnits units) {
    FileView view;
    view.kind = kind;
    view.subject = subject;
    view.rows.reserve(files.size());
    for (const KeptFile& file : files) {
        FileRow row;
        row.name = file.name;
        row.folder = file.folder != nullptr ? file.folder->name->Text() : "";
        row.type = file.type != nullptr ? file.type->name->Text() : "";
        row.iconNumber = file.type != nullptr ? file.type->iconNumber : kNoIcons;
        row.size = file.size;
        row.bytesOnDisk = file.bytesOnDisk;
        row.modified = file.modified;
        SetTexts(survey, units, row);
        view.rows.push_back(std::move(row));
    }
    return view;
}

// Reduces a 64-bit difference to its sign; converting it to int instead could lose the high bits,
// turning a difference of 2^32 into 0.
int Sign(int64_t difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }
// Compares instead of subtracting, as an unsigned 1 - 2 would wrap to a huge positive number.
int CompareNumbers(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

std::vector<std::string> TextsOf(const FileRow& row) {
    return std::vector<std::string>(row.texts, row.texts + FILE_COLUMN_COUNT);
}

std::vector<std::string> NumbersOf(const FileRow& row) {
    // Starts from the shown texts and replaces the two sizes only, so the time stays in its shown
    // form.
    std::vector<std::string> numbers = TextsOf(row);
    numbers[FILE_SIZE] = std::to_string(row.size);
    numbers[FILE_ON_DISK] = std::to_string(row.bytesOnDisk);
    return numbers;
}

std::string NumberLines(const FileView& view, TextRule rule, TextLayout layout) {
    std::vector<std::string> headers = FileHeaders();
    headers[FILE_SIZE] = "Bytes";
    headers[FILE_ON_DISK] = "Bytes on disk";
    return LinesText(
        headers, view.rows.size(), [&view](size_t row) { return NumbersOf(view.rows[row]); }, rule, layout);
}

} // namespace

std::vector<std::string> FileHeaders() {
    // The order must be that of FileColumn, whose values index this list and the rows' texts.
    return {COLUMN_TITLE_NAME, COLUMN_TITLE_FOLDER,  COLUMN_TITLE_TYPE,
            COLUMN_TITLE_SIZE, COLUMN_TITLE_ON_DISK, COLUMN_TITLE_MODIFIED};
}

std::string ModifiedText(const Platform& platform, int64_t modified) {
    // Zero stands for unknown, so a file dated exactly at the start of 1970 also shows an empty
    // text.
    if (modified == 0) return "";
    const LocalTime time = platform.LocalTimeOf(modified);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", static_cast<int>(time.year),
                  static_cast<int>(time.month), static_cast<int>(time.day), static_cast<int>(time.hour),
                  static_cast<int>(time.minute));
    return text;
}

FileView LargestFilesOf(const Survey& survey, SizeUnits units) {
    return ViewOfKept(survey, survey.Largest().Sorted(), FileView::Kind::Largest, "", units);
}

FileView LargestFilesOfType(const Survey& survey, const TallyNode& type, SizeUnits units) {
    const KeptOfGroup* kept = survey.KeptOfType(type);
    // With nothing kept the view has no rows, but it still carries its kind and subject.
    return ViewOfKept(survey, kept != nullptr ? kept->largest.Sorted() : std::vector<KeptFile>(),
                      FileView::Kind::OfType, type.name->Text(), units);
}

FileView LargestFilesOfRootFolder(const Survey& survey, const TallyNode& rootFolder, SizeUnits units) {
    const KeptOfGroup* kept = survey.KeptOfRootFolder(rootFolder);
    return ViewOfKept(survey, kept != nullptr ? kept->largest.Sorted() : std::vector<KeptFile>(),
                      FileView::Kind::OfRootFolder, rootFolder.name->Text(), units);
}

bool OwnFilesOf(const Survey& survey, const TallyNode& folder, SizeUnits units, FileView* view,
                ListingProblem* problem) {
    Platform& platform = survey.platform;
    const std::string path = folder.name->Text();
    *problem = ListingProblem::None;
    std::unique_ptr<FolderListing> listing = platform.List(path.c_str(), problem);
    // The view is untouched up to here, so after a failure the caller still has its earlier rows.
    if (!listing) return false;
    view->kind = FileView::Kind::OfFolder;
    view->subject = path;
    view->rows.clear();
    FolderEntry entry;
    std::string full;
    std::string key;
    // One question per type key, as the survey asks: the answer depends on the key alone.
    TypeNamer namer(platform);
    while (listing->Next(entry)) {
        // Subfolders and entries that could not be read give no row.
        if (entry.isFolder || entry.unreadable) continue;
        FileRow row;
        row.name = entry.name;
        row.folder = path;
        row.size = entry.size;
        row.bytesOnDisk = entry.bytesOnDisk;
        row.modified = entry.modified;
        char typeName[80] = {};
        BuildChildPath(platform, path, entry.name, &full);
        platform.TypeKey(entry.name, &key);
        // The last argument is where the file's name begins in the full path, which relies on the
        // path ending with that name: for C:\a\b.txt it is 10 - 5 = 5.
        const TypeNamer::Answer answer = namer.Name(key, full, full.size() - std::strlen(entry.name));
        if (answer.named) {
            // Copies the whole 80-byte array, so the answer's own array must be at least that
            // long.
            std::memcpy(typeName, answer.typeName, sizeof typeName);
        } else {
            FallbackTypeName(entry.name, typeName);
        }
        // Named as the survey named its type, with its icons; a type met
        // only now keeps the platform's name.
        const TallyNode* type = FindType(survey, typeName);
        row.type = type != nullptr ? type->name->Text() : typeName;
        row.iconNumber = type != nullptr ? type->iconNumber : kNoIcons;
        SetTexts(survey, units, row);
        view->rows.push_back(std::move(row));
    }
    // Size descending, then the tie rules of CompareFileRows. The folder is the same for all rows
    // here, so files of equal size are ordered by name.
    std::sort(view->rows.begin(), view->rows.end(),
              [](const FileRow& a, const FileRow& b) { return CompareFileRows(a, b, FILE_SIZE, false) < 0; });
    return true;
}

void ShowSizesIn(FileView& view, SizeUnits units) {
    for (FileRow& row : view.rows) {
        // Only these two texts depend on the units; the values and the order of the rows stay as
        // they are.
        row.texts[FILE_SIZE] = FormatSize(row.size, units);
        row.texts[FILE_ON_DISK] = FormatSize(row.bytesOnDisk, units);
    }
}

void KeepFirstRows(FileView& view, size_t count) {
    // Cuts from the end, so sort first if the rows kept are to be the leading ones of that order.
    if (count != 0 && view.rows.size() > count) view.rows.resize(count);
}

// Negative when a comes first, positive when b does. An unknown column leaves the order at 0 and
// so sorts by the tie rules alone.
int CompareFileRows(const FileRow& a, const FileRow& b, int column, bool ascending) {
    int order = 0;
    switch (column) {
    case FILE_NAME: order = CompareNoCase(a.name.c_str(), b.name.c_str()); break;
    case FILE_FOLDER: order = CompareNoCase(a.folder.c_str(), b.folder.c_str()); break;
    case FILE_TYPE: order = CompareNoCase(a.type.c_str(), b.type.c_str()); break;
    case FILE_SIZE: order = CompareNumbers(a.size, b.size); break;
    case FILE_ON_DISK: order = CompareNumbers(a.bytesOnDisk, b.bytesOnDisk); break;
    case FILE_MODIFIED: order = Sign(a.modified - b.modified); break;
    default: break;
    }
    // Reversed before the ties are settled, so they do not turn with the direction: of two files
    // of one type with 10 and 20 bytes, the one with 20 comes first either way.
    if (!ascending) order = -order;
    if (order != 0) return order;
    // Ties as the list of the largest orders files: the larger first, then by name and folder.
    if (a.size != b.size) return a.size > b.size ? -1 : 1;
    order = CompareNoCase(a.name.c_str(), b.name.c_str());
    // Names that differ only in case are told apart by their bytes, A.txt before a.txt. The result
    // is 0 only when size, name and folder are all equal, which gives a sort a definite order for
    // different files.
    if (order == 0) order = std::strcmp(a.name.c_str(), b.name.c_str());
    if (order == 0) order = std::strcmp(a.folder.c_str(), b.folder.c_str());
    return order;
}

std::string FilesTsvText(const FileView& view, TextLayout layout) { return NumberLines(view, TextRule::Tsv, layout); }
std::string FilesCsvText(const FileView& view, TextLayout layout) { return NumberLines(view, TextRule::Csv, layout); }
std::string FilesPasteText(const FileView& view) {
    // Uses the texts as they stand in the rows, so the sizes appear in the units last set by
    // SetTexts or ShowSizesIn.
    return LinesText(
        FileHeaders(), view.rows.size(), [&view](size_t row) { return TextsOf(view.rows[row]); }, TextRule::AsShown,
        TextLayout{true, false});
}

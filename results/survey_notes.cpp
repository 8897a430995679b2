/*
 * Turns a survey's counters into a plain record, and such a record into sentences to show.
 * NoteTexts reads only the record and never the survey, so notes taken from a live survey or
 * filled in from elsewhere give the same texts. A count of zero or a false flag adds nothing, so a
 * record left at its defaults gives an empty list.
 */
#include "results/survey_notes.h"

#include "engine/survey.h"
#include "results/format.h"

namespace {

// "1 folder" or "3 folders", the count grouped.
std::string Counted(uint32_t count, const char* one, const char* many) {
    // Only exactly 1 takes the singular.
    return FormatGrouped(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::vector<std::string> NoteTexts(const SurveyNotes& notes) {
    std::vector<std::string> texts;
    if (notes.sizesTooLarge) texts.push_back("sizes too large to add up");
    if (notes.dotFoldersLeftOut > 0)
        texts.push_back(Counted(notes.dotFoldersLeftOut, "folder", "folders") + " starting with '.' not surveyed");
    // This note and the next share their nouns; only the ending tells folders left out from those
    // surveyed.
    if (notes.otherFileSystemsLeftOut > 0)
        texts.push_back(
            Counted(notes.otherFileSystemsLeftOut, "folder on another file system", "folders on other file systems") +
            " not surveyed");
    if (notes.otherFileSystems > 0)
        texts.push_back(
            Counted(notes.otherFileSystems, "folder on another file system", "folders on other file systems"));
    if (notes.repeatedFolders > 0)
        texts.push_back(Counted(notes.repeatedFolders, "folder", "folders") + " met again, not surveyed again");
    if (notes.repeatedLinks > 0)
        texts.push_back(Counted(notes.repeatedLinks, "more name", "more names") +
                        " of hard-linked files not counted again");
    if (notes.onlineOnlyFiles > 0) texts.push_back(Counted(notes.onlineOnlyFiles, "file", "files") + " online only");
    return texts;
}

// Copies field by field: a counter added to SurveyNotes but not here stays at its default, and
// NoteTexts then drops its note silently.
SurveyNotes NotesOf(const Survey& survey) {
    SurveyNotes notes;
    notes.repeatedLinks = survey.repeatedLinks;
    notes.repeatedFolders = survey.repeatedFolders;
    notes.dotFoldersLeftOut = survey.dotFoldersLeftOut;
    notes.otherFileSystems = survey.otherFileSystems;
    notes.otherFileSystemsLeftOut = survey.otherFileSystemsLeftOut;
    notes.onlineOnlyFiles = survey.onlineOnlyFiles;
    notes.sizesTooLarge = survey.sizesTooLarge;
    return notes;
}

#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Survey;

// What a survey's totals say beyond those: what it counted once, what it
// left out, what is not on this machine, and whether its sizes added up.
struct SurveyNotes {
    uint32_t repeatedLinks = 0;           // more names of files met again
    uint32_t repeatedFolders = 0;         // folders met again (a bind mount)
    uint32_t dotFoldersLeftOut = 0;       // folders starting with '.'
    uint32_t otherFileSystems = 0;        // where another file system begins, surveyed
    uint32_t otherFileSystemsLeftOut = 0; // ... not surveyed
    uint32_t onlineOnlyFiles = 0;         // files whose data is not on this machine
    bool sizesTooLarge = false;           // a sum stopped at the largest size
};

// One text for each note that holds, in this order: "sizes too large to
// add up", "3 folders starting with '.' not surveyed", "1 folder on
// another file system not surveyed", "2 folders on other file systems",
// "1 folder met again, not surveyed again", "2 more names of hard-linked
// files not counted again", "1,234 files online only".
std::vector<std::string> NoteTexts(const SurveyNotes& notes);

// The notes of `survey`'s last run.
SurveyNotes NotesOf(const Survey& survey);

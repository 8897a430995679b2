#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform.h"

// The pieces of the Win32 platform that hold a rule of their own, exposed so
// the tests can check each rule apart from the shell that feeds it.

// A listing's size from its two 32-bit halves.
uint64_t WholeFileSize(uint32_t high, uint32_t low);

// True when the shell's type name `answer` for `extension` says no more
// than that the type is unknown: empty (some registered extensions have no
// name), or the name it makes up for an unregistered extension ("json file",
// ".json file", "File" for no extension), in any case.
bool ShellKnowsNoNameFor(const char* answer, const char* extension);

// The name the shell is asked about for a file: "x." and the file's
// extension, or "x" for a name without one.
std::string ShellQueryName(const char* fileName);

// The drive root of a survey's root path: its first two characters and '\'
// ("C:\Data" gives "C:\"; "\\server\share" gives "\\\", which no drive
// has), or "\", the current drive's, for a path that begins with one '\'
// ("\Data", which "/Data" is too). False, with `root` empty, when the path
// has fewer than two characters. `root` holds 4 bytes.
bool DriveRootOf(const char* rootPath, char* root);

// True when a path cannot name the entry as listed: Win32 paths drop a
// name's trailing dots and spaces ("apache." would open "apache").
bool NameEndsBeyondPaths(const char* name);

// The name a listed entry is walked by: a folder whose long name was lost in
// the code page (`lost`) or cannot be put in a path (it ends in a dot or
// blank, or holds a backslash, as Linux names may) goes by its short name
// when it has one, unless the name starts with a dot (the walk skips such
// folders by that dot); everything else keeps its long name (a file's size
// and type by extension need no path of its own).
const char* UsableName(const char* longName, const char* shortName, bool isFolder, bool lost);

// The Win32 platform for texts in `codePage`: it lists with the wide calls
// and hands names over in that code page, each name by its short one where
// the code page cannot hold it (UsableName); paths it is given are read in
// that code page too. DefaultPlatform() is the one for the process's own
// code page; a test makes one for another code page, as on a Windows that
// ignores the program's manifest.
std::unique_ptr<Platform> MakeWin32Platform(unsigned codePage);

// Whether the last character of `path`, read in code page `codePage`, is a
// backslash. In a double-byte code page (932, 936, 949, 950) the byte 0x5C
// can also be the second half of a character, which ends no folder name.
bool EndsWithBackslash(const char* path, unsigned codePage);
// The bytes of the character at `at` in code page `codePage` (1 or 2).
size_t CharacterLengthIn(const char* at, unsigned codePage);

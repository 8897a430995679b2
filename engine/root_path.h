#pragma once
#include <string>

// The one spelling of a survey's root that both builds keep, whatever way the
// user wrote it. `separator` is the platform's: where it is '\', a '/' is a
// separator too and becomes '\'; natively only '/' separates ('\' is an
// ordinary character of a name there).
//   - blanks and separators at the end are dropped, in any mix ("C:\Data\ "
//     and "C:\Data//" are "C:\Data"; "C:\" is "C:", the drive's root, and
//     natively "/" is "", the file system's root); where the separator is
//     '\', so are the dots that end the last name, as Windows drops them
//     ("C:\Data." and "C:\Data..." are "C:\Data"), unless it is dots alone
//     ("C:\Data\.." stays);
//   - a run of separators inside is one separator, except the two that open
//     a network path ("\\server\share").
// False, with `root` empty, when the path is empty or all blanks: it names no
// folder.
// Every byte is a character of its own here.
bool NormaliseRootPath(const std::string& path, char separator, std::string* root);

class Platform;
// The same with the platform's separator, reading the path by the platform's
// characters: in a double-byte code page the second byte of a character is
// never taken for a separator.
bool NormaliseRootPath(const std::string& path, const Platform& platform, std::string* root);

#pragma once
#include <windows.h>

#include <string>

// The text after the program's own name (quoted or not) and the characters
// 1 to 32 that follow it; a pointer into `commandLine`, never null.
LPSTR CommandLineTail(LPSTR commandLine);

// The folder that a command line's tail names: without the blanks around it
// and without one pair of double quotes around the rest, as shortcuts and
// "Send to" quote a path with blanks.
std::string CommandLinePath(const char* tail);

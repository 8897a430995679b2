/*
 * Finds where the program's own name ends in a raw command line, and strips blanks and one pair of
 * quotes from what follows.
 */
#include "app/command_line.h"

LPSTR CommandLineTail(LPSTR commandLine) {
    char* at = commandLine;
    if (*at == '"') {
        ++at;
        while (*at != '\0' && *at != '"') ++at;
        if (*at == '"') ++at;
    } else {
        while (static_cast<unsigned char>(*at) > ' ') ++at;
    }
    while (*at != '\0' && static_cast<unsigned char>(*at) <= ' ') ++at;
    return at;
}

std::string CommandLinePath(const char* tail) {
    std::string path = tail;
    // The cast keeps bytes from 128 up from counting as blanks where char is signed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\0'; };
    while (!path.empty() && blank(path.back())) path.pop_back();
    size_t start = 0;
    while (start < path.size() && blank(path[start])) ++start;
    path.erase(0, start);
    // A lone quote is both front and back, so the size test leaves it alone.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return path;
}

#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/platform.h"

// The platform's answers about the types of one survey's files, asked once
// per type key (Platform::TypeKey) by whichever thread meets the key first.
// The listing threads ask about the keys they meet ahead of the walk, which
// needs an answer before it can count a file of a new type: asking can take
// longer than listing the folder (the platform may read its type database),
// and on the walk's thread it would hold up every folder after it. The
// platform is asked by one thread at a time. Any thread.
class TypeNamer {
public:
    explicit TypeNamer(Platform& platform) : platform(platform) {}
    TypeNamer(const TypeNamer&) = delete;
    TypeNamer& operator=(const TypeNamer&) = delete;

    // What Platform::GetTypeName answered.
    struct Answer {
        bool named = false;
        char typeName[80] = {};
        int32_t iconKey = -1;
    };
    // The answer for `key`, asked about the file at `fullPath` (named
    // `fileName`) unless it was asked already.
    Answer Name(const std::string& key, const char* fullPath, const char* fileName);
    // The same, for a thread that goes on without the answer.
    void NameAhead(const std::string& key, const char* fullPath, const char* fileName) {
        Name(key, fullPath, fileName);
    }
    // Platform::GetIcons, asked as the names are.
    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small);

private:
    Platform& platform;
    std::mutex lock;
    std::unordered_map<std::string, Answer> answers; // under `lock`
};

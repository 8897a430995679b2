#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/platform.h"

// The platform's answers about the types of one survey's files, asked once
// per type key (Platform::TypeKey). The listing threads hand on each key as
// they meet it, and a thread of the namer's own asks about it ahead of the
// walk, which needs the answer before it can count a file of a new type:
// asking can take longer than listing the folder (the platform may read its
// type database), and neither the walk nor a listing thread should wait for
// that. A key the walk needs before its turn is asked about at once, on the
// walk's thread. The platform is asked by one thread at a time. Any thread.
class TypeNamer {
public:
    explicit TypeNamer(Platform& platform) : platform(platform) {}
    ~TypeNamer(); // ends its thread once the question in hand is answered
    TypeNamer(const TypeNamer&) = delete;
    TypeNamer& operator=(const TypeNamer&) = delete;

    // What Platform::GetTypeName answered.
    struct Answer {
        bool named = false;
        char typeName[80] = {};
        int32_t iconKey = -1;
    };
    // The answer for `key`, asked about the file at `fullPath` (whose own
    // name begins at `nameAt`) unless it was asked already.
    Answer Name(const std::string& key, const std::string& fullPath, size_t nameAt);
    // The same, asked on the namer's thread, where the platform allows it;
    // the caller goes on.
    void NameAhead(const std::string& key, const std::string& fullPath, size_t nameAt);
    // Platform::GetIcons, asked as the names are.
    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small);

private:
    struct Question {
        std::string key;
        std::string fullPath;
        size_t nameAt = 0;
    };
    void Serve();
    // Asks the platform, under `asking`, and records the answer.
    Answer Ask(const Question& question);

    Platform& platform;
    std::mutex asking; // held while the platform is asked
    std::mutex lock;   // over what follows
    std::condition_variable questionCame;
    std::unordered_map<std::string, Answer> answers;
    std::deque<Question> questions;
    bool stopping = false;
    std::thread thread; // started with the first question handed on
};

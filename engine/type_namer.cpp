#include "engine/type_namer.h"

TypeNamer::Answer TypeNamer::Name(const std::string& key, const char* fullPath, const char* fileName) {
    std::lock_guard<std::mutex> hold(lock);
    auto known = answers.find(key);
    if (known != answers.end()) return known->second;
    Answer answer;
    answer.named = platform.GetTypeName(fullPath, fileName, answer.typeName, &answer.iconKey);
    answer.typeName[sizeof answer.typeName - 1] = '\0';
    answers.emplace(key, answer);
    return answer;
}

void TypeNamer::GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) {
    std::lock_guard<std::mutex> hold(lock);
    platform.GetIcons(fullPath, large, small);
}

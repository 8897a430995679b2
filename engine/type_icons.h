#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/platform.h"

// The icons of the file types a survey met, as the platform gave them: a
// large and a small one for each different picture, numbered from 0 in the
// order met (TallyNode::iconNumber). The walk adds them on the survey's
// thread; whoever shows the types reads them on its own, at any time (a
// lock guards the pairs). Owns the handles and gives each back to the
// platform once, when cleared or destroyed.
class TypeIcons {
public:
    explicit TypeIcons(Platform& platform) : platform(platform) {}
    ~TypeIcons() { Clear(); }
    TypeIcons(const TypeIcons&) = delete;
    TypeIcons& operator=(const TypeIcons&) = delete;

    // Takes both handles (neither null); the number of the pair.
    int32_t Add(IconHandle large, IconHandle small);
    struct Pair {
        IconHandle large = nullptr;
        IconHandle small = nullptr;
    };
    // The pair numbered `number`; null handles beyond the last.
    Pair At(int32_t number) const;
    size_t Count() const;
    // Gives every handle back; the next pair is numbered 0 again. A survey
    // does so as its walk begins.
    void Clear();

private:
    Platform& platform;
    mutable std::mutex lock;
    std::vector<Pair> pairs;
};

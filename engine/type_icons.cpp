/*
 * Numbers icon pairs by their position in a vector, so a number holds until Clear empties it.
 */
#include "engine/type_icons.h"

#include <utility>

int32_t TypeIcons::Add(IconHandle large, IconHandle small) {
    std::lock_guard<std::mutex> guard(lock);
    pairs.push_back(Pair{large, small});
    return static_cast<int32_t>(pairs.size() - 1);
}

TypeIcons::Pair TypeIcons::At(int32_t number) const {
    std::lock_guard<std::mutex> guard(lock);
    return number >= 0 && static_cast<size_t>(number) < pairs.size() ? pairs[static_cast<size_t>(number)] : Pair{};
}

size_t TypeIcons::Count() const {
    std::lock_guard<std::mutex> guard(lock);
    return pairs.size();
}

void TypeIcons::Clear() {
    std::vector<Pair> given;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Swapped out under the lock, destroyed after it: readers find an empty list and do not
        // wait for the platform.
        given.swap(pairs);
    }
    for (const Pair& pair : given) {
        platform.DestroyIcon(pair.large);
        platform.DestroyIcon(pair.small);
    }
}

#pragma once
// Kinds of lock item and of time-gated reward, registered by name for scene files.
#include <cstdint>

namespace dt {

enum class TypeOfLock : int32_t {
    Simple = 0,   // unlocked by watching a rewarded video
    Shop = 1,     // bought with currency
};

enum class TypeOfReward : int32_t {
    Free = 0,    // paid at once
    Video = 1,   // paid after a rewarded video
};

} // namespace dt

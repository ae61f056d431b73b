/*
 * Converts seconds to whole frames, rounding up and giving -1 past the limit.
 */
#include "app/RunLimits.h"

#include <cmath>

namespace dt {

long long FramesFor(double seconds, double dt) {
    // The small slack absorbs rounding noise: a quotient of 30.0000000001 gives 30 frames, while
    // 30.5 gives 31.
    const double n = std::ceil(seconds / dt - 1e-6);
    if (!(n <= static_cast<double>(kMaxRunFrames))) return -1;   // NaN too
    return n > 0 ? static_cast<long long>(n) : 0;
}

} // namespace dt

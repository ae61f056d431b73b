#pragma once
// Defined 32-bit integer arithmetic: sums saturate at the limits instead of wrapping, and
// floats converted to int are clamped to the 32-bit range first (NaN reads as 0).
#include <cmath>
#include <cstdint>
#include <limits>

namespace dt {

inline int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t r = static_cast<int64_t>(a) + static_cast<int64_t>(b);
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

inline int32_t SaturatingSub(int32_t a, int32_t b) {
    const int64_t r = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

inline int32_t SaturatingMul(int32_t a, int32_t b) {
    const int64_t r = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Truncation toward zero, clamped to the 32-bit range.
inline int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Nearest whole number, halves away from zero, clamped to the 32-bit range.
inline int32_t RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    return TruncToInt(std::round(v));
}

} // namespace dt

#pragma once
// Text helpers of the driving HUD and the records.
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "engine/core/SafeMath.h"

namespace dt {

// A whole number with at least two digits ("7" -> "07", "125" -> "125", "-3" -> "-03"); the
// sign does not count as a digit.
inline std::string TwoDigits(int32_t value) {
    const long long v = value;
    return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v);
}

// "MM:SS" from minutes and seconds, each at least two digits; minutes are not capped at 59.
inline std::string ClockText(int32_t minutes, int32_t seconds) {
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

// Whole minutes and seconds of a clock value in seconds, each truncated toward zero (and
// clamped to the 32-bit range); minutes are not capped at 59.
struct ClockParts {
    int32_t minutes;
    int32_t seconds;
};
inline ClockParts SplitClock(float timeInSeconds) {
    return {TruncToInt(timeInSeconds / 60.0f), TruncToInt(std::fmod(timeInSeconds, 60.0f))};
}

// "MM:SS" from a whole number of seconds (integer division and remainder).
inline std::string ClockTextFromSeconds(int32_t totalSeconds) {
    return ClockText(totalSeconds / 60, totalSeconds % 60);
}

// A distance in metres as "12 m": the nearest whole metre, halves away from zero.
inline std::string MetresText(float metres) { return fmt::format("{} m", RoundToInt(metres)); }

} // namespace dt

#pragma once
// How long one headless run may last, so that a typo such as "--seconds 1e308" ends with a
// message instead of running for ever.
namespace dt {

inline constexpr long long kMaxRunFrames = 10'000'000;   // about 46 hours of game at 60 frames a second
inline constexpr double kMaxRunSeconds = 172'800.0;      // two days of game time

// Frames that `seconds` of unscaled time take at `dt` seconds a frame, or -1 past kMaxRunFrames.
long long FramesFor(double seconds, double dt);

} // namespace dt

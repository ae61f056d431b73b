/*
 * Reads one process-wide timing state, which Engine fills in as a friend; only the time scale is
 * set here.
 */
#include "engine/core/Time.h"

#include <cmath>

namespace dt {

Time::State& Time::S() {
    static State state;
    return state;
}

float Time::DeltaTime() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
float Time::UnscaledDeltaTime() { return S().unscaledDeltaTime; }
// The clock is kept as a double and narrowed only here: near 100000 s a float moves in steps of
// about 0.008 s.
float Time::GameTime() { return static_cast<float>(S().gameTime); }
float Time::RealTime() { return static_cast<float>(S().realTime); }
double Time::GameTimeExact() { return S().gameTime; }
double Time::RealTimeExact() { return S().realTime; }
float Time::TimeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
    if (!(scale > 0.0f)) scale = 0.0f;   // also catches NaN
    if (scale > 100.0f) scale = 100.0f;
    S().timeScale = scale;
}
float Time::FixedDeltaTime() { return S().fixedDeltaTime; }
long long Time::FrameCount() { return S().frameCount; }

} // namespace dt

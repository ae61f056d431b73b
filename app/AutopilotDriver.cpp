/*
 * Couples an Autopilot to a frame loop it does not own: the caller supplies both the frame and the
 * button tap. Each turn asks for a decision first, so its axes and press are in place when the
 * frame runs. It also registers an "autopilot" script step whose handler here throws for every
 * value.
 */
#include "app/AutopilotDriver.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/RunnerExtensions.h"
#include "game/autopilot/Autopilot.h"

namespace dt {

long long DriveWithAutopilot(Engine& engine, float dt, long long maxFrames, const std::function<void(const std::string&)>& tap,
                             const std::function<void()>& frame) {
    Autopilot pilot;
    // Rounded up to whole frames: a dt of 0.3 gives 3.33, so 4. The loop's test is <=, so it stops
    // after the fifth ended frame.
    const long long linger = static_cast<long long>(std::ceil(1.0f / dt));
    long long frames = 0, sinceEnd = 0;
    while (frames < maxFrames && sinceEnd <= linger) {
        const AutopilotControls c = pilot.Decide(engine, dt);
        // Only changes go to the axes, as a device reports them.
        for (auto [axis, value] : {std::pair{"steer", c.steer}, std::pair{"throttle", c.throttle}, std::pair{"brake", c.brake}})
            if (Input::GetAxis(axis) != value) Input::SetAxis(axis, value);
        if (!c.press.empty()) tap(c.press);
        frame();
        ++frames;
        // An ended game in the middle of a tour does not count, or the run would stop before the
        // next one.
        if (pilot.Finished() && !pilot.Touring()) ++sinceEnd;
    }
    // Leaves no control held for whatever runs after the autopilot.
    for (const char* axis : {"steer", "throttle", "brake"})
        if (Input::GetAxis(axis) != 0.0f) Input::SetAxis(axis, 0.0f);
    return frames;
}

// {"autopilot": SECONDS}: the runner plays that long at most with the autopilot (SimRunner).
static const bool kAutopilotStep = RunnerExtensions::AddStep("autopilot", [](RunnerStep& s) {
    const auto& v = s.step["autopilot"];
    // Written as not-above-zero so that NaN is refused as well.
    if (!v.is_number() || !(v.get<double>() > 0.0)) throw ScriptError("\"autopilot\" takes the most seconds to play, a number above 0");
    throw ScriptError("\"autopilot\" runs only in drivetown sim");
});

} // namespace dt

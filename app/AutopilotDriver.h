#pragma once
// Runs the autopilot on a headless run: before each frame it asks the autopilot for the controls,
// holds them on the input axes and taps its button through the pointer, as a player would.
#include <functional>
#include <string>

namespace dt {

class Engine;

// At most `maxFrames` frames, or until a second after the end-of-game panel came up. `tap`
// presses a button by object path, `frame` runs one frame. Returns the frames run.
long long DriveWithAutopilot(Engine& engine, float dt, long long maxFrames, const std::function<void(const std::string&)>& tap,
                             const std::function<void()>& frame);

} // namespace dt

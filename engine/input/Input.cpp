/*
 * Keeps one process-wide table of axis values, held buttons and press times, which devices write
 * and game code reads by name. A button press is stored as the frame count at which it came, and
 * GetButtonDown compares that with the current count, so nothing has to be cleared after a frame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Time.h"

namespace dt {
namespace {
struct InputState {
    std::map<std::string, float, std::less<>> axes;
    std::set<std::string, std::less<>> held;
    std::map<std::string, long long, std::less<>> pressedAt;   // frame count when the last press came
    bool accelerometer = false;
};
Input::Observer& Watcher() {
    static Input::Observer observer;
    return observer;
}
InputState& S() {
    static InputState state;
    return state;
}
} // namespace

float Input::GetAxis(const std::string& name) {
    auto it = S().axes.find(name);
    return it == S().axes.end() ? 0.0f : it->second;
}

void Input::SetAxis(const std::string& name, float value) {
    // NaN would pass through the clamp; infinities also become 0 here, not the limit.
    if (!std::isfinite(value)) value = 0.0f;
    S().axes[name] = std::clamp(value, -1.0f, 1.0f);
    if (Watcher()) Watcher()(name, false, S().axes[name]);
}

bool Input::GetButton(const std::string& name) { return S().held.count(name) > 0; }
bool Input::GetButtonDown(const std::string& name) {
    auto it = S().pressedAt.find(name);
    // A press stored at count 41 is down while the count is 42 and over at 43.
    return it != S().pressedAt.end() && it->second == Time::FrameCount() - 1;
}

void Input::SetButton(const std::string& name, bool held) {
    auto& s = S();
    // Just the change from up to held is stamped, so repeating held = true does not start another
    // press.
    if (held && !s.held.count(name)) s.pressedAt[name] = Time::FrameCount();
    if (held) s.held.insert(name);
    else s.held.erase(name);
    if (Watcher()) Watcher()(name, true, held ? 1.0f : 0.0f);
}

void Input::Tap(const std::string& name) { S().pressedAt[name] = Time::FrameCount(); }

// The accelerometer flag goes back to false as well.
void Input::Reset() { S() = InputState{}; }
bool Input::HasAccelerometer() { return S().accelerometer; }
void Input::SetHasAccelerometer(bool has) { S().accelerometer = has; }
void Input::SetObserver(Observer observer) { Watcher() = std::move(observer); }

} // namespace dt

#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace dt {
namespace {
struct InputState {
    std::map<std::string, float, std::less<>> axes;
    std::set<std::string, std::less<>> held;
    std::set<std::string, std::less<>> pressedNow;     // edges seen since the last frame began
    std::set<std::string, std::less<>> pressedFrame;   // edges visible in this frame
    bool accelerometer = false;
};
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
    if (!std::isfinite(value)) value = 0.0f;
    S().axes[name] = std::clamp(value, -1.0f, 1.0f);
}

bool Input::GetButton(const std::string& name) { return S().held.count(name) > 0; }
bool Input::GetButtonDown(const std::string& name) { return S().pressedFrame.count(name) > 0; }

void Input::SetButton(const std::string& name, bool held) {
    auto& s = S();
    if (held && !s.held.count(name)) s.pressedNow.insert(name);
    if (held) s.held.insert(name);
    else s.held.erase(name);
}

void Input::Tap(const std::string& name) { S().pressedNow.insert(name); }

void Input::BeginFrame() {
    auto& s = S();
    s.pressedFrame = std::move(s.pressedNow);
    s.pressedNow.clear();
}

void Input::Reset() { S() = InputState{}; }
bool Input::HasAccelerometer() { return S().accelerometer; }
void Input::SetHasAccelerometer(bool has) { S().accelerometer = has; }

} // namespace dt

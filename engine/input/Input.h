#pragma once
// Named input axes and buttons. Backends (the SDL devices, the runner's scripted input) write
// them; game code reads them. Axes: "steer", "throttle", "brake", "handbrake", "tiltX", "tiltY".
#include <functional>
#include <string>

namespace dt {

class Input {
public:
    static float GetAxis(const std::string& name);
    static void SetAxis(const std::string& name, float value);
    // Buttons by name ("camera", "reset", "back", ...): held, and pressed during this frame. A
    // press set before a frame begins is "down" for that one frame (by the engine's frame count).
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static void SetButton(const std::string& name, bool held);
    // A press of one frame that leaves nothing held (the window losing focus taps "focus").
    static void Tap(const std::string& name);
    static void Reset();
    // Whether the device reports an accelerometer (tilt steering).
    static bool HasAccelerometer();
    static void SetHasAccelerometer(bool has);

    // Sees every SetAxis and SetButton call as it is made (a replay recorder); none by default.
    // Reset leaves it in place.
    using Observer = std::function<void(const std::string& name, bool isButton, float value)>;
    static void SetObserver(Observer observer);
};

} // namespace dt

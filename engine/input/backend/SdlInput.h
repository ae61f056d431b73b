#pragma once
// The devices of a real machine feeding the engine's input axes and buttons: the keyboard
// (arrows or WASD steer and drive, Space handbrake, C camera, R reset, Esc or the Android back
// key for back, P pause, Enter or E ignition), game controllers (left stick steers, right
// trigger throttle, left trigger brake, A handbrake, Y camera, X reset, B or Back for back,
// Start pause, right shoulder ignition) and an accelerometer when the device has one (tiltX,
// tiltY in g). Mouse buttons and touches become pointers for the UI.
#include <SDL.h>
#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace dt {

class SdlInput {
public:
    // pointer(id, pixel, down): the mouse is id 0, each finger id 1 + its number.
    using PointerFn = std::function<void(long long id, glm::vec2 pixel, bool down)>;

    explicit SdlInput(PointerFn pointer);
    // Pointer moves while the mouse button or a finger is down (sliders follow them).
    void OnPointerMove(std::function<void(long long id, glm::vec2 pixel)> move) { move_ = std::move(move); }
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Handles one event. `window` and `drawable` sizes turn window coordinates into pixels.
    void Handle(const SDL_Event& event, glm::ivec2 window, glm::ivec2 drawable);
    // Writes this frame's axes and buttons into Input (call before the engine's frame).
    void Apply();
    // Lets go of everything (focus lost).
    void ReleaseAll();

    bool HasController() const { return !controllers_.empty(); }

private:
    void OpenController(int joystickIndex);

    PointerFn pointer_;
    std::function<void(long long, glm::vec2)> move_;
    std::vector<SDL_GameController*> controllers_;
    SDL_Sensor* accelerometer_ = nullptr;
    bool started_ = false;
    struct Last {
        float steer = 0, throttle = 0, brake = 0, handbrake = 0;
        bool camera = false, reset = false, back = false, pause = false, ignition = false;
    } last_;
};

} // namespace dt

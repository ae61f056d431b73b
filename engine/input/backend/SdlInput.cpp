/*
 * Turns SDL events and polled device state into named axes, buttons and UI pointers. Handle takes
 * what arrives as events: pointer presses and moves go to the callbacks, key presses become
 * one-frame taps, and controllers are opened or closed as they come and go. Apply polls the
 * keyboard, controllers and accelerometer, merges keys and controllers into one value per name and
 * writes the names that differ from last_; tilt is written on every successful read. ReleaseAll
 * zeroes the names and last_ together, so the two stay in step.
 */
#include "engine/input/backend/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace dt {
namespace {

// Share of the stick's travel around the centre that reads as 0.
constexpr float kDeadZone = 0.15f;

// The sign survives the rescale: raw 16384 gives v = 0.5 and returns (0.5 - 0.15) / 0.85, about
// 0.41, while full travel still returns 1.
float StickValue(Sint16 raw) {
    // Sint16 reaches -32768, which divides to just below -1, hence the clamp.
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(v) < kDeadZone) return 0.0f;
    // Rescale past the dead zone so that small moves still start from 0.
    return (v - std::copysign(kDeadZone, v)) / (1.0f - kDeadZone);
}

// Triggers get no dead zone, and a negative reading counts as released.
float TriggerValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f); }

// Each finger is its own pointer: 1 + its number (the mouse is 0).
long long FingerPointer(SDL_FingerID finger) { return 1 + static_cast<long long>(finger & 0x7fffffff); }

// The input button a key stands for, or null.
const char* ButtonOfKey(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_C: return "camera";
    case SDL_SCANCODE_R: return "reset";
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return "back";
    case SDL_SCANCODE_P: return "pause";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_E: return "ignition";
    default: return nullptr;
    }
}

// The stronger of two inputs (keyboard and controller both steering).
float Stronger(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

} // namespace

SdlInput::SdlInput(PointerFn pointer) : pointer_(std::move(pointer)) {
    // Touches arrive as touches only, not also as synthetic mouse clicks (and the reverse).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The accelerometer is read through the sensor API below, so it must not also show up in the
    // joystick list.
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0;
    if (!started_) {
        Log::Info(std::string("Input: no controllers or sensors (") + SDL_GetError() + ")");
        return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        // The first accelerometer that opens is kept; if one fails to open, the search goes on.
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        accelerometer_ = SDL_SensorOpen(i);
        if (accelerometer_) break;
    }
    Input::SetHasAccelerometer(accelerometer_ != nullptr);
}

SdlInput::~SdlInput() {
    // Devices are closed while their subsystem is still running, and the quit is paired with a
    // successful init only.
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

void SdlInput::OpenController(int joystickIndex) {
    if (!SDL_IsGameController(joystickIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(joystickIndex)) {
        controllers_.push_back(c);
        Log::Info(std::string("Input: controller '") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?") + "'");
    }
}

void SdlInput::Handle(const SDL_Event& e, glm::ivec2 window, glm::ivec2 drawable) {
    // Mouse events come in window units, which can differ from pixels on a high-density display:
    // an 800 wide window with a 1600 wide drawable gives a factor of 2. The lower bound of 1 keeps
    // a zero-sized window from dividing by zero.
    const glm::vec2 toPixels = glm::vec2(drawable) / glm::max(glm::vec2(window), glm::vec2(1.0f));
    switch (e.type) {
    case SDL_KEYDOWN:
        // A key tapped between two frames is gone again when the keyboard state is read: its
        // press is taken from the event.
        if (!e.key.repeat)
            if (const char* name = ButtonOfKey(e.key.keysym.scancode)) Input::Tap(name);
        break;
    case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
    // Here the event carries a joystick instance id, whereas the added event carries a device
    // index, so the open controllers are searched by id. Each match is closed inside the
    // predicate, before its pointer leaves the list.
    case SDL_CONTROLLERDEVICEREMOVED:
        controllers_.erase(std::remove_if(controllers_.begin(), controllers_.end(),
                                          [&](SDL_GameController* c) {
                                              if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
                                              SDL_GameControllerClose(c);
                                              return true;
                                          }),
                           controllers_.end());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        pointer_(0, glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * toPixels,
                 e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        // Motion counts only as a drag with the left button down, the same button that makes
        // presses above.
        if (move_ && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
            move_(0, glm::vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * toPixels);
        break;
    case SDL_FINGERMOTION:
        if (move_)
            move_(FingerPointer(e.tfinger.fingerId),
                  glm::vec2{e.tfinger.x * static_cast<float>(drawable.x), e.tfinger.y * static_cast<float>(drawable.y)});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
        const long long id = FingerPointer(e.tfinger.fingerId);
        // Finger coordinates are fractions of the window, so they scale by the drawable size and
        // not by toPixels: 0.5 on a 1600 wide drawable is pixel 800.
        const glm::vec2 pixel{e.tfinger.x * static_cast<float>(drawable.x), e.tfinger.y * static_cast<float>(drawable.y)};
        pointer_(id, pixel, e.type == SDL_FINGERDOWN);
        break;
    }
    default: break;
    }
}

void SdlInput::Apply() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    auto key = [keys](SDL_Scancode a, SDL_Scancode b) { return keys[a] || keys[b]; };
    // Opposite keys cancel: left and right together give 1 - 1 = 0.
    float steer = static_cast<float>(key(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D)) - static_cast<float>(key(SDL_SCANCODE_LEFT, SDL_SCANCODE_A));
    float throttle = key(SDL_SCANCODE_UP, SDL_SCANCODE_W) ? 1.0f : 0.0f;
    float brake = key(SDL_SCANCODE_DOWN, SDL_SCANCODE_S) ? 1.0f : 0.0f;
    float handbrake = keys[SDL_SCANCODE_SPACE] ? 1.0f : 0.0f;
    // Scans the whole keyboard so that keys sharing a button are combined: with Enter and E both
    // down, letting go of one leaves ignition held.
    auto keyHeld = [keys](const char* button) {
        for (int k = 0; k < SDL_NUM_SCANCODES; ++k) {
            if (!keys[k]) continue;
            const char* name = ButtonOfKey(static_cast<SDL_Scancode>(k));
            if (name && std::string_view(name) == button) return true;
        }
        return false;
    };
    bool camera = keyHeld("camera"), reset = keyHeld("reset"), back = keyHeld("back"), pause = keyHeld("pause");
    bool ignition = keyHeld("ignition");

    for (SDL_GameController* c : controllers_) {
        // Steering has a sign, so the larger magnitude wins: keyboard -1 against stick 0.4 stays
        // -1, and a tie keeps the value already there. The pedals run from 0 to 1 and need just
        // the maximum.
        steer = Stronger(steer, StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)));
        throttle = std::max(throttle, TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
        brake = std::max(brake, TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A)) handbrake = 1.0f;
        camera = camera || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_Y);
        reset = reset || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X);
        back = back || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B) || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_BACK);
        pause = pause || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START);
        ignition = ignition || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    // Only changes are written, so that other writers of the same axes (on-screen pedals)
    // are not overwritten every frame by an idle keyboard.
    auto axis = [this](const char* name, float value, float& last) {
        if (value != last) Input::SetAxis(name, value);
        last = value;
    };
    // A key press that Handle tapped at this same frame count is stamped with that count again, so
    // GetButtonDown still sees one press.
    auto button = [](const char* name, bool down, bool& last) {
        if (down != last) Input::SetButton(name, down);
        last = down;
    };
    axis("steer", steer, last_.steer);
    axis("throttle", throttle, last_.throttle);
    axis("brake", brake, last_.brake);
    axis("handbrake", handbrake, last_.handbrake);
    button("camera", camera, last_.camera);
    button("reset", reset, last_.reset);
    button("back", back, last_.back);
    button("pause", pause, last_.pause);
    button("ignition", ignition, last_.ignition);

    // The sensor reports m/s², so dividing by standard gravity gives g: 4.9 becomes about 0.5.
    // SetAxis cuts anything past 1 g, and a failed read leaves the previous tilt in place.
    if (accelerometer_) {
        float data[3] = {0, 0, 0};
        if (SDL_SensorGetData(accelerometer_, data, 3) == 0) {
            Input::SetAxis("tiltX", data[0] / SDL_STANDARD_GRAVITY);
            Input::SetAxis("tiltY", data[1] / SDL_STANDARD_GRAVITY);
        }
    }
}

// Writes without consulting last_, so values set by other writers, such as on-screen pedals, are
// cleared too. Tilt is left alone.
void SdlInput::ReleaseAll() {
    for (const char* axis : {"steer", "throttle", "brake", "handbrake"}) Input::SetAxis(axis, 0.0f);
    for (const char* button : {"camera", "reset", "back", "pause", "ignition"}) Input::SetButton(button, false);
    // Matches the zeros just written; an input still down at the next Apply differs from it and is
    // sent again.
    last_ = {};
}

} // namespace dt

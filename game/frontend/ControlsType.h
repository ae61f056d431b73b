#pragma once
// Steering input picked in the controls dialog. Registered by name ("Simple", "Accelerometer")
// in GameSettings.cpp, so scenes can set it either way.
#include <cstdint>

namespace dt {

enum class ControlsType : int32_t {
    Simple = 0,          // on-screen touch steering
    Accelerometer = 1,   // tilt steering
};

} // namespace dt

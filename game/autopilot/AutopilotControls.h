#pragma once
#include <string>

namespace dt {

// What the autopilot does in one frame: the input axes to hold and a button to tap.
struct AutopilotControls {
    float steer = 0.0f, throttle = 0.0f, brake = 0.0f;
    std::string press;   // object path of a button to tap now; "" for none
    bool closeAdvert = false;   // tap the close button of the full-screen advert
};

} // namespace dt

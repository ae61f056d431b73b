#pragma once
// The device cameras the game sees. The backend is chosen once at start-up (SetBackend): the
// window uses V4L2, tests and `drivetown sim` a fake. The camera permission is held when the
// backend grants it and the player has not switched the camera off in the game's settings.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/CameraBackend.h"

namespace dt {

class DeviceCameras {
public:
    // Takes the backend for the rest of the process (until the next SetBackend or static reset,
    // which brings back the fake with no camera).
    static void SetBackend(std::unique_ptr<CameraBackend> backend);
    static CameraBackend& Backend();

    static std::vector<CameraDevice> Devices();
    static void RequestPermission();
    static bool HasPermission();

    // The player's switch in the settings; off means no camera is ever opened.
    static void SetAllowedByPlayer(bool allowed);
    static bool AllowedByPlayer();
};

} // namespace dt

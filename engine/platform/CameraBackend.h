#pragma once
// The device's cameras as a platform backend: list them, probe whether they may be opened (the
// camera permission), open one as a stream of frames. DeviceCameras holds the backend chosen at
// start-up: V4L2 in the window, a fake with test patterns in tests and `drivetown sim`.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace dt {

class Texture;

// One camera as the platform names it.
struct CameraDevice {
    std::string name;
    friend bool operator==(const CameraDevice&, const CameraDevice&) = default;
};

// An open camera. ReadFrame never blocks: it writes the newest frame into `into` (resizing it
// to the frame's size) and returns true, or returns false when no new frame has arrived.
// `seconds` is the real time since the previous call.
class CameraStream {
public:
    virtual ~CameraStream() = default;
    virtual bool ReadFrame(Texture& into, float seconds) = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::vector<CameraDevice> List() = 0;
    // Asks for the camera permission; the answer may come later.
    virtual void RequestPermission() = 0;
    virtual bool PermissionHeld() = 0;
    // `name` empty: the platform's default camera. Requested size and rate are hints; the
    // frames come at the size the device offers. Null with `error` when it cannot be opened.
    virtual std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height, int fps,
                                               std::string& error) = 0;
};

// Camera descriptions in designer data and dumps: {"name": "..."} (a plain string reads too).
DT_DECLARE_CODEC(CameraDevice)

} // namespace dt

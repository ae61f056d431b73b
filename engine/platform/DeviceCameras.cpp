#include "engine/platform/DeviceCameras.h"

#include "engine/core/Statics.h"
#include "engine/platform/FakeCameraBackend.h"

namespace dt {
namespace {
struct State {
    std::unique_ptr<CameraBackend> backend = std::make_unique<FakeCameraBackend>(0);
    bool allowedByPlayer = true;
};
State& Current() {
    static State s;
    return s;
}
} // namespace

DT_STATIC_RESET(Current() = State{})

void DeviceCameras::SetBackend(std::unique_ptr<CameraBackend> backend) {
    Current().backend = backend ? std::move(backend) : std::make_unique<FakeCameraBackend>(0);
}

CameraBackend& DeviceCameras::Backend() { return *Current().backend; }

std::vector<CameraDevice> DeviceCameras::Devices() { return Backend().List(); }

void DeviceCameras::RequestPermission() {
    if (AllowedByPlayer()) Backend().RequestPermission();
}

bool DeviceCameras::HasPermission() { return AllowedByPlayer() && Backend().PermissionHeld(); }

void DeviceCameras::SetAllowedByPlayer(bool allowed) { Current().allowedByPlayer = allowed; }
bool DeviceCameras::AllowedByPlayer() { return Current().allowedByPlayer; }

} // namespace dt

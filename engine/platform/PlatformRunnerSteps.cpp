// What `drivetown sim` scripts can do with the fake platform services:
//   {"cameraPermission": "grant" | "refuse" | "ask"}  the fake cameras' permission from now on
//   "opened:URL"     how many times the link URL was handed to the system's handler
//   "cameras:count"  how many cameras the platform lists
#include "engine/platform/DeviceCameras.h"
#include "engine/platform/FakeCameraBackend.h"
#include "engine/platform/Links.h"
#include "engine/scene/RunnerExtensions.h"

namespace dt {
namespace {

const bool kPermissionStep = RunnerExtensions::AddStep("cameraPermission", [](RunnerStep& s) {
    const auto& v = s.step["cameraPermission"];
    auto* fake = dynamic_cast<FakeCameraBackend*>(&DeviceCameras::Backend());
    if (!fake) throw ScriptError("\"cameraPermission\" needs the fake cameras");
    if (v == "grant") fake->SetPermission(CameraPermission::Granted);
    else if (v == "refuse") fake->SetPermission(CameraPermission::Refused);
    else if (v == "ask") fake->SetPermission(CameraPermission::Ask);
    else throw ScriptError("\"cameraPermission\" takes one of: grant, refuse, ask");
});

const bool kOpenedTarget = RunnerExtensions::AddTarget("opened:", [](Engine&, const std::string& url) {
    return nlohmann::json(Links::TimesOpened(url));
});

const bool kCamerasTarget = RunnerExtensions::AddTarget("cameras:", [](Engine&, const std::string& name) {
    if (name != "count") throw ScriptError("unknown target 'cameras:" + name + "' (cameras:count)");
    return nlohmann::json(DeviceCameras::Devices().size());
});

} // namespace
} // namespace dt

/*
 * Keeps one process-wide backend and the player's switch, and answers camera questions through
 * them. The permission calls test the switch first, so while it is off the backend is not asked;
 * listing devices and fetching the backend ignore it. The rest ties cameras into the engine: a
 * JSON codec for camera descriptions, plus a script step and a target registered during static
 * initialisation.
 */
#include "engine/platform/DeviceCameras.h"

#include "engine/core/Statics.h"
#include "engine/platform/FakeCameraBackend.h"
#include "engine/scene/RunnerExtensions.h"

#include <nlohmann/json.hpp>

namespace dt {
namespace {

class CameraDeviceCodec final : public ValueCodec {
public:
    bool Read(const Json& j, void* value, ReadContext&, std::string& error) const override {
        auto& out = *static_cast<CameraDevice*>(value);
        // Other keys are ignored, and a failed read leaves the value as it was.
        if (j.is_string()) out.name = j.get<std::string>();
        else if (j.is_object() && j.contains("name") && j["name"].is_string()) out.name = j["name"].get<std::string>();
        else {
            error = "expected a camera {\"name\": TEXT}, got " + JsonKind(j);
            return false;
        }
        return true;
    }
    Json Write(const void* value) const override { return Json{{"name", static_cast<const CameraDevice*>(value)->name}}; }
    void Copy(const void* from, void* to, const RemapFn&) const override {
        *static_cast<CameraDevice*>(to) = *static_cast<const CameraDevice*>(from);
    }
};

struct State {
    // Kept non-null: SetBackend turns null into this same fake, so Backend() can dereference it
    // without a test.
    std::unique_ptr<CameraBackend> backend = std::make_unique<FakeCameraBackend>(0);
    bool allowedByPlayer = true;
};
State& Current() {
    static State s;
    return s;
}
} // namespace

// Assigning a new State destroys the old backend, so a reference from Backend() must not be held
// across a reset or a SetBackend call.
DT_STATIC_RESET(Current() = State{})

// The runner's step {"cameraPermission": "grant" | "refuse" | "ask"} (the fake cameras' answer
// from then on) and its target "cameras:count".
static const bool kPermissionStep = RunnerExtensions::AddStep("cameraPermission", [](RunnerStep& s) {
    const auto& v = s.step["cameraPermission"];
    // Looked up when the step runs, because the backend may have been replaced since registration.
    // With a backend of another type the cast gives null and the script stops with an error.
    auto* fake = dynamic_cast<FakeCameraBackend*>(&DeviceCameras::Backend());
    if (!fake) throw ScriptError("\"cameraPermission\" needs the fake cameras");
    if (v == "grant") fake->SetPermission(CameraPermission::Granted);
    else if (v == "refuse") fake->SetPermission(CameraPermission::Refused);
    else if (v == "ask") fake->SetPermission(CameraPermission::Ask);
    else throw ScriptError("\"cameraPermission\" takes one of: grant, refuse, ask");
});

static const bool kCamerasTarget = RunnerExtensions::AddTarget("cameras:", [](Engine&, const std::string& name) {
    if (name != "count") throw ScriptError("unknown target 'cameras:" + name + "' (cameras:count)");
    return nlohmann::json(DeviceCameras::Devices().size());
});

const ValueCodec& CodecOf<CameraDevice>::Get() {
    static const CameraDeviceCodec codec;
    return codec;
}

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

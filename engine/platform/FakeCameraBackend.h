#pragma once
// Cameras for tests and `drivetown sim`: `count` cameras named "Fake Camera 0", "Fake Camera 1",
// ... Each streams a moving test pattern with its name written in: colour bars, a bar that
// sweeps across with real time, a magenta block in the top-left corner and a cyan block in the
// top-right corner (so a mirrored picture is easy to tell), the name on a dark strip at the
// bottom. The permission is granted, refused, or asked (held only once a script grants it).
#include "engine/platform/CameraBackend.h"

namespace dt {

enum class CameraPermission { Granted, Refused, Ask };

class FakeCameraBackend : public CameraBackend {
public:
    explicit FakeCameraBackend(int count, CameraPermission permission = CameraPermission::Granted);

    static std::string NameOf(int index);
    // Draws camera `index`'s pattern at `seconds` of its stream into `into` (at its size).
    static void DrawPattern(Texture& into, int index, double seconds);

    std::vector<CameraDevice> List() override;
    void RequestPermission() override { ++requests_; }
    bool PermissionHeld() override { return permission_ == CameraPermission::Granted; }
    std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height, int fps,
                                       std::string& error) override;

    void SetPermission(CameraPermission p) { permission_ = p; }
    int PermissionRequests() const { return requests_; }
    int Opened() const { return opened_; }

private:
    int count_;
    CameraPermission permission_;
    int requests_ = 0;
    int opened_ = 0;
};

} // namespace dt

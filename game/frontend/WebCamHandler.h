#pragma once
// Shows the device camera's live picture on the UI texture widget of its own object. On the
// first tick it asks for the camera permission and reads the answer at once: without it no
// feed is made while the scene lasts. SwitchModeCamera alternates between camera 1 (mirrored)
// and camera 0 (plain); cameras after the second are never used. Enabling and disabling the
// handler plays and stops the feed, unless disableOnStart is set.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/CameraBackend.h"
#include "engine/platform/WebCamTexture.h"
#include "engine/ui/Widgets.h"

namespace dt {

class WebCamHandler : public Behaviour {
public:
    static inline Ref<WebCamHandler> Instance;

    bool disableOnStart = false;
    int32_t requestWidth = 320;    // pixels
    int32_t requestHeight = 240;
    Ref<TextureWidget> texture;    // found on creation
    std::vector<CameraDevice> devices;
    std::shared_ptr<WebCamTexture> wct;
    bool frontCamera = false;

    static void Describe(TypeBuilder<WebCamHandler>& type);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void SwitchModeCamera();
    void StartWebCam();
    void StopWebCam();
};

} // namespace dt

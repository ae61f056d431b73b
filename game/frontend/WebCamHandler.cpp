/*
 * Feeds a camera picture to the texture widget and switches between two devices. Start creates the
 * feed in wct and lists the devices; while wct is null, StartWebCam, StopWebCam and
 * SwitchModeCamera do nothing. The enable and disable hooks go through the same two methods, which
 * check IsPlaying so that repeated calls have no effect.
 */
#include "game/frontend/WebCamHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Statics.h"
#include "engine/platform/DeviceCameras.h"

namespace dt {

void WebCamHandler::Describe(TypeBuilder<WebCamHandler>& type) {
    type.Field("disableOnStart", &WebCamHandler::disableOnStart);
    type.Field("requestWidth", &WebCamHandler::requestWidth);
    type.Field("requestHeight", &WebCamHandler::requestHeight);
    type.Field("texture", &WebCamHandler::texture);
    type.Field("devices", &WebCamHandler::devices);
    type.Field("wct", &WebCamHandler::wct);
    type.Field("frontCamera", &WebCamHandler::frontCamera);
    type.Operation("SwitchModeCamera", &WebCamHandler::SwitchModeCamera);
    type.Operation("StartWebCam", &WebCamHandler::StartWebCam);
    type.Operation("StopWebCam", &WebCamHandler::StopWebCam);
}
DT_REGISTER_COMPONENT(WebCamHandler)
DT_STATIC_RESET(WebCamHandler::Instance.Reset())

void WebCamHandler::OnCreate() {
    Instance = this;
    texture = GetComponent<TextureWidget>();
}

void WebCamHandler::OnEnable() {
    if (!disableOnStart) StartWebCam();
}

void WebCamHandler::OnDisable() {
    if (!disableOnStart) StopWebCam();
}

void WebCamHandler::Start() {
    DeviceCameras::RequestPermission();
    // The answer is read at once: a permission granted later counts from the next scene on.
    if (!DeviceCameras::HasPermission()) return;
    if (disableOnStart) return;
    devices = DeviceCameras::Devices();
    wct = WebCamTexture::Create(Object().GetEngine(), "", requestWidth, requestHeight, 24);
    texture->SetTexture(wct->GetTexture());
    texture->SetMainTexture(wct->GetTexture());
    wct->Play();
}

void WebCamHandler::StartWebCam() {
    if (wct && !wct->IsPlaying()) wct->Play();
}

void WebCamHandler::StopWebCam() {
    if (wct && wct->IsPlaying()) wct->Stop();
}

void WebCamHandler::SwitchModeCamera() {
    // The size check guards the read of devices[1] below.
    if (devices.size() < 2 || !wct) return;
    wct->Stop();
    // frontCamera begins false, so the first switch picks devices[1] with the picture flipped, the
    // second picks devices[0] unflipped, and so on.
    if (frontCamera) {
        wct->SetDeviceName(devices[0].name);
        frontCamera = false;
        texture->SetFlip(false);
    } else {
        wct->SetDeviceName(devices[1].name);
        frontCamera = true;
        texture->SetFlip(true);
    }
    // Play is called whatever the state before the switch, so switching also starts a feed that
    // StopWebCam had stopped.
    wct->Play();
}

} // namespace dt

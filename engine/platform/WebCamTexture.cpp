#include "engine/platform/WebCamTexture.h"

#include "engine/platform/CameraFeeds.h"
#include "engine/platform/DeviceCameras.h"
#include "engine/ui/Sprite.h"

namespace dt {

WebCamTexture::WebCamTexture(std::string deviceName, int width, int height, int fps)
    : deviceName_(std::move(deviceName)), width_(width), height_(height), fps_(fps),
      texture_(std::make_shared<Texture>(0, 0)) {}

WebCamTexture::~WebCamTexture() = default;

std::shared_ptr<WebCamTexture> WebCamTexture::Create(Engine& engine, std::string deviceName, int requestedWidth,
                                                     int requestedHeight, int requestedFps) {
    auto feed = std::make_shared<WebCamTexture>(std::move(deviceName), requestedWidth, requestedHeight, requestedFps);
    CameraFeeds::Of(engine).Add(feed);
    return feed;
}

void WebCamTexture::Play() {
    if (stream_ || !DeviceCameras::HasPermission()) return;
    std::string error;
    stream_ = DeviceCameras::Backend().Open(deviceName_, width_, height_, fps_, error);
}

void WebCamTexture::Stop() { stream_.reset(); }

void WebCamTexture::SetDeviceName(std::string name) {
    stream_.reset();
    deviceName_ = std::move(name);
}

void WebCamTexture::Advance(float seconds) {
    if (stream_ && stream_->ReadFrame(*texture_, seconds)) ++frames_;
}

} // namespace dt

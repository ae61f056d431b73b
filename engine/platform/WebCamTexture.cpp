/*
 * Streams one device camera into a texture that stays the same object for the feed's whole life.
 * Create registers the feed with CameraFeeds, Play opens a stream through DeviceCameras, and
 * Advance pulls frames from it; holding a stream is what counts as playing. The codec lets state
 * dumps show a feed.
 */
#include "engine/platform/WebCamTexture.h"

#include "engine/platform/CameraFeeds.h"
#include "engine/platform/DeviceCameras.h"
#include "engine/render/Sprite.h"

#include <nlohmann/json.hpp>

namespace dt {

WebCamTexture::WebCamTexture(std::string deviceName, int width, int height, int fps)
    : deviceName_(std::move(deviceName)), width_(width), height_(height), fps_(fps),
      texture_(std::make_shared<Texture>(0, 0)) {}

// Defined here because the header only declares CameraStream, and deleting the stream needs its
// full type.
WebCamTexture::~WebCamTexture() = default;

std::shared_ptr<WebCamTexture> WebCamTexture::Create(Engine& engine, std::string deviceName, int requestedWidth,
                                                     int requestedHeight, int requestedFps) {
    auto feed = std::make_shared<WebCamTexture>(std::move(deviceName), requestedWidth, requestedHeight, requestedFps);
    CameraFeeds::Of(engine).Add(feed);
    return feed;
}

void WebCamTexture::Play() {
    // A second Play keeps the open stream. The error text below is dropped, so callers learn of a
    // failure from IsPlaying.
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
    // Counts only the calls in which the stream reports a frame.
    if (stream_ && stream_->ReadFrame(*texture_, seconds)) ++frames_;
}

namespace {
class FeedCodec final : public ValueCodec {
public:
    using Feed = std::shared_ptr<WebCamTexture>;
    bool Read(const Json& j, void* value, ReadContext&, std::string& error) const override {
        if (j.is_null()) {
            static_cast<Feed*>(value)->reset();
            return true;
        }
        error = "a camera feed is made at run time; only null can be set";
        return false;
    }
    Json Write(const void* value) const override {
        const Feed& v = *static_cast<const Feed*>(value);
        if (!v) return nullptr;
        return Json{{"device", v->DeviceName()}, {"playing", v->IsPlaying()}};
    }
    // Clears the target instead of sharing the pointer, so two objects never drive the same camera
    // feed.
    void Copy(const void*, void* to, const RemapFn&) const override { static_cast<Feed*>(to)->reset(); }
    bool OwnsAddress(const void*, const void*) const override { return false; }
};
} // namespace

const ValueCodec& CodecOf<std::shared_ptr<WebCamTexture>>::Get() {
    static const FeedCodec codec;
    return codec;
}

} // namespace dt

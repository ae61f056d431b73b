#pragma once
// A live camera picture: frames of one device camera streamed into a Texture while it plays.
// The engine's CameraFeeds service reads the newest frame once a frame, after Update. Playing
// opens the camera (quietly nothing when it cannot be opened: no permission, no such camera);
// stopping closes it and keeps the last picture.
#include <memory>
#include <string>

#include "engine/core/FieldCodec.h"

namespace dt {

class CameraStream;
class Engine;
class Texture;

class WebCamTexture {
public:
    // `deviceName` empty: the platform's default camera. The rate is in frames per second.
    static std::shared_ptr<WebCamTexture> Create(Engine& engine, std::string deviceName, int requestedWidth,
                                                 int requestedHeight, int requestedFps);
    ~WebCamTexture();

    void Play();
    void Stop();
    bool IsPlaying() const { return stream_ != nullptr; }
    // Closes the current camera; the next Play opens the one named.
    void SetDeviceName(std::string name);
    const std::string& DeviceName() const { return deviceName_; }
    int RequestedWidth() const { return width_; }
    int RequestedHeight() const { return height_; }
    int RequestedFps() const { return fps_; }

    // Empty (0 x 0) until the first frame arrives.
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    int FramesReceived() const { return frames_; }

    // Reads the newest frame; `seconds` of real time since the last call.
    void Advance(float seconds);

    WebCamTexture(std::string deviceName, int width, int height, int fps);

private:
    std::string deviceName_;
    int width_, height_, fps_;
    std::shared_ptr<Texture> texture_;
    std::unique_ptr<CameraStream> stream_;
    int frames_ = 0;
};

// A feed in state dumps: {"device": NAME, "playing": BOOL}, or null when there is none. Scene
// data cannot set one (feeds are made at run time), and a copied object starts without one.
template <>
struct CodecOf<std::shared_ptr<WebCamTexture>> {
    static const ValueCodec& Get();
};

} // namespace dt

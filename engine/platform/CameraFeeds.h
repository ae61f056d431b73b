#pragma once
// The engine service that keeps camera feeds fed: after Update of every frame each playing
// WebCamTexture reads its newest frame (real time, so a paused game still shows live video).
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace dt {

class WebCamTexture;

class CameraFeeds : public EngineService {
public:
    explicit CameraFeeds(Engine& engine);
    ~CameraFeeds() override;
    static CameraFeeds& Of(Engine& engine) { return engine.Service<CameraFeeds>(); }

    void Add(const std::shared_ptr<WebCamTexture>& feed);
    // The feeds still alive.
    std::vector<std::shared_ptr<WebCamTexture>> Live() const;

private:
    void Pump();
    Engine& engine_;
    int hook_;
    std::vector<std::weak_ptr<WebCamTexture>> feeds_;
};

} // namespace dt

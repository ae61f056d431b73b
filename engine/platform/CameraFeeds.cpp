/*
 * Hooks into the engine for as long as the service lives and advances each feed from there. Feeds
 * are held by weak pointer, so registering one does not keep it alive.
 */
#include "engine/platform/CameraFeeds.h"

#include "engine/core/Time.h"
#include "engine/platform/WebCamTexture.h"

#include <algorithm>

namespace dt {

CameraFeeds::CameraFeeds(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(HookPoint::AfterUpdate, [this] { Pump(); });
}

CameraFeeds::~CameraFeeds() { engine_.RemoveHook(hook_); }

void CameraFeeds::Add(const std::shared_ptr<WebCamTexture>& feed) { feeds_.push_back(feed); }

std::vector<std::shared_ptr<WebCamTexture>> CameraFeeds::Live() const {
    std::vector<std::shared_ptr<WebCamTexture>> out;
    for (const auto& w : feeds_)
        if (auto f = w.lock()) out.push_back(std::move(f));
    return out;
}

void CameraFeeds::Pump() {
    feeds_.erase(std::remove_if(feeds_.begin(), feeds_.end(), [](const auto& w) { return w.expired(); }), feeds_.end());
    // Live() returns shared pointers in a list of its own, so feeds cannot vanish mid-loop.
    for (const auto& feed : Live()) feed->Advance(Time::UnscaledDeltaTime());
}

} // namespace dt

#pragma once
// Draws what the advert SDK has on screen: a full-screen advert ("Advertisement", the seconds
// left, a close button once allowed) over everything, and the banner strip. While a full-screen
// advert shows it takes every pointer: a tap on the close button closes it, any other tap is a
// click on the advert.
#include <glm/glm.hpp>

#include "engine/core/Engine.h"

namespace dt {

class Renderer;

class AdOverlayView : public EngineService {
public:
    explicit AdOverlayView(Engine& engine);
    ~AdOverlayView() override;
    static AdOverlayView& Of(Engine& engine) { return engine.Service<AdOverlayView>(); }

    // True while a full-screen advert takes the input.
    bool TakesInput() const;
    // A pointer press at a pixel (y down); true when the advert took it.
    bool PointerDown(glm::vec2 pixel, glm::vec2 screen);

    // The close button's rectangle (x, y, width, height) on a screen of this size.
    static glm::vec4 CloseButtonRect(glm::vec2 screen);
    static glm::vec4 BannerRect(glm::vec2 screen, bool top);

private:
    void Draw(Renderer& r);
    Engine& engine_;
    int drawer_ = 0;
};

} // namespace dt

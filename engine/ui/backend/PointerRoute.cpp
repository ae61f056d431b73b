/*
 * Offers a press to the advert view first and hands the event to CanvasSystem only while no
 * full-screen advert is showing.
 */
#include "engine/ui/backend/PointerRoute.h"

#include "engine/ui/backend/AdOverlayView.h"
#include "engine/ui/backend/CanvasSystem.h"

namespace dt {

void RoutePointer(Engine& engine, long long id, glm::vec2 pixel, bool down, glm::vec2 drawable) {
    auto& adView = AdOverlayView::Of(engine);
    if (down && adView.PointerDown(pixel, drawable)) return;
    // Releases are dropped here too while the advert shows.
    if (adView.TakesInput()) return;
    auto& canvas = CanvasSystem::Of(engine);
    if (down) canvas.PointerDown(id, pixel);
    else canvas.PointerUp(id, pixel);
}

} // namespace dt

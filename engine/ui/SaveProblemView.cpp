/*
 * Turns the store's one failure report into a timed red strip drawn over everything else. The
 * constructor hooks into both the save store and the render system; the store's handler records
 * the message and the time, and each overlay draw asks Showing() whether that message is still
 * fresh. Nothing has to hide the strip, because it lapses by the clock.
 */
#include "engine/ui/SaveProblemView.h"

#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"

namespace dt {

SaveProblemView::SaveProblemView(Engine& engine) : engine_(engine) {
    // The handler is held by the store object in place at this moment, so a store set later does
    // not report here.
    SaveStore::Of(engine_).OnSaveProblem([this](const std::string& message) {
        message_ = message;
        shownAt_ = Time::RealTimeExact();
    });
    // Above the game's canvases and the adverts: the player must see it.
    drawer_ = RenderSystem::Of(engine_).AddOverlayDrawer([this](Renderer& r) { Draw(r); }, 2000);
}

SaveProblemView::~SaveProblemView() {
    // Both callbacks capture this, so they must be removed before the view goes away.
    SaveStore::Of(engine_).OnSaveProblem(nullptr);
    if (auto* rs = engine_.FindService<RenderSystem>()) rs->RemoveOverlayDrawer(drawer_);
}

std::string SaveProblemView::Showing() const {
    // A negative shownAt_ means no failure has been reported yet.
    if (shownAt_ < 0 || Time::RealTimeExact() - shownAt_ > kShowSeconds) return {};
    return message_;
}

void SaveProblemView::Draw(Renderer& r) {
    const std::string text = Showing();
    if (text.empty()) return;
    const glm::vec2 screen = r.DrawableSize();
    // Sizes are written for a window 720 high: at 1080 the unit is 1.5, giving a strip 84 high and
    // text of size 42.
    const float unit = screen.y / 720.0f;
    OverlayQuad strip;
    strip.position = {0.0f, 0.0f};
    strip.size = {screen.x, 56.0f * unit};
    strip.colour = {0.7f, 0.1f, 0.1f, 0.92f};
    r.DrawOverlay(strip);
    TextStyle t;
    t.size = 28.0f * unit;
    // Narrow (portrait) windows: the line shrinks to fit the width.
    const float width = r.MeasureText(text, t.size).x;
    // A line measuring 1000 in a window 500 wide is scaled by 460/1000, so size 28 becomes 12.88.
    // The vertical centring below uses the reduced size.
    if (width > screen.x * 0.92f) t.size *= screen.x * 0.92f / width;
    t.align = TextJustify::Center;
    r.DrawText(text, {screen.x * 0.5f, (strip.size.y - t.size) * 0.5f}, t);
}

} // namespace dt

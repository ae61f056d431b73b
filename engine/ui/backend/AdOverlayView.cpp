/*
 * Shows the advert state that AdOverlay::State() reports and turns pointer presses into
 * AdOverlay::Close or AdOverlay::Click. The view stores no advert state: TakesInput, PointerDown
 * and Draw each read it anew, so a press is judged by the state at that moment, not by the last
 * frame drawn. Draw runs as an overlay drawer that the constructor registers and the destructor
 * removes. Drawing and hit testing share CloseButtonRect, which keeps the visible button and the
 * area that closes the advert the same.
 */
#include "engine/ui/backend/AdOverlayView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/adsdk/AdOverlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace dt {
namespace {
// r holds x, y, width and height; points on the edges count as inside.
bool Inside(glm::vec2 p, glm::vec4 r) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w; }

OverlayQuad Rect(glm::vec4 r, glm::vec4 colour) {
    OverlayQuad q;
    q.position = {r.x, r.y};
    q.size = {r.z, r.w};
    q.colour = colour;
    return q;
}
} // namespace

AdOverlayView::AdOverlayView(Engine& engine) : engine_(engine) {
    // Above the game's canvases.
    drawer_ = RenderSystem::Of(engine_).AddOverlayDrawer([this](Renderer& r) { Draw(r); }, 1000);
}

// The registered lambda captures `this`, so it must not outlive the view. RenderSystem is looked
// up without assuming that it still exists.
AdOverlayView::~AdOverlayView() {
    if (auto* rs = engine_.FindService<RenderSystem>()) rs->RemoveOverlayDrawer(drawer_);
}

// The button is 9% of the screen height but at least 40 pixels high. At 1280x720 s is 64.8, giving
// a button about 168 wide and 65 high, set in from the top right corner by about 19.
glm::vec4 AdOverlayView::CloseButtonRect(glm::vec2 screen) {
    const float s = std::max(40.0f, screen.y * 0.09f);
    return {screen.x - s * 2.6f - s * 0.3f, s * 0.3f, s * 2.6f, s};
}

// A 728x90 strip at 1280x720, scaled by the tighter axis and centred. At 1920x1080 the scale is
// 1.5, so it measures 1092x135 at x 414, and at the bottom its y is 945.
glm::vec4 AdOverlayView::BannerRect(glm::vec2 screen, bool top) {
    const float scale = std::min(screen.x / 1280.0f, screen.y / 720.0f);
    const glm::vec2 size{std::min(screen.x, 728.0f * scale), 90.0f * scale};
    return {(screen.x - size.x) * 0.5f, top ? 0.0f : screen.y - size.y, size.x, size.y};
}

bool AdOverlayView::TakesInput() const { return AdOverlay::State().fullScreen != AdFormat::None; }

bool AdOverlayView::PointerDown(glm::vec2 pixel, glm::vec2 screen) {
    const AdOverlayState st = AdOverlay::State();
    if (st.fullScreen == AdFormat::None) return false;
    // Until closing is allowed, a press where the button will appear counts as a click on the
    // advert.
    if (st.closeAllowed && Inside(pixel, CloseButtonRect(screen))) AdOverlay::Close();
    else AdOverlay::Click();
    return true;
}

void AdOverlayView::Draw(Renderer& r) {
    const AdOverlayState st = AdOverlay::State();
    const glm::vec2 screen = r.DrawableSize();
    const float unit = screen.y / 720.0f;
    if (st.bannerShowing) {
        const glm::vec4 b = BannerRect(screen, st.bannerPosition == BannerPosition::TopCenter);
        // A banner colour with zero alpha counts as unset and gives way to light grey.
        const glm::vec4 colour = st.bannerColor.w > 0 ? st.bannerColor : glm::vec4(0.93f, 0.93f, 0.95f, 1.0f);
        r.DrawOverlay(Rect(b, colour));
        r.DrawOverlay(Rect({b.x, b.y, b.z, 2.0f * unit}, {0.6f, 0.6f, 0.65f, 1.0f}));
        TextStyle t;
        t.size = 26.0f * unit;
        t.colour = {0.25f, 0.25f, 0.3f, 1.0f};
        t.align = TextJustify::Center;
        r.DrawText("Advertisement", {b.x + b.z * 0.5f, b.y + (b.w - t.size) * 0.5f}, t);
    }
    if (st.fullScreen == AdFormat::None) return;
    r.DrawOverlay(Rect({0, 0, screen.x, screen.y}, {0.08f, 0.09f, 0.14f, 0.97f}));
    TextStyle title;
    title.size = 64.0f * unit;
    title.align = TextJustify::Center;
    r.DrawText("Advertisement", {screen.x * 0.5f, screen.y * 0.38f}, title);
    TextStyle small;
    small.size = 28.0f * unit;
    small.colour = {0.75f, 0.8f, 0.9f, 1.0f};
    small.align = TextJustify::Center;
    const std::string kind = st.fullScreen == AdFormat::Rewarded ? "Watch to the end for your reward" : "Your game goes on after this";
    r.DrawText(kind, {screen.x * 0.5f, screen.y * 0.52f}, small);
    if (st.secondsLeft > 0) {
        // Rounding up keeps the count at 1 until time runs out (4.2 shows as 5). The cap at 3600
        // keeps a huge or infinite value within what the int cast can hold.
        const int left = static_cast<int>(std::ceil(std::min(st.secondsLeft, 3600.0f)));
        r.DrawText(std::to_string(left) + " s", {screen.x * 0.5f, screen.y * 0.62f}, small);
    }
    const glm::vec4 c = CloseButtonRect(screen);
    if (st.closeAllowed) {
        r.DrawOverlay(Rect(c, {0.9f, 0.9f, 0.92f, 1.0f}));
        TextStyle t;
        t.size = c.w * 0.5f;
        t.colour = {0.1f, 0.1f, 0.15f, 1.0f};
        t.align = TextJustify::Center;
        r.DrawText("CLOSE  X", {c.x + c.z * 0.5f, c.y + (c.w - t.size) * 0.5f}, t);
    } else if (st.secondsUntilClose > 0) {
        // Right-aligned to the close button's right edge, so the countdown stands where the button
        // will appear.
        TextStyle t = small;
        t.align = TextJustify::Right;
        const int wait = static_cast<int>(std::ceil(std::min(st.secondsUntilClose, 3600.0f)));
        r.DrawText("close in " + std::to_string(wait), {c.x + c.z, c.y + (c.w - t.size) * 0.5f}, t);
    }
}

} // namespace dt

/*
 * Turns the scene's canvases into a flat list of placed rectangles and uses that one list for
 * drawing and for pointer hits. Layout returns the list in painting order; Draw walks it forwards
 * and the hit tests walk it backwards, so what is painted last is hit first. Nothing is cached:
 * each query lays out again and sees the current scene. Between pointer down and up, held_ and
 * dragged_ remember the pressed widget by handle. Frames work in y-up pixels while pointers and
 * quads use y-down ones, so the flip with the screen height happens where the two meet.
 */
#include "engine/ui/backend/CanvasSystem.h"

#include "engine/render/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace dt {
namespace {

// glm matrices are indexed by column, so m[2] is the translation.
glm::mat3 Translate(glm::vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}
// Scales first, then turns counter-clockwise: with 90 degrees and a scale of (2, 1), the point (1,
// 0) lands on (0, 2).
glm::mat3 RotateScale(float degrees, glm::vec2 s) {
    const float a = glm::radians(degrees), c = std::cos(a), n = std::sin(a);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * s.x, n * s.x, 0.0f);
    m[1] = glm::vec3(-n * s.y, c * s.y, 0.0f);
    return m;
}
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); }
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The rotation about Z of a local rotation, in degrees, counter-clockwise.
float ZAngle(const Quaternion& q) {
    // Turns the x axis and reads its angle in the XY plane, which avoids splitting the quaternion
    // into Euler angles.
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

// Null counts as not live, so results of GetComponent and dynamic_cast can be passed straight in.
template <class W>
bool Live(const W* w) { return w && w->IsActiveAndEnabled(); }

// A placed rectangle as an overlay quad in screen pixels (y down) of a screen `height` high.
OverlayQuad QuadOf(const CanvasSystem::Placed& p, float height) {
    // The first two columns are the frame's axes in pixels; their lengths give the scale whatever
    // the turn.
    OverlayQuad q;
    const glm::vec2 ex = glm::vec2(p.toScreen[0]), ey = glm::vec2(p.toScreen[1]);
    const glm::vec2 size = (p.rectMax - p.rectMin) * glm::vec2(glm::length(ex), glm::length(ey));
    // The pivot is the frame's origin; as a fraction of the rectangle, measured from its top.
    const glm::vec2 extent = p.rectMax - p.rectMin;
    // For a rectangle from -25 to 75 in x the pivot is 0.25. The y fraction uses rectMax because
    // the quad counts downwards. An empty axis takes 0.5 instead of dividing by zero.
    const glm::vec2 pivot{extent.x > 0 ? -p.rectMin.x / extent.x : 0.5f, extent.y > 0 ? p.rectMax.y / extent.y : 0.5f};
    const glm::vec2 origin = Apply(p.toScreen, {0, 0});
    const glm::vec2 pivotScreen{origin.x, height - origin.y};
    q.size = size;
    q.pivot = pivot;
    // Top left corner of the quad before its turn: size 100x40 with a centred pivot at (640, 360)
    // gives (590, 340).
    q.position = pivotScreen - pivot * size;
    // A negative scale mirrors the picture; the turn is then read from the unmirrored axis.
    const float det = ex.x * ey.y - ex.y * ey.x;
    q.flipX = det < 0.0f;
    const glm::vec2 axis = q.flipX ? -ex : ex;
    q.rotation = glm::degrees(std::atan2(axis.y, axis.x));
    return q;
}

} // namespace

// An order below the 1000 that AdOverlayView uses, so adverts cover the canvases.
CanvasSystem::CanvasSystem(Engine& engine) : engine_(engine) {
    drawer_ = RenderSystem::Of(engine_).AddOverlayDrawer([this](Renderer& r) { Draw(r); }, 100);
}

CanvasSystem::~CanvasSystem() {
    if (auto* rs = engine_.FindService<RenderSystem>()) rs->RemoveOverlayDrawer(drawer_);
}

glm::vec2 CanvasSystem::ScreenSize() const {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

// Places one object and then its children recursively. An inactive object drops out with its whole
// subtree. Neither branch reads the transform's local position: only its rotation and scale count,
// and UIRect::position does the moving.
void CanvasSystem::Place(SceneObject& obj, const glm::mat3& parentFrame, glm::vec2 parentMin, glm::vec2 parentMax,
                         std::vector<Placed>& out) const {
    if (!obj.ActiveInHierarchy()) return;
    glm::mat3 frame = parentFrame;
    glm::vec2 rmin = parentMin, rmax = parentMax;
    const Transform& t = obj.GetTransform();
    if (const UIRect* r = obj.GetComponent<UIRect>()) {
        const glm::vec2 span = parentMax - parentMin;
        const glm::vec2 a0 = parentMin + r->anchorMin * span, a1 = parentMin + r->anchorMax * span;
        glm::vec2 size = r->size;
        // Each axis stretches on its own: under a parent 1280 wide, anchors 0 and 1 with size.x
        // -40 give a width of 1240.
        for (int i = 0; i < 2; ++i)
            if (r->anchorMin[i] != r->anchorMax[i]) size[i] += a1[i] - a0[i];
        // A negative size larger than the anchored span would turn the rectangle inside out; it
        // becomes empty instead.
        size = glm::max(size, glm::vec2(0.0f));
        // The pivot also picks the point within the anchored span: with anchors 0 and 1 over
        // 0..1280, pivot 0.5 and position 0, it lands at 640.
        const glm::vec2 pivotAt = a0 + (a1 - a0) * r->pivot + r->position;
        // The right-hand matrix applies first, so the object turns and scales about its pivot
        // before moving there. A non-finite pivot point falls back to the parent's origin, as it
        // would otherwise spoil the frames of the whole subtree.
        frame = parentFrame * Translate(Finite(pivotAt) ? pivotAt : glm::vec2(0)) *
                RotateScale(ZAngle(t.LocalRotation()), glm::vec2(t.LocalScale()));
        rmin = -r->pivot * size;
        rmax = (glm::vec2(1.0f) - r->pivot) * size;
    } else {
        // No rectangle: the parent's, still turned and scaled by the object's transform about its centre.
        const glm::vec2 centre = (parentMin + parentMax) * 0.5f;
        frame = parentFrame * Translate(centre) * RotateScale(ZAngle(t.LocalRotation()), glm::vec2(t.LocalScale()));
        rmin = parentMin - centre;
        rmax = parentMax - centre;
    }
    // Added before its children, so they are painted over it and hit before it.
    out.push_back({&obj, frame, rmin, rmax});
    for (Transform* child : t.Children()) Place(child->Object(), frame, rmin, rmax, out);
}

std::vector<CanvasSystem::Placed> CanvasSystem::Layout(glm::vec2 screen) const {
    // Only outermost canvases are collected. One nested under another is reached by Place as an
    // ordinary child, and would be laid out twice if it were listed here too.
    std::vector<const Canvas*> canvases;
    for (SceneObject* root : engine_.Roots())
        for (const Canvas* c : root->GetComponentsInChildren<Canvas>())
            if (Live(c) && !(c->Object().GetTransform().Parent() && c->Object().GetTransform().Parent()->Object().GetComponentInParent<Canvas>()))
                canvases.push_back(c);
    // A stable sort keeps canvases of equal sortingOrder in scene order, so overlaps do not change
    // between calls.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });

    std::vector<Placed> out;
    for (const Canvas* c : canvases) {
        // The lower bounds here and on the scale keep the divisions below from dividing by zero.
        // For a 1600x720 window and a 1280x720 reference the scale is min(1.25, 1) = 1, and the
        // canvas measures 1600x720 units.
        const glm::vec2 ref = glm::max(c->referenceResolution, glm::vec2(1.0f));
        const float scale = std::max(std::min(screen.x / ref.x, screen.y / ref.y), 1e-4f);
        const glm::vec2 units = screen / scale;
        glm::mat3 frame(1.0f);
        frame[0][0] = frame[1][1] = scale;
        // The canvas object itself spans the screen; its children lay out against it, above the
        // banner's strip when it keeps one free.
        out.push_back({&c->Object(), frame, {0, 0}, units});
        // Capped at half the canvas height so that widgets keep some room. With y up, raising the
        // minimum y frees the strip at the bottom.
        const float banner = std::isfinite(c->bannerSpace) ? std::clamp(c->bannerSpace, 0.0f, units.y * 0.5f) : 0.0f;
        for (Transform* child : c->Object().GetTransform().Children())
            Place(child->Object(), frame, {0, banner}, units, out);
    }
    return out;
}

bool CanvasSystem::ScreenRect(const SceneObject& object, glm::vec2 screen, glm::vec2& topLeft, glm::vec2& bottomRight) const {
    for (const Placed& p : Layout(screen)) {
        if (p.object != &object) continue;
        // A mirrored or turned frame can swap the two corners, hence the min and max. The larger
        // y-up value becomes the top once flipped.
        const glm::vec2 a = Apply(p.toScreen, p.rectMin), b = Apply(p.toScreen, p.rectMax);
        topLeft = {std::min(a.x, b.x), screen.y - std::max(a.y, b.y)};
        bottomRight = {std::max(a.x, b.x), screen.y - std::min(a.y, b.y)};
        return true;
    }
    return false;
}

namespace {
// A screen point (y up) in a placed widget's own units; false when it is scaled to nothing.
bool LocalPoint(const CanvasSystem::Placed& p, glm::vec2 up, glm::vec2& local) {
    // A zero scale on either axis makes the matrix singular, with no inverse to use.
    if (std::abs(glm::determinant(p.toScreen)) < 1e-12f) return false;
    local = Apply(glm::inverse(p.toScreen), up);
    return true;
}
bool Inside(const CanvasSystem::Placed& p, glm::vec2 local) {
    return local.x >= p.rectMin.x && local.x <= p.rectMax.x && local.y >= p.rectMin.y && local.y <= p.rectMax.y;
}
} // namespace

// The first match from the back of the list wins. Panels, labels and images do not stop the
// search, so a press passes through them to a button beneath.
SceneObject* CanvasSystem::HitObject(glm::vec2 pixel, glm::vec2 screen) const {
    const glm::vec2 up{pixel.x, screen.y - pixel.y};
    const std::vector<Placed> placed = Layout(screen);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        const Button* b = it->object->GetComponent<Button>();
        // A button that is not interactable lets the pointer through, unless its object also has a
        // live blocker.
        const bool takesPointer = (Live(b) && b->interactable) || Live(it->object->GetComponent<PointerBlocker>());
        if (!takesPointer) continue;
        glm::vec2 local;
        if (LocalPoint(*it, up, local) && Inside(*it, local)) return it->object;
    }
    return nullptr;
}

Button* CanvasSystem::HitButton(glm::vec2 pixel, glm::vec2 screen) const {
    SceneObject* hit = HitObject(pixel, screen);
    Button* b = hit ? hit->GetComponent<Button>() : nullptr;
    // Checked again because HitObject may have returned the object for its blocker while its
    // button is disabled.
    return b && Live(b) && b->interactable ? b : nullptr;
}

bool CanvasSystem::IsPointerOverButton(glm::vec2 pixel) const { return HitButton(pixel, ScreenSize()) != nullptr; }

// The topmost interactable slider under a pixel, unless a button lies above it there; `fraction`
// is where along the bar the pixel is (0 at its left end).
Slider* CanvasSystem::HitSlider(glm::vec2 pixel, glm::vec2 screen, float& fraction) const {
    const glm::vec2 up{pixel.x, screen.y - pixel.y};
    const std::vector<Placed> placed = Layout(screen);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        glm::vec2 local;
        if (!LocalPoint(*it, up, local) || !Inside(*it, local)) continue;
        // A blocker on the slider's own object does not shut the slider out; one on another object
        // above it does.
        Slider* s = it->object->GetComponent<Slider>();
        const Button* b = it->object->GetComponent<Button>();
        // Something above it that takes the pointer wins (a button, a dialog's blocker).
        if ((Live(b) && b->interactable) || (!Live(s) && Live(it->object->GetComponent<PointerBlocker>()))) return nullptr;
        if (!Live(s) || !s->interactable) continue;
        const float width = it->rectMax.x - it->rectMin.x;
        // Measured in the slider's own units, so turned and scaled bars work too: in a rectangle
        // from -100 to 100, a local x of 50 gives 0.75.
        fraction = width > 0.0f ? (local.x - it->rectMin.x) / width : 0.0f;
        return s;
    }
    return nullptr;
}

// Where a held slider's pointer is along it, also outside its rectangle (dragged past an end).
bool CanvasSystem::SliderFraction(const Slider& slider, glm::vec2 pixel, glm::vec2 screen, float& fraction) const {
    // Skips the Inside test so that a drag goes on outside the bar; the fraction is not clamped
    // here and can then fall below 0 or above 1.
    const glm::vec2 up{pixel.x, screen.y - pixel.y};
    for (const Placed& p : Layout(screen)) {
        glm::vec2 local;
        if (p.object != &slider.Object() || !LocalPoint(p, up, local)) continue;
        const float width = p.rectMax.x - p.rectMin.x;
        fraction = width > 0.0f ? (local.x - p.rectMin.x) / width : 0.0f;
        return true;
    }
    return false;
}

void CanvasSystem::PointerDown(long long id, glm::vec2 pixel) {
    float fraction = 0.0f;
    if (Slider* s = HitSlider(pixel, ScreenSize(), fraction)) {
        // A pointer holds at most one slider: an entry left by an earlier press with the same id
        // is replaced.
        dragged_.erase(std::remove_if(dragged_.begin(), dragged_.end(), [id](const Held& h) { return h.pointer == id; }),
                       dragged_.end());
        // Stored as a handle, since the slider may be destroyed before the pointer moves or comes
        // up.
        dragged_.push_back({id, s->GetHandle()});
        // The value jumps to the pressed spot at once, before any movement.
        s->Slide(fraction);
        return;
    }
    Button* b = HitButton(pixel, ScreenSize());
    if (!b) return;
    held_.erase(std::remove_if(held_.begin(), held_.end(), [id](const Held& h) { return h.pointer == id; }), held_.end());
    // Recorded before Press, so whatever Press sets off already finds the hold in place.
    held_.push_back({id, b->GetHandle()});
    b->Press();
}

void CanvasSystem::PointerMove(long long id, glm::vec2 pixel) {
    for (const Held& h : dragged_) {
        if (h.pointer != id) continue;
        auto* s = static_cast<Slider*>(HandleTable::Resolve(h.button));
        float fraction = 0.0f;
        if (s && Live(s) && SliderFraction(*s, pixel, ScreenSize(), fraction)) s->Slide(fraction);
        // Leaves the loop straight after Slide. Its bindings may change dragged_, for instance
        // through ReleaseAll, and going on with the iteration would then be invalid.
        return;
    }
}

void CanvasSystem::PointerUp(long long id, glm::vec2 pixel) {
    dragged_.erase(std::remove_if(dragged_.begin(), dragged_.end(), [id](const Held& h) { return h.pointer == id; }),
                   dragged_.end());
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->pointer != id) continue;
        auto* b = static_cast<Button*>(HandleTable::Resolve(it->button));
        // Removed before the checks below, so that only other pointers count as still holding the
        // button.
        held_.erase(it);
        if (!b) return;
        // Another finger may still hold the same button.
        const bool stillHeld = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.button == b->GetHandle(); });
        if (!stillHeld) b->Release();
        // This hit test lays out afresh after Release, so a button that a release binding has
        // hidden or disabled is not clicked.
        if (HitButton(pixel, ScreenSize()) == b) b->Click();
        return;
    }
}

void CanvasSystem::ReleaseAll() {
    dragged_.clear();
    // Works on a copy with held_ already empty, because release bindings may come back into this
    // class and change the list. Handles are resolved one at a time, as one release may destroy a
    // later button. No clicks are made.
    const auto held = held_;
    held_.clear();
    for (const Held& h : held)
        if (auto* b = static_cast<Button*>(HandleTable::Resolve(h.button))) b->Release();
}

void CanvasSystem::Draw(Renderer& r) {
    const glm::vec2 screen = glm::vec2(r.DrawableSize());
    auto& rs = RenderSystem::Of(engine_);
    for (const Placed& p : Layout(screen)) {
        const SceneObject& obj = *p.object;
        const OverlayQuad base = QuadOf(p, screen.y);
        // Written as negated comparisons so that NaN sizes are skipped along with empty ones.
        if (!(base.size.x > 0.0f) || !(base.size.y > 0.0f)) continue;
        // Pixels per unit along the object's own y axis, used for the text size.
        const float scale = glm::length(glm::vec2(p.toScreen[1]));
        // Components of one object paint in their stored order, so a Panel listed before a
        // TextLabel lies behind it.
        for (const auto& component : obj.Components()) {
            const Component* c = component.get();
            if (const auto* panel = dynamic_cast<const Panel*>(c); Live(panel)) {
                OverlayQuad q = base;
                q.colour = panel->color;
                r.DrawOverlay(q);
            } else if (const auto* image = dynamic_cast<const SpriteImage*>(c); Live(image)) {
                OverlayQuad q = base;
                q.colour = image->color;
                // No picture (or one that would not load): nothing shows; Panel draws plain rectangles.
                q.texture = rs.TextureOf(image->sprite);
                if (!q.texture) continue;
                // Two mirrorings cancel out: a flipped image in a mirrored frame shows the right
                // way round.
                q.flipX = q.flipX != image->flipX;
                if (image->fillAmount < 1.0f) {
                    q.fill = FillMethod::Horizontal;
                    q.fillAmount = image->fillAmount;
                    q.fillFromEnd = image->flipX; // the fill follows the mirrored picture
                }
                r.DrawOverlay(q);
            } else if (const auto* slider = dynamic_cast<const Slider*>(c); Live(slider)) {
                OverlayQuad q = base;
                q.colour = slider->backgroundColor;
                r.DrawOverlay(q);
                // The same quad again over the background, cut to the value.
                q.colour = slider->fillColor;
                q.fill = FillMethod::Horizontal;
                q.fillAmount = slider->value;
                r.DrawOverlay(q);
            } else if (const auto* tex = dynamic_cast<const TextureWidget*>(c); Live(tex)) {
                OverlayQuad q = base;
                // A camera's picture first; a texture without pixels yet (a device camera before its
                // first frame) shows the placeholder.
                const Camera* camera = tex->camera.Get();
                q.texture = camera && camera->IsActiveAndEnabled() ? rs.TargetOf(*camera) : TextureHandle{};
                if (!q.texture) q.texture = rs.TextureOf(tex->GetTexture());
                // flipX applies to the camera picture or texture only; the placeholder keeps its
                // own direction.
                if (q.texture) q.flipX = q.flipX != tex->flipX;
                else q.texture = rs.TextureOf(tex->placeholder);
                if (q.texture) r.DrawOverlay(q);
            } else if (const auto* label = dynamic_cast<const TextLabel*>(c); Live(label) && !label->text.empty()) {
                TextStyle style;
                // Font sizes are in canvas units: 28 at a scale of 1.5 becomes 42 pixels.
                style.size = static_cast<float>(std::clamp(label->fontSize, 1, 1000)) * scale;
                style.colour = label->color;
                style.colour.w *= std::clamp(label->opacity, 0.0f, 1.0f);
                if (style.colour.w <= 0.0f) continue;
                const glm::vec2 box = r.MeasureText(label->text, style.size);
                // Text is not turned; it sits in the rectangle's screen bounds, centred vertically.
                glm::vec2 tl = base.position, br = base.position + base.size;
                float x = tl.x;
                if (label->alignment == TextAlign::Center) {
                    style.align = TextJustify::Center;
                    x = (tl.x + br.x) * 0.5f;
                } else if (label->alignment == TextAlign::Right) {
                    style.align = TextJustify::Right;
                    x = br.x;
                }
                // Raised by half the text height: between y 300 and 360, text 28 high starts at
                // 316.
                r.DrawText(label->text, {x, (tl.y + br.y) * 0.5f - box.y * 0.5f}, style);
            }
        }
    }
}

} // namespace dt

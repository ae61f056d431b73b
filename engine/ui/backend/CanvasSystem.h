#pragma once
// Lays out, draws and hit-tests the UI canvases.
//
// Layout: a Canvas covers the screen and is scaled so that its reference resolution fits inside
// the window (scale = min(width / refWidth, height / refHeight)); the other dimension grows, so
// anchors spread the HUD over any window shape. Canvas units have the origin at the bottom left
// and y up. A UIRect places its object inside the parent's rectangle: anchors (0..1 of the
// parent), pivot (0..1 of itself), position (from the anchor point to the pivot) and size; where
// anchorMin and anchorMax differ on an axis, size is added to the anchored span (0 fills it).
// The object's local scale and rotation about Z apply around the pivot, also to its children.
// An object without a UIRect takes its parent's rectangle. A canvas's `bannerSpace` keeps a
// strip of that height free along the bottom (the advert banner's), so no widget lies under it.
//
// Drawing goes depth first in child order, canvases by sortingOrder (a SpriteImage without a
// picture draws nothing: Panel is the plain rectangle); pointers hit the topmost
// live, interactable Button or PointerBlocker whose rectangle holds them.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <vector>

namespace dt {

class Button;
class Canvas;
class Slider;

class CanvasSystem : public EngineService {
public:
    // A laid-out object: its frame maps its own units (pivot at the origin, y up) to screen
    // pixels with y up; rect is its rectangle in those units.
    struct Placed {
        SceneObject* object;
        glm::mat3 toScreen;
        glm::vec2 rectMin, rectMax;
    };

    explicit CanvasSystem(Engine& engine);
    ~CanvasSystem() override;
    static CanvasSystem& Of(Engine& engine) { return engine.Service<CanvasSystem>(); }

    // Every live object under the canvases, in drawing order, for a screen of that size.
    std::vector<Placed> Layout(glm::vec2 screen) const;
    // Screen pixels (top left, y down) of an object's rectangle corners, or false when the
    // object is not on a live canvas.
    bool ScreenRect(const SceneObject& object, glm::vec2 screen, glm::vec2& topLeft, glm::vec2& bottomRight) const;

    // The topmost object under a pixel (top left, y down) that takes the pointer: one with a
    // live, interactable Button or a live PointerBlocker; null when none.
    SceneObject* HitObject(glm::vec2 pixel, glm::vec2 screen) const;
    // The button of HitObject, or null (nothing there, or a blocker on top).
    Button* HitButton(glm::vec2 pixel, glm::vec2 screen) const;
    // Pointers (mouse = id 0, touches by finger): down presses the button under it; up
    // releases it and clicks it when the pointer is still over it.
    void PointerDown(long long id, glm::vec2 pixel);
    void PointerUp(long long id, glm::vec2 pixel);
    // A pointer that went down on an interactable slider drags it until it comes up.
    void PointerMove(long long id, glm::vec2 pixel);
    // Releases every held button (focus lost).
    void ReleaseAll();
    bool IsPointerOverButton(glm::vec2 pixel) const;

    void Draw(Renderer& renderer);

private:
    Slider* HitSlider(glm::vec2 pixel, glm::vec2 screen, float& fraction) const;
    bool SliderFraction(const Slider& slider, glm::vec2 pixel, glm::vec2 screen, float& fraction) const;
    void Place(SceneObject& obj, const glm::mat3& parentFrame, glm::vec2 parentMin, glm::vec2 parentMax,
               std::vector<Placed>& out) const;
    glm::vec2 ScreenSize() const;

    Engine& engine_;
    int drawer_ = 0;
    struct Held {
        long long pointer;
        Handle button;
    };
    std::vector<Held> held_;
    std::vector<Held> dragged_;   // sliders, by pointer
};

} // namespace dt

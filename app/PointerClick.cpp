/*
 * Clicks a button the way a pointer would, by a press and release at its centre, but only if the
 * pointer would reach it. Success returns nullopt; a blocked button returns the reason as text and
 * gets no events. An object without a Button is a script error and throws.
 */
#include "app/PointerClick.h"

#include "app/Targets.h"
#include "engine/adsdk/AdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/scene/RunnerExtensions.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/CanvasSystem.h"

namespace dt {

std::optional<std::string> ClickLikePointer(Engine& engine, const std::string& path) {
    SceneObject& obj = RequireObject(engine, path);
    if (!obj.GetComponent<Button>()) throw ScriptError("object '" + path + "' has no Button");
    const std::string what = "the button on '" + path + "'";
    // A full-screen advert takes every pointer until it closes.
    if (AdOverlay::State().fullScreen != AdFormat::None) return what + " is covered by the full-screen advert";
    const glm::vec2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    CanvasSystem& canvases = CanvasSystem::Of(engine);
    glm::vec2 topLeft, bottomRight;
    if (!canvases.ScreenRect(obj, screen, topLeft, bottomRight))
        return what + " is not on screen (it or an object above it is inactive, or no live canvas holds it)";
    // Corners (100, 40) and (300, 80) give (200, 60). Only this point is tested, so a button
    // covered elsewhere still counts as reachable.
    const glm::vec2 centre = (topLeft + bottomRight) * 0.5f;
    SceneObject* hit = canvases.HitObject(centre, screen);
    if (!hit) return what + " does not take the pointer (disabled or not interactable)";
    if (hit != &obj) return what + " is covered by '" + hit->Path() + "'";
    // Down and up must share one id to form a single click.
    constexpr long long kPointer = 9000;   // apart from the mouse (0) and real fingers
    canvases.PointerDown(kPointer, centre);
    canvases.PointerUp(kPointer, centre);
    return std::nullopt;
}

} // namespace dt

#pragma once
// A camera: its object's position and rotation (looking along +Z) with a vertical field of view,
// clip planes and the background colour shown where nothing is drawn. The main camera is the
// first live camera on an object tagged "MainCamera"; it is the one drawn.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/CameraMath.h"

#include <optional>

namespace dt {

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;    // vertical, degrees
    float nearClipPlane = 0.3f;   // metres
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Pixels of a picture of its own (shown by a TextureWidget, a vehicle card's turning car);
    // [0, 0]: it draws the screen. Such a camera is drawn only while a widget shows it.
    Vector2 targetSize{0, 0};

    static void Describe(TypeBuilder<Camera>& type);

    // Empty when no live camera is tagged "MainCamera" (using it then is a reference fault).
    static Ref<Camera> Main();

    Color BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(const Color& c) { backgroundColor = c; }

    CameraView View() const;
    bool DrawsToTexture() const { return targetSize.x >= 1.0f && targetSize.y >= 1.0f; }
    // Pixels are screen pixels (Screen::Width x Screen::Height), origin top left, y down.
    Ray ScreenPointToRay(const Vector2& pixel) const;
    std::optional<Vector3> WorldToScreenPoint(const Vector3& world) const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace dt

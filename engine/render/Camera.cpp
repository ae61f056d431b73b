/*
 * Ties the camera component to the render system and to the free view functions. Enabling
 * registers it and disabling removes it, and the main camera is searched for among those
 * registered. Picking and projecting take a fresh snapshot of the transform and the current screen
 * size on each call.
 */
#include "engine/render/Camera.h"

#include "engine/render/Screen.h"
#include "engine/render/RenderSystem.h"

namespace dt {

void Camera::Describe(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("nearClipPlane", &Camera::nearClipPlane);
    type.Field("farClipPlane", &Camera::farClipPlane);
    type.Field("backgroundColor", &Camera::backgroundColor);
    type.Field("targetSize", &Camera::targetSize);
}

// Also empty when no engine is current or the engine has no render system.
Ref<Camera> Camera::Main() {
    if (!Engine::HasCurrent()) return {};
    const auto* system = Engine::Current().FindService<RenderSystem>();
    if (!system) return {};
    for (Camera* c : system->Cameras())
        if (c->Object().CompareTag("MainCamera")) return Ref<Camera>(c);
    return {};
}

CameraView Camera::View() const {
    CameraView v;
    const Transform& t = GetTransform();
    v.position = t.Position();
    v.rotation = t.Rotation();
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.background = backgroundColor;
    return v;
}

Ray Camera::ScreenPointToRay(const Vector2& pixel) const {
    // The `dt::` is needed: inside the class the bare name finds this member, not the free
    // function.
    return dt::ScreenPointToRay(View(), {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}, pixel);
}

std::optional<Vector3> Camera::WorldToScreenPoint(const Vector3& world) const {
    return dt::WorldToScreenPoint(View(), {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}, world);
}

void Camera::OnEnable() { RenderSystem::Of(Object().GetEngine()).Register(this); }
void Camera::OnDisable() { RenderSystem::Of(Object().GetEngine()).Unregister(this); }

DT_REGISTER_COMPONENT(Camera)

} // namespace dt

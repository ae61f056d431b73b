/*
 * Builds the view and projection matrices and converts between world points and pixels. The ray is
 * worked out straight from the field of view while a point goes through both matrices, so the two
 * paths must clamp the angle alike to stay inverse to each other.
 */
#include "engine/render/CameraMath.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace dt {
namespace {
// NaN fails both comparisons and so also becomes 1.
float SafeAspect(float aspect) { return (aspect > 1e-6f && aspect < 1e6f) ? aspect : 1.0f; }
}

glm::mat4 ViewMatrix(const CameraView& camera) {
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(glm::normalize(camera.rotation));
    return glm::inverse(world);
}

glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1e-3f, 179.0f));
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    // Keeps the far plane beyond the near one, as equal planes would divide by zero: near 0.3 with
    // far 0.1 gives 0.3003.
    const float farClip = std::max(camera.farClip, nearClip * 1.001f);
    // Left-handed projection: camera-space +Z (ahead) becomes depth into the screen.
    return glm::perspectiveLH_NO(fov, SafeAspect(aspect), nearClip, farClip);
}

Ray ScreenPointToRay(const CameraView& camera, glm::vec2 viewport, glm::vec2 pixel) {
    const float w = std::max(viewport.x, 1.0f), h = std::max(viewport.y, 1.0f);
    // Pixel (0, 0) maps to (-1, 1) and the viewport's centre to (0, 0); y flips because pixels
    // count downwards.
    const glm::vec2 ndc{pixel.x / w * 2.0f - 1.0f, 1.0f - pixel.y / h * 2.0f};
    const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1e-3f, 179.0f)) * 0.5f);
    const glm::vec3 local{ndc.x * tanHalf * (w / h), ndc.y * tanHalf, 1.0f};
    return {camera.position, glm::normalize(glm::normalize(camera.rotation) * local)};
}

std::optional<glm::vec3> WorldToScreenPoint(const CameraView& camera, glm::vec2 viewport, glm::vec3 world) {
    const glm::vec4 view = ViewMatrix(camera) * glm::vec4(world, 1.0f);
    // Has to come before the division: clip.w equals view.z in this projection.
    if (view.z <= 1e-6f) return std::nullopt;
    const glm::vec4 clip = ProjectionMatrix(camera, viewport.x / std::max(viewport.y, 1.0f)) * view;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec3{(ndc.x + 1.0f) * 0.5f * viewport.x, (1.0f - ndc.y) * 0.5f * viewport.y, view.z};
}

} // namespace dt

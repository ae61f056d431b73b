#pragma once
// Camera matrices. The world is Y up, +Z forward, +X right and a camera looks along its own +Z;
// the graphics API wants a right-handed eye space looking along -Z with depth in [-1, 1]. The
// projection below is the one place where that change of convention happens.
#include "engine/render/RenderTypes.h"

#include <optional>

namespace dt {

// World to camera space (camera space keeps the world's conventions: +Z is ahead).
glm::mat4 ViewMatrix(const CameraView& camera);
// Camera space to clip space; aspect = width / height.
glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect);

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0, 0, 1}; // unit length
};

// The ray from the camera through a pixel (origin top left, y down) of a viewport of that size.
Ray ScreenPointToRay(const CameraView& camera, glm::vec2 viewport, glm::vec2 pixel);
// Where a world point lands on the viewport in pixels (top left, y down), with its distance
// ahead of the camera; nothing when it is behind the camera.
std::optional<glm::vec3> WorldToScreenPoint(const CameraView& camera, glm::vec2 viewport, glm::vec3 world);

} // namespace dt

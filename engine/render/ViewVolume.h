#pragma once
// What a camera or the sun's shadow map can see, for culling: the view frustum as six planes,
// bounding spheres of meshes and instances, and the box the sun's shadow map covers.
#include "engine/render/MeshData.h"
#include "engine/render/RenderTypes.h"

#include <array>

namespace dt {

// Planes (normal xyz, offset w) of a clip matrix (projection * view); a point p is inside
// when dot(plane.xyz, p) + plane.w >= 0 for all six.
struct Frustum {
    std::array<glm::vec4, 6> planes;
};
Frustum FrustumOf(const glm::mat4& clip);
// Whether a sphere (centre xyz, radius w) touches the frustum; a NaN sphere counts as visible.
bool Touches(const Frustum& frustum, const glm::vec4& sphere);

// A sphere around the mesh's vertices (centre, radius) in the mesh's own space.
glm::vec4 BoundOf(const MeshData& mesh);
// That sphere carried by a model matrix (the radius grows with the largest axis scale).
glm::vec4 WorldBound(const glm::mat4& model, const glm::vec4& local);

// The sun's view of the ground around a camera: an orthographic box `distance` across, centred
// half that far ahead of the camera, looking along `lightDirection`, with its centre snapped to
// whole texels of a `mapSize` map so that shadow edges do not crawl as the camera moves.
// Maps world to clip space ([-1, 1] on all axes).
glm::mat4 ShadowClip(const CameraView& camera, glm::vec3 lightDirection, float distance, int mapSize);

} // namespace dt

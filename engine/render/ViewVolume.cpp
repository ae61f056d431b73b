/*
 * Builds and tests the volumes used for culling. A mesh gets one local sphere, WorldBound moves it
 * with each instance, and Touches compares it with the planes that FrustumOf takes from a clip
 * matrix. ShadowClip makes such a matrix for the sun, so the same test serves cameras and shadows.
 */
#include "engine/render/ViewVolume.h"

#include <algorithm>
#include <cmath>

namespace dt {

Frustum FrustumOf(const glm::mat4& clip) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return glm::vec4(clip[0][r], clip[1][r], clip[2][r], clip[3][r]); };
    const glm::vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    // A point is inside when -w <= x <= w in clip space, which gives w + x >= 0 and w - x >= 0; y
    // and z work alike.
    Frustum f{{w + x, w - x, w + y, w - y, w + z, w - z}};
    for (glm::vec4& p : f.planes) {
        // With unit normals the plane value is a distance in world units, which Touches can
        // compare with a radius.
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool Touches(const Frustum& frustum, const glm::vec4& sphere) {
    for (const glm::vec4& p : frustum.planes)
        if (glm::dot(glm::vec3(p), glm::vec3(sphere)) + p.w < -sphere.w) return false;
    return true;
}

glm::vec4 BoundOf(const MeshData& mesh) {
    if (mesh.vertices.empty()) return {0, 0, 0, 0};
    glm::vec3 lo = mesh.vertices[0].position, hi = lo;
    for (const MeshVertex& v : mesh.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    // The box gives the centre, but the radius is measured to the farthest vertex, which can be
    // nearer than the box's corner.
    const glm::vec3 centre = (lo + hi) * 0.5f;
    float radius = 0.0f;
    for (const MeshVertex& v : mesh.vertices) radius = std::max(radius, glm::length(v.position - centre));
    return {centre, radius};
}

glm::vec4 WorldBound(const glm::mat4& model, const glm::vec4& local) {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(glm::vec3(local), 1.0f));
    // The first three columns are the scaled axes: scales 1, 3 and 2 turn a radius of 2 into 6.
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
    return {centre, local.w * scale};
}

glm::mat4 ShadowClip(const CameraView& camera, glm::vec3 lightDirection, float distance, int mapSize) {
    const float len = glm::length(lightDirection);
    const glm::vec3 forward = len > 1e-6f ? lightDirection / len : glm::vec3(0, -1, 0);
    // Any axis not along the light makes the box's sides.
    const glm::vec3 helper = std::abs(forward.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 right = glm::normalize(glm::cross(helper, forward));
    const glm::vec3 up = glm::cross(forward, right);
    const glm::vec3 ahead = glm::normalize(camera.rotation) * glm::vec3(0, 0, 1);
    // For a distance of 100 the centre lies 40 ahead and the box reaches 50 each way, leaving 10
    // behind the camera. The tiny x offset keeps normalize from dividing by zero when the camera
    // looks straight down.
    glm::vec3 centre = camera.position + glm::normalize(glm::vec3(ahead.x, 0.0f, ahead.z) + glm::vec3(1e-6f, 0, 0)) * (distance * 0.4f);
    const float half = distance * 0.5f;
    // Snap across the light to whole texels.
    const float texel = distance / static_cast<float>(std::max(mapSize, 1));
    const float u = std::floor(glm::dot(centre, right) / texel) * texel, v = std::floor(glm::dot(centre, up) / texel) * texel;
    centre = right * u + up * v + forward * glm::dot(centre, forward);
    // Deep along the light, so that tall buildings outside the box still cast into it.
    const float depth = std::max(distance, 300.0f);
    glm::mat4 m(1.0f);
    for (int c = 0; c < 3; ++c) {
        m[c][0] = right[c] / half;
        m[c][1] = up[c] / half;
        m[c][2] = forward[c] / depth;
    }
    m[3][0] = -glm::dot(right, centre) / half;
    m[3][1] = -glm::dot(up, centre) / half;
    m[3][2] = -glm::dot(forward, centre) / depth;
    return m;
}

} // namespace dt

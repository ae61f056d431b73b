/*
 * Converts between Euler angles in degrees and unit quaternions, builds look rotations, and blends
 * or steps scalars, keeping no state between calls. Euler and ToEuler depend on one composition
 * order, Y * X * Z, so a change to either must be matched in the other.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace dt::math {

Quaternion Euler(const Vector3& d) {
    const Quaternion qx = glm::angleAxis(d.x * Deg2Rad, Vector3{1, 0, 0});
    const Quaternion qy = glm::angleAxis(d.y * Deg2Rad, Vector3{0, 1, 0});
    const Quaternion qz = glm::angleAxis(d.z * Deg2Rad, Vector3{0, 0, 1});
    return glm::normalize(qy * qx * qz);
}

float Repeat360(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360 in float, which would break the
    // half-open range.
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair below 360 read back as 0 so that a full turn shows as no turn.
    if (r > 359.9995f) r = 0.0f;
    return r;
}

Vector3 ToEuler(const Quaternion& q) {
    // R = Ry * Rx * Rz; m[col][row] in glm.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // With this order, element (1, 2) is -sin x; the other entries read below carry a common
    // factor cos x, which atan2 cancels.
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near ±90 degrees of pitch cos x approaches zero, leaving atan2 only noise.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: fold the roll into the heading.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.0f;
    }
    // asin yields -90 to 90, so a pitch of -30 reads back as 330.
    return {Repeat360(x * Rad2Deg), Repeat360(y * Rad2Deg), Repeat360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& direction, const Vector3& up) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
    const Vector3 f = direction / len;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Direction parallel to up: pick any right vector.
        r = glm::cross(Vector3{0, 0, 1}, f);
        if (glm::length(r) < 1e-6f) r = Vector3{1, 0, 0};
    }
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) {
    // An empty range would divide by zero; a reversed one works: from 10 to 0, 2.5 gives 0.75.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}
float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot and lets callers reach it exactly.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

} // namespace dt::math

#pragma once
// Vector types and the engine's angle conventions: Y up, +Z forward, +X right, degrees.
// Euler angles apply Z, then X, then Y; a positive turn about Y swings +Z toward +X.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dt {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Color = glm::vec4;   // r, g, b, a in 0..1

namespace math {
inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;

inline Vector3 Up() { return {0, 1, 0}; }
inline Vector3 Forward() { return {0, 0, 1}; }
inline Vector3 Right() { return {1, 0, 0}; }

// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
// Euler angles in degrees, each in [0, 360), of a rotation (inverse of Euler).
Vector3 ToEuler(const Quaternion& rotation);
// Rotation whose +Z looks along `direction` with +Y as close to `up` as possible.
Quaternion LookRotation(const Vector3& direction, const Vector3& up = Up());
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
// Wraps an angle in degrees into [0, 360).
float Repeat360(float degrees);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Distance(const Vector3& a, const Vector3& b);
} // namespace math

} // namespace dt

#pragma once
// Queries of the current engine's physics world.
#include <limits>
#include <optional>

#include "engine/core/Math.h"

namespace dt {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0.0f;            // m from the origin
    Collider* collider = nullptr;     // valid until objects are next destroyed
    Rigidbody* rigidbody = nullptr;   // the hit collider's body, or nullptr when static
    Transform* GetTransform() const;
};

class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Nearest collider along the ray within maxDistance (triggers are not hit).
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity);
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = Infinity, const Rigidbody* ignore = nullptr,
                                             bool hitTriggers = false);
    static void SetGravity(const Vector3& gravity);
};

} // namespace dt

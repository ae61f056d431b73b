#pragma once
// What a behaviour learns of a collision: the other collider (and so its object and tag), the
// other's body if it has one, and where and how hard they met.
#include "engine/core/Math.h"

namespace dt {

class Collider;
class Rigidbody;
class SceneObject;

class Collision {
public:
    Collider* collider = nullptr;     // the other collider; set for the whole callback
    Rigidbody* rigidbody = nullptr;   // the other's body, or nullptr when it is static
    Vector3 point{0, 0, 0};           // a contact point, world space
    Vector3 normal{0, 0, 0};          // contact normal pointing toward the receiver
    Vector3 relativeVelocity{0, 0, 0};  // the other's velocity minus the receiver's, m/s
    float impulse = 0.0f;             // how hard they met: N s of the contact in its first step

    SceneObject& Object() const;
};

} // namespace dt

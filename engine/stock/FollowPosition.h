#pragma once
// Keeps this object at a fixed offset (world axes) from its target's position, after every
// Update. It never turns the object, so another behaviour may own its rotation: a marker that
// floats above a car and points somewhere by itself.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class FollowPosition : public Behaviour {
public:
    Ref<Transform> target;        // optional: with none the object stays where it is
    Vector3 offset{0, 2.5f, 0};   // metres from the target, in world axes

    static void Describe(TypeBuilder<FollowPosition>& type);
    void LateUpdate() override;
};

} // namespace dt

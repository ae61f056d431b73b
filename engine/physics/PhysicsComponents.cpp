#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace dt {

// A table with external linkage stays in this object file, and its entries make the linker
// keep each class's object file (and so its registration).
extern const void* const kPhysicsComponentAnchors[];
const void* const kPhysicsComponentAnchors[] = {
        reinterpret_cast<const void*>(&Collider::Describe),
        reinterpret_cast<const void*>(&BoxCollider::Describe),
        reinterpret_cast<const void*>(&SphereCollider::Describe),
        reinterpret_cast<const void*>(&PlaneCollider::Describe),
        reinterpret_cast<const void*>(&Rigidbody::Describe),
};

void LinkPhysicsComponents() {}

} // namespace dt

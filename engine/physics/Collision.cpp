/*
 * Reaches the other object through its collider, which must be set.
 */
#include "engine/physics/Collision.h"

#include "engine/physics/Collider.h"

namespace dt {

SceneObject& Collision::Object() const { return collider->Object(); }

} // namespace dt

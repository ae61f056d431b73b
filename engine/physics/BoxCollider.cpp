/*
 * Describes a box to the physics from its edge lengths, offset and the object's scale.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace dt {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
    type.Base<Collider>();
    type.Field("size", &BoxCollider::size);
}

ShapeDesc BoxCollider::LocalShape(const Vector3& scale) const {
    ShapeDesc s;
    s.kind = ShapeKind::Box;
    // A mirrored scale must not give negative extents: size 2 at scale -3 gives 3.
    s.halfExtents = glm::abs(size * scale) * 0.5f;
    s.centre = center * scale;
    return s;
}

DT_REGISTER_COMPONENT(BoxCollider)

} // namespace dt

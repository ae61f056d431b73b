/*
 * Gives Collider an endless plane shape, for which only the scaled centre is filled in, with no
 * size.
 */
#include "engine/physics/PlaneCollider.h"

namespace dt {

void PlaneCollider::Describe(TypeBuilder<PlaneCollider>& type) { type.Base<Collider>(); }

ShapeDesc PlaneCollider::LocalShape(const Vector3& scale) const {
    ShapeDesc s;
    s.kind = ShapeKind::Plane;
    s.centre = center * scale;
    return s;
}

DT_REGISTER_COMPONENT(PlaneCollider)

} // namespace dt

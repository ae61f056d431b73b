/*
 * Turns a sphere collider's radius and centre into a shape description for a given scale.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace dt {

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
    type.Base<Collider>();
    type.Field("radius", &SphereCollider::radius);
}

ShapeDesc SphereCollider::LocalShape(const Vector3& scale) const {
    ShapeDesc s;
    s.kind = ShapeKind::Sphere;
    const Vector3 a = glm::abs(scale);
    // Radius 0.5 under scale (1, -3, 2) gives 0.5 * 3 = 1.5.
    s.radius = std::abs(radius) * std::max({a.x, a.y, a.z});
    s.centre = center * scale;
    return s;
}

DT_REGISTER_COMPONENT(SphereCollider)

} // namespace dt

#pragma once
// A sphere collider: `radius` in the object's units, scaled by the largest axis of its scale.
#include "engine/physics/Collider.h"

namespace dt {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void Describe(TypeBuilder<SphereCollider>& type);

protected:
    ShapeDesc LocalShape(const Vector3& scale) const override;
    Vector4 SizeKey() const override { return {radius, 0.0f, 0.0f, 0.0f}; }
};

} // namespace dt

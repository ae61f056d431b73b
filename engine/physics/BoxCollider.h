#pragma once
// A box collider: `size` is the full edge length on each local axis (m, before scaling).
#include "engine/physics/Collider.h"

namespace dt {

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};

    static void Describe(TypeBuilder<BoxCollider>& type);

protected:
    ShapeDesc LocalShape(const Vector3& scale) const override;
    Vector4 SizeKey() const override { return {size, 0.0f}; }
};

} // namespace dt

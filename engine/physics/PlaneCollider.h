#pragma once
// An endless flat ground through the object's position (plus centre), facing the object's up.
// Cheaper than a huge box; it is always static and never a trigger.
#include "engine/physics/Collider.h"

namespace dt {

class PlaneCollider : public Collider {
public:
    static void Describe(TypeBuilder<PlaneCollider>& type);

protected:
    ShapeDesc LocalShape(const Vector3& scale) const override;
    Vector4 SizeKey() const override { return {0, 0, 0, 0}; }
};

} // namespace dt

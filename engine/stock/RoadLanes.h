#pragma once
// The driving lanes of a road network, for putting a car back on the road: each lane is a
// straight stretch driven from one point to the next, listed as consecutive pairs in `lanes`
// ([from0, to0, from1, to1, ...]; an odd last point is ignored).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class RoadLanes : public Behaviour {
public:
    std::vector<Vector3> lanes;

    static void Describe(TypeBuilder<RoadLanes>& type);

    struct Spot {
        Vector3 position{0, 0, 0};   // on the lane, nearest to the asked point
        float yaw = 0.0f;            // degrees, the lane's driving direction (0 is +Z)
    };
    // The nearest point on any lane (distance measured on the ground plane); false when there
    // is no lane.
    bool Nearest(const Vector3& from, Spot& out) const;
};

} // namespace dt

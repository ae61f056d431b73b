/*
 * Finds the closest point on a set of straight lanes by projecting the query onto each in turn and
 * keeping the best. `out` is written only when a lane qualifies.
 */
#include "engine/stock/RoadLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dt {

void RoadLanes::Describe(TypeBuilder<RoadLanes>& type) { type.Field("lanes", &RoadLanes::lanes); }
DT_REGISTER_COMPONENT(RoadLanes)

bool RoadLanes::Nearest(const Vector3& from, Spot& out) const {
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    const Vector2 p(from.x, from.z);
    for (std::size_t i = 0; i + 1 < lanes.size(); i += 2) {
        const Vector3& a3 = lanes[i];
        const Vector3& b3 = lanes[i + 1];
        const Vector2 a(a3.x, a3.z), ab = Vector2(b3.x, b3.z) - a;
        const float len2 = glm::dot(ab, ab);
        // Written as a negation so that a NaN length is rejected too.
        if (!(len2 > 1e-6f) || !std::isfinite(len2)) continue;   // a lane needs a length and a direction
        // The clamp keeps the spot between the lane's two ends.
        const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
        const float d = glm::length(a + ab * t - p);
        if (!(d < best)) continue;
        best = d;
        found = true;
        out.position = a3 + (b3 - a3) * t;
        // ab.y holds the world Z difference, so a lane along +Z gives 0 and one along +X gives 90.
        out.yaw = std::atan2(ab.x, ab.y) * math::Rad2Deg;
    }
    return found;
}

} // namespace dt

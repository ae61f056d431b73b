#include "engine/stock/RouteProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SafeMath.h"

namespace dt {

void RouteProgress::Advance(const RouteCurve& route, bool smooth, const Vector3& at, float speed, const RouteLookAhead& ahead) {
    for (int i = 0; i < 32; ++i) {
        const RouteCurve::Point p = route.PointAt(distance, smooth);
        const Vector3 delta = p.position - at;
        if (glm::dot(delta, p.direction) >= 0.0f) break;
        distance += std::max(glm::length(delta) * 0.5f, 0.1f);
    }
    const float length = route.Length();
    // One lap at a time as a car goes round; a distance set laps away is wrapped in one go,
    // since subtracting a short lap from a huge distance could leave it unchanged for ever.
    for (int i = 0; i < 64 && distance >= length; ++i) {
        distance -= length;
        laps = SaturatingAdd(laps, 1);
    }
    if (distance >= length) distance = std::isfinite(distance) ? std::fmod(distance, length) : 0.0f;
    targetPoint = route.Position(distance + ahead.targetOffset + ahead.targetFactor * speed, smooth);
    const RouteCurve::Point sp = route.PointAt(distance + ahead.speedOffset + ahead.speedFactor * speed, smooth);
    speedPoint = sp.position;
    speedDirection = sp.direction;
}

} // namespace dt

#pragma once
// The geometry of a closed route through ordered points, with no scene behind it: measured in
// metres from the first point, positions at any distance on a Catmull-Rom curve through the
// points (or on straight legs), distances wrapping round the loop. WaypointCircuit keeps one for
// its points; code that drives without a scene (benchmarks, tools) can use it directly.
#include <vector>

#include "engine/core/Math.h"

namespace dt {

class RouteCurve {
public:
    struct Point {
        Vector3 position{0, 0, 0};
        Vector3 direction{0, 0, 1};   // unit, along the route
    };

    RouteCurve() = default;
    explicit RouteCurve(std::vector<Vector3> points);

    std::size_t PointCount() const { return points_.size(); }
    float Length() const { return length_; }
    // The point at `distance` (and, from PointAt, the route's direction there); both need at
    // least one point.
    Vector3 Position(float distance, bool smooth) const;
    Point PointAt(float distance, bool smooth) const;
    // Distance of the curve's point nearest to `position`, sampled about every metre.
    float NearestDistance(const Vector3& position, bool smooth) const;

private:
    std::vector<Vector3> points_;
    std::vector<float> distances_;   // distance of each point from the first; back to it last
    // Each leg's curve as a cubic in t: 0.5 * (c0 + c1 t + c2 t^2 + c3 t^3).
    struct Leg {
        Vector3 c0, c1, c2, c3;
    };
    std::vector<Leg> legs_;
    float length_ = 0.0f;
};

} // namespace dt

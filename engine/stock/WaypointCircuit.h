#pragma once
// A closed route through ordered points (its `waypoints`, or else its children in order). The
// route is measured in metres from the first point; positions and directions at any distance
// come from a smooth curve through the points (or straight legs with smoothRoute off). Distances
// wrap around the loop.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/stock/RouteCurve.h"

namespace dt {

class WaypointCircuit : public Behaviour {
public:
    std::vector<Ref<Transform>> waypoints;
    bool smoothRoute = true;
    float length = 0.0f;   // metres round the loop (read-only)

    using RoutePoint = RouteCurve::Point;

    static void Describe(TypeBuilder<WaypointCircuit>& type);
    void OnCreate() override;
    // Reads the point positions again (after points were moved).
    void CachePositions();

    int PointCount() const { return static_cast<int>(curve_.PointCount()); }
    float Length() const { return length; }
    RoutePoint GetRoutePoint(float distance) const;
    Vector3 GetRoutePosition(float distance) const;
    // Distance along the route of the point nearest to `position` (sampled every metre or so).
    float NearestDistance(const Vector3& position) const;
    // The route's geometry as last read.
    const RouteCurve& Curve() const { return curve_; }

private:
    RouteCurve curve_;
};

} // namespace dt

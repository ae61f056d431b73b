/*
 * Builds a curve from the listed transforms, or from the children when the list is empty, and
 * answers route queries by distance from that snapshot, so moved points count only after
 * CachePositions runs again.
 */
#include "engine/stock/WaypointCircuit.h"

#include "engine/core/SceneObject.h"

namespace dt {

void WaypointCircuit::Describe(TypeBuilder<WaypointCircuit>& type) {
    type.Field("waypoints", &WaypointCircuit::waypoints);
    type.Field("smoothRoute", &WaypointCircuit::smoothRoute);
    type.Field("length", &WaypointCircuit::length);
    type.Operation("CachePositions", &WaypointCircuit::CachePositions);
}

void WaypointCircuit::OnCreate() { CachePositions(); }

void WaypointCircuit::CachePositions() {
    std::vector<Vector3> points;
    if (waypoints.empty()) {
        for (Transform* child : GetTransform().Children()) points.push_back(child->Position());
    } else {
        for (std::size_t i = 0; i < waypoints.size(); ++i) points.push_back(At(waypoints, static_cast<long long>(i))->Position());
    }
    curve_ = RouteCurve(std::move(points));
    // Copied out of the curve so that the registered field and Length() match the points just
    // read.
    length = curve_.Length();
}

Vector3 WaypointCircuit::GetRoutePosition(float distance) const {
    // Without points there is no curve to sample, so the route shrinks to this object's own
    // position.
    if (curve_.PointCount() == 0) return GetTransform().Position();
    return curve_.Position(distance, smoothRoute);
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float distance) const {
    if (curve_.PointCount() == 0) return {GetTransform().Position(), {0, 0, 1}};
    return curve_.PointAt(distance, smoothRoute);
}

float WaypointCircuit::NearestDistance(const Vector3& position) const { return curve_.NearestDistance(position, smoothRoute); }

DT_REGISTER_COMPONENT(WaypointCircuit)

} // namespace dt

#include "engine/stock/WaypointCircuit.h"

#include <algorithm>
#include <cmath>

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
    points_.clear();
    distances_.clear();
    if (waypoints.empty()) {
        for (Transform* child : GetTransform().Children()) points_.push_back(child->Position());
    } else {
        for (std::size_t i = 0; i < waypoints.size(); ++i) points_.push_back(At(waypoints, static_cast<long long>(i))->Position());
    }
    float total = 0.0f;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        distances_.push_back(total);
        total += glm::length(points_[(i + 1) % points_.size()] - points_[i]);
    }
    distances_.push_back(total);
    length = total;
}

namespace {
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
} // namespace

Vector3 WaypointCircuit::GetRoutePosition(float distance) const {
    const std::size_t n = points_.size();
    if (n == 0) return GetTransform().Position();
    if (n == 1 || !(length > 0.0f)) return points_[0];
    if (!std::isfinite(distance)) distance = 0.0f;
    // Most look-ups fall on the first lap already, where the wrap would change nothing.
    if (!(distance >= 0.0f && distance < length)) {
        distance = std::fmod(distance, length);
        if (distance < 0.0f) distance += length;
    }
    // The leg that holds this distance.
    auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - distances_.begin() - 1, 0));
    i = std::min(i, n - 1);
    const float legLength = distances_[i + 1] - distances_[i];
    const float t = legLength > 0.0f ? (distance - distances_[i]) / legLength : 0.0f;
    const Vector3& a = points_[i];
    const Vector3& b = points_[(i + 1) % n];
    if (!smoothRoute || n < 3) return a + (b - a) * t;
    return CatmullRom(points_[(i + n - 1) % n], a, b, points_[(i + 2) % n], t);
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float distance) const {
    RoutePoint p;
    p.position = GetRoutePosition(distance);
    Vector3 ahead = GetRoutePosition(distance + 0.5f) - p.position;
    if (glm::length(ahead) > 1e-5f) p.direction = glm::normalize(ahead);
    return p;
}

float WaypointCircuit::NearestDistance(const Vector3& position) const {
    if (!(length > 0.0f)) return 0.0f;
    const int samples = std::clamp(static_cast<int>(length), 16, 20000);
    float best = 0.0f, bestD2 = std::numeric_limits<float>::max();
    for (int s = 0; s < samples; ++s) {
        const float d = length * static_cast<float>(s) / static_cast<float>(samples);
        const Vector3 diff = GetRoutePosition(d) - position;
        const float d2 = glm::dot(diff, diff);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = d;
        }
    }
    return best;
}

DT_REGISTER_COMPONENT(WaypointCircuit)

} // namespace dt

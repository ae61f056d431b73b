/*
 * Turns an ordered list of points into a closed route that can be looked up by distance. The
 * constructor precomputes the running distances and each leg's cubic; Position wraps a distance
 * onto the loop, finds its leg and evaluates it. PointAt and NearestDistance are both built on
 * Position.
 */
#include "engine/stock/RouteCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dt {

RouteCurve::RouteCurve(std::vector<Vector3> points) : points_(std::move(points)) {
    const std::size_t n = points_.size();
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        distances_.push_back(total);
        // The modulo makes the last leg run back to the first point. Legs are measured as straight
        // lines, so on the smooth curve a metre of distance is only roughly a metre of path.
        total += glm::length(points_[(i + 1) % n] - points_[i]);
    }
    distances_.push_back(total);
    length_ = total;
    // The Catmull-Rom curve through each leg's four points, in the order its sum is formed.
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p0 = points_[(i + n - 1) % n];
        const Vector3& p1 = points_[i];
        const Vector3& p2 = points_[(i + 1) % n];
        const Vector3& p3 = points_[(i + 2) % n];
        // The sum is p1 at t = 0 and p2 at t = 1, so neighbouring legs meet exactly at the points.
        legs_.push_back({2.0f * p1, p2 - p0, 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3, 3.0f * p1 - p0 - 3.0f * p2 + p3});
    }
}

Vector3 RouteCurve::Position(float distance, bool smooth) const {
    const std::size_t n = points_.size();
    // With one point, or all points in one place, there is no leg to divide by.
    if (n == 1 || !(length_ > 0.0f)) return points_[0];
    if (!std::isfinite(distance)) distance = 0.0f;
    // Most look-ups fall on the first lap already, where the wrap would change nothing.
    if (!(distance >= 0.0f && distance < length_)) {
        distance = std::fmod(distance, length_);
        if (distance < 0.0f) distance += length_;
    }
    // The leg that holds this distance.
    auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    // upper_bound finds the first entry past the distance, so the leg is the one before it. With
    // distances 0, 10, 30, 45, a distance of 12 lands on leg 1 with t = 2 / 20 = 0.1.
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - distances_.begin() - 1, 0));
    // Adding length_ to a tiny negative remainder can round to length_ itself, which would land
    // one past the last leg.
    i = std::min(i, n - 1);
    const float legLength = distances_[i + 1] - distances_[i];
    // Repeated points make a leg of zero length; t stays 0 there.
    const float t = legLength > 0.0f ? (distance - distances_[i]) / legLength : 0.0f;
    if (!smooth || n < 3) {
        const Vector3& a = points_[i];
        const Vector3& b = points_[(i + 1) % n];
        return a + (b - a) * t;
    }
    const Leg& leg = legs_[i];
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (leg.c0 + leg.c1 * t + leg.c2 * t2 + leg.c3 * t3);
}

RouteCurve::Point RouteCurve::PointAt(float distance, bool smooth) const {
    Point p;
    p.position = Position(distance, smooth);
    // The direction is the chord to a point half a metre on. If the two coincide, the default +Z
    // stays.
    Vector3 ahead = Position(distance + 0.5f, smooth) - p.position;
    if (glm::length(ahead) > 1e-5f) p.direction = glm::normalize(ahead);
    return p;
}

float RouteCurve::NearestDistance(const Vector3& position, bool smooth) const {
    if (points_.empty() || !(length_ > 0.0f)) return 0.0f;
    // Clamped as a float first: a huge route must not overflow the conversion.
    const int samples = std::max(static_cast<int>(std::min(length_, 20000.0f)), 16);
    float best = 0.0f, bestD2 = std::numeric_limits<float>::max();
    for (int s = 0; s < samples; ++s) {
        // A 300 m route is sampled every metre, a 40 km one every 2 m because of the cap. The end
        // is left out, since it is the first point again.
        const float d = length_ * static_cast<float>(s) / static_cast<float>(samples);
        const Vector3 diff = Position(d, smooth) - position;
        const float d2 = glm::dot(diff, diff);
        // The strict comparison keeps the earliest distance when two samples are equally near.
        if (d2 < bestD2) {
            bestD2 = d2;
            best = d;
        }
    }
    return best;
}

} // namespace dt

/*
 * Computes an AI driver's speed and controls from plain values, keeping nothing between calls.
 * CruiseSpeed sets the aim from the bend, SlowForObstacle scales it by the distance measured along
 * the ObstacleSensor ray, and Respond turns the final aim into steering and either throttle or
 * brake.
 */
#include "engine/stock/DrivingRules.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {
// Angle in degrees, 0 to 180, between two directions seen from above. A nearly vertical vector has
// no heading and counts as no bend. The clamp is needed because rounding can push the dot product
// just past 1, where acos gives NaN.
float FlatAngle(Vector3 a, Vector3 b) {
    a.y = 0.0f;
    b.y = 0.0f;
    if (glm::length(a) < 1e-5f || glm::length(b) < 1e-5f) return 0.0f;
    float c = std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
    return std::acos(c) * math::Rad2Deg;
}
} // namespace

float DrivingRules::CruiseSpeed(float topSpeed, const Vector3& forward, const Vector3& routeDirection) const {
    const float bend = FlatAngle(forward, routeDirection);
    const float caution = std::clamp(bend / std::max(cautiousMaxAngle, 1.0f), 0.0f, 1.0f);
    // With the defaults and a top speed of 50, a straight gives 40, a 30 degree bend (caution 0.5)
    // gives 40 * 0.7 = 28, and 60 degrees or more gives 16.
    return topSpeed * speedFactor * (1.0f + (cautiousSpeedFactor - 1.0f) * caution);
}

DrivingRules::Sensor DrivingRules::ObstacleSensor(const Vector3& position, const Vector3& up, const Vector3& forward,
                                                  const Vector3& speedPoint) const {
    Sensor s;
    s.origin = position + up * sensorHeight + forward * sensorForward;
    s.direction = forward;
    s.reach = obstacleDistance;
    if (sensorAlongRoute) {
        // Toward the speed point, and no further past it than the stopping distance: the ray
        // follows the route round a bend instead of running into the buildings beside it.
        Vector3 ahead = speedPoint - s.origin;
        ahead.y = 0.0f;
        const float along = glm::length(ahead);
        // A speed point that is very near or behind the car gives no useful direction, so the
        // straight ray set above stays. The test also keeps the division from meeting zero.
        if (along > 1.0f && glm::dot(ahead, forward) > 0.0f) {
            s.direction = ahead / along;
            // With the defaults, a speed point 8 m off gives a reach of 12 m; one 20 m off is
            // capped at 15 m.
            s.reach = std::min(obstacleDistance, along + stopDistance);
        }
    }
    return s;
}

float DrivingRules::SlowForObstacle(float aim, float distance) const {
    const float room = std::max(obstacleDistance - stopDistance, 0.1f);
    // With the defaults room is 11 m: an obstacle at 9.5 m halves the aim (5.5 / 11), and at 4 m
    // or nearer the aim is 0.
    return aim * std::clamp((distance - stopDistance) / room, 0.0f, 1.0f);
}

DrivingRules::Controls DrivingRules::Respond(float aim, float speed, const Vector3& position, const Quaternion& rotation,
                                             const Vector3& target) const {
    // Brings the target into the car's own axes, so an angle of 0 is dead ahead and the sign gives
    // the side. At the default sensitivity steering is full from 20 degrees on.
    const Vector3 local = glm::inverse(rotation) * (target - position);
    const float targetAngle = std::atan2(local.x, local.z) * math::Rad2Deg;
    Controls c;
    c.steer = std::clamp(targetAngle * steerSensitivity, -1.0f, 1.0f);
    if (aim > speed) c.throttle = std::clamp((aim - speed) * accelSensitivity, 0.0f, 1.0f);
    else c.brake = std::clamp((speed - aim) * brakeSensitivity, 0.0f, 1.0f);
    // At a standstill with aim 0 the formula above gives no brake at all; this holds the car in
    // place.
    if (aim <= 0.0f) c.brake = 1.0f;
    return c;
}

} // namespace dt

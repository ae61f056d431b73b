#pragma once
// How an AI driver turns what it sees into controls: the speed it aims for (less in bends and
// before an obstacle), where its obstacle sensor looks, and the steering, throttle and brake
// that follow. Plain values and arithmetic, so the same driving runs with or without a scene.
#include "engine/core/Math.h"

namespace dt {

struct DrivingRules {
    float speedFactor = 0.8f;            // share of the car's top speed on a straight
    float cautiousSpeedFactor = 0.4f;    // share of that speed kept in the sharpest bends
    float cautiousMaxAngle = 60.0f;      // degrees of bend ahead that count as the sharpest
    float steerSensitivity = 0.05f;      // steering per degree toward the target
    float accelSensitivity = 0.2f;       // throttle per m/s below the aimed speed
    float brakeSensitivity = 0.3f;       // brake per m/s above it
    float obstacleDistance = 15.0f;      // m looked ahead for obstacles
    float stopDistance = 4.0f;           // m from an obstacle where the car stands
    float sensorHeight = 0.6f;           // m above the car's origin
    float sensorForward = 2.5f;          // m ahead of the car's origin (past its own nose)
    bool sensorAlongRoute = false;       // aim the ray at the speed point, so it sees round bends

    struct Sensor {
        Vector3 origin{0, 0, 0};
        Vector3 direction{0, 0, 1};
        float reach = 0.0f;
    };
    struct Controls {
        float steer = 0.0f, throttle = 0.0f, brake = 0.0f;
    };

    // The speed to aim for: the top speed's straight share, down toward the cautious share as
    // the route at the speed point turns away from the car's heading.
    float CruiseSpeed(float topSpeed, const Vector3& forward, const Vector3& routeDirection) const;
    // The obstacle ray for a car at `position` with axes `up` and `forward`.
    Sensor ObstacleSensor(const Vector3& position, const Vector3& up, const Vector3& forward, const Vector3& speedPoint) const;
    // `aim` for a solid obstacle `distance` m along the sensor: slower, and 0 at stopDistance.
    float SlowForObstacle(float aim, float distance) const;
    // Steering toward `target` and throttle or brake from `speed` toward `aim`.
    Controls Respond(float aim, float speed, const Vector3& position, const Quaternion& rotation, const Vector3& target) const;
};

} // namespace dt

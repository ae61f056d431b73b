#pragma once
// Drives its car's VehicleController after the target of its WaypointFollower: it steers toward
// the target point, aims for a speed that drops in bends (read at the follower's speed point)
// and in front of an obstacle found by a ray cast ahead (straight, or toward the target point so
// that it finds the car ahead in a bend), and throttles or brakes for it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class VehicleController;
class WaypointFollower;

class CarAI : public Behaviour {
public:
    Ref<VehicleController> car;          // optional: the controller on this object or above it
    Ref<WaypointFollower> follower;      // optional: the follower on this object or above it
    bool driving = true;                 // when off, the car brakes to a stop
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
    bool sensorAlongRoute = false;       // aim the ray at the steering target, so it sees round bends
    float desiredSpeed = 0.0f;           // read-only: the speed aimed for
    bool obstacleAhead = false;          // read-only

    static void Describe(TypeBuilder<CarAI>& type);
    void OnCreate() override;
    void FixedUpdate() override;
    void OnDisable() override;
};

} // namespace dt

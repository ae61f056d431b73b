#pragma once
// Drives its car's VehicleController after the target of its WaypointFollower: it steers toward
// the target point, aims for a speed that drops in bends (read at the follower's speed point)
// and in front of an obstacle found by a ray cast ahead (straight, or toward the speed point so
// that it finds the car ahead in a bend), and throttles or brakes for it. The tuning values and
// the arithmetic are its DrivingRules.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/stock/DrivingRules.h"

namespace dt {

class VehicleController;
class WaypointFollower;

class CarAI : public Behaviour, public DrivingRules {
public:
    Ref<VehicleController> car;          // optional: the controller on this object or above it
    Ref<WaypointFollower> follower;      // optional: the follower on this object or above it
    bool driving = true;                 // when off, the car brakes to a stop
    float desiredSpeed = 0.0f;           // read-only: the speed aimed for
    bool obstacleAhead = false;          // read-only

    static void Describe(TypeBuilder<CarAI>& type);
    void OnCreate() override;
    void FixedUpdate() override;
    void OnDisable() override;
};

} // namespace dt

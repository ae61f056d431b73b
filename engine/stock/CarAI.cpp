/*
 * Drives a car by turning the follower's points and one ray cast into control inputs at each fixed
 * step. FixedUpdate gets a cruise speed for the bend, lowers it when the ray meets an obstacle,
 * and passes the result through Respond to the controller's Move. The formulas come from the
 * DrivingRules base; the code here supplies what they need from the scene.
 */
#include "engine/stock/CarAI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/stock/WaypointFollower.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

void CarAI::Describe(TypeBuilder<CarAI>& type) {
    type.Field("car", &CarAI::car);
    type.Field("follower", &CarAI::follower);
    type.Field("driving", &CarAI::driving);
    // The tuning values live in the DrivingRules base.
    auto rule = [&type]<class V>(const std::string& name, V DrivingRules::*member) {
        // A pointer to an inherited member has the type V DrivingRules::*, even when written
        // &CarAI::name. The cast makes it a CarAI member like the fields above.
        type.Field(name, static_cast<V CarAI::*>(member));
    };
    rule("speedFactor", &DrivingRules::speedFactor);
    rule("cautiousSpeedFactor", &DrivingRules::cautiousSpeedFactor);
    rule("cautiousMaxAngle", &DrivingRules::cautiousMaxAngle);
    rule("steerSensitivity", &DrivingRules::steerSensitivity);
    rule("accelSensitivity", &DrivingRules::accelSensitivity);
    rule("brakeSensitivity", &DrivingRules::brakeSensitivity);
    rule("obstacleDistance", &DrivingRules::obstacleDistance);
    rule("stopDistance", &DrivingRules::stopDistance);
    rule("sensorHeight", &DrivingRules::sensorHeight);
    rule("sensorForward", &DrivingRules::sensorForward);
    rule("sensorAlongRoute", &DrivingRules::sensorAlongRoute);
    type.Field("desiredSpeed", &CarAI::desiredSpeed);
    type.Field("obstacleAhead", &CarAI::obstacleAhead);
}

void CarAI::OnCreate() {
    // A reference that is already set is kept; the search only fills an empty one.
    if (!car) car = Object().GetComponentInParent<VehicleController>();
    if (!follower) follower = Object().GetComponentInParent<WaypointFollower>();
}

void CarAI::FixedUpdate() {
    VehicleController& vc = *car;
    WaypointFollower& wf = *follower;
    if (!driving || !wf.HasTarget()) {
        desiredSpeed = 0.0f;
        // Full brake with no steering or throttle, at every step for as long as driving is off or
        // there is no target.
        vc.Move(0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    const Transform& t = vc.GetTransform();
    const Vector3 pos = t.Position();
    const Vector3 forward = t.Forward();
    float aim = CruiseSpeed(vc.TopSpeed(), forward, wf.speedDirection);

    // Something solid ahead (not the road under us): slow, and stand at stopDistance.
    obstacleAhead = false;
    const Sensor sensor = ObstacleSensor(pos, t.Up(), forward, wf.speedPoint);
    // The normal tells obstacles from ground: 0.7 is the cosine of about 45.6 degrees, so a
    // surface tilted less than that from level counts as road and does not slow the car.
    if (auto hit = Physics::Raycast(sensor.origin, sensor.direction, sensor.reach, vc.Body()); hit && hit->normal.y < 0.7f) {
        obstacleAhead = true;
        aim = SlowForObstacle(aim, hit->distance);
    }
    desiredSpeed = aim;

    const Controls c = Respond(aim, vc.ForwardSpeed(), pos, t.Rotation(), wf.targetPoint);
    vc.Move(c.steer, c.throttle, c.brake, 0.0f);
}

void CarAI::OnDisable() {
    // Zeroes the brake as well, so a disabled driver lets go of the car, whereas driving = false
    // holds it on the brake. car is still empty if none was found.
    if (car) car->Move(0.0f, 0.0f, 0.0f, 0.0f);
}

DT_REGISTER_COMPONENT(CarAI)

} // namespace dt

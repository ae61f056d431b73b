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
    type.Field("speedFactor", &CarAI::speedFactor);
    type.Field("cautiousSpeedFactor", &CarAI::cautiousSpeedFactor);
    type.Field("cautiousMaxAngle", &CarAI::cautiousMaxAngle);
    type.Field("steerSensitivity", &CarAI::steerSensitivity);
    type.Field("accelSensitivity", &CarAI::accelSensitivity);
    type.Field("brakeSensitivity", &CarAI::brakeSensitivity);
    type.Field("obstacleDistance", &CarAI::obstacleDistance);
    type.Field("stopDistance", &CarAI::stopDistance);
    type.Field("sensorHeight", &CarAI::sensorHeight);
    type.Field("sensorForward", &CarAI::sensorForward);
    type.Field("sensorAlongRoute", &CarAI::sensorAlongRoute);
    type.Field("desiredSpeed", &CarAI::desiredSpeed);
    type.Field("obstacleAhead", &CarAI::obstacleAhead);
}

void CarAI::OnCreate() {
    if (!car) car = Object().GetComponentInParent<VehicleController>();
    if (!follower) follower = Object().GetComponentInParent<WaypointFollower>();
}

namespace {
float FlatAngle(Vector3 a, Vector3 b) {
    a.y = 0.0f;
    b.y = 0.0f;
    if (glm::length(a) < 1e-5f || glm::length(b) < 1e-5f) return 0.0f;
    float c = std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f);
    return std::acos(c) * math::Rad2Deg;
}
} // namespace

void CarAI::FixedUpdate() {
    VehicleController& vc = *car;
    WaypointFollower& wf = *follower;
    if (!driving || !wf.HasTarget()) {
        desiredSpeed = 0.0f;
        vc.Move(0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    const Transform& t = vc.GetTransform();
    const Vector3 pos = t.Position();
    const Vector3 forward = t.Forward();

    // Slow down for the bend ahead: the sharper the route turns from our heading, the slower.
    const float bend = FlatAngle(forward, wf.speedDirection);
    const float caution = std::clamp(bend / std::max(cautiousMaxAngle, 1.0f), 0.0f, 1.0f);
    float aim = vc.TopSpeed() * speedFactor * (1.0f + (cautiousSpeedFactor - 1.0f) * caution);

    // Something solid straight ahead (not the road under us): slow, and stand at stopDistance.
    obstacleAhead = false;
    const Vector3 sensor = pos + t.Up() * sensorHeight + forward * sensorForward;
    Vector3 look = forward;
    float reach = obstacleDistance;
    if (sensorAlongRoute) {
        // Toward the speed point, and no further past it than the stopping distance: the ray
        // follows the route round a bend instead of running into the buildings beside it.
        Vector3 ahead = wf.speedPoint - sensor;
        ahead.y = 0.0f;
        const float along = glm::length(ahead);
        if (along > 1.0f && glm::dot(ahead, forward) > 0.0f) {
            look = ahead / along;
            reach = std::min(obstacleDistance, along + stopDistance);
        }
    }
    if (auto hit = Physics::Raycast(sensor, look, reach, vc.Body()); hit && hit->normal.y < 0.7f) {
        obstacleAhead = true;
        const float room = std::max(obstacleDistance - stopDistance, 0.1f);
        aim *= std::clamp((hit->distance - stopDistance) / room, 0.0f, 1.0f);
    }
    desiredSpeed = aim;

    const Vector3 local = glm::inverse(t.Rotation()) * (wf.targetPoint - pos);
    const float targetAngle = std::atan2(local.x, local.z) * math::Rad2Deg;
    const float steer = std::clamp(targetAngle * steerSensitivity, -1.0f, 1.0f);

    const float v = vc.ForwardSpeed();
    float throttle = 0.0f, brake = 0.0f;
    if (aim > v) throttle = std::clamp((aim - v) * accelSensitivity, 0.0f, 1.0f);
    else brake = std::clamp((v - aim) * brakeSensitivity, 0.0f, 1.0f);
    if (aim <= 0.0f) brake = 1.0f;
    vc.Move(steer, throttle, brake, 0.0f);
}

void CarAI::OnDisable() {
    if (car) car->Move(0.0f, 0.0f, 0.0f, 0.0f);
}

DT_REGISTER_COMPONENT(CarAI)

} // namespace dt

/*
 * Reads the input axes on each fixed step, ramps the steering and hands the four controls to the
 * car's Move. The ramped steering is the only state kept between steps; OnDisable clears it and
 * releases the car's controls.
 */
#include "engine/vehicle/VehicleInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

void VehicleInput::Describe(TypeBuilder<VehicleInput>& type) {
    type.Field("car", &VehicleInput::car);
    type.Field("useTilt", &VehicleInput::useTilt);
    type.Field("tiltSensitivity", &VehicleInput::tiltSensitivity);
    type.Field("steerTime", &VehicleInput::steerTime);
    type.Field("brakeReverses", &VehicleInput::brakeReverses);
    type.Field("reverseBelowSpeed", &VehicleInput::reverseBelowSpeed);
}

void VehicleInput::OnCreate() {
    if (!car) car = Object().GetComponentInParent<VehicleController>();
}

float VehicleInput::RampSteer(float current, float target, float steerTime, float dt) {
    target = std::isfinite(target) ? std::clamp(target, -1.0f, 1.0f) : 0.0f;
    if (!std::isfinite(current)) current = 0.0f;
    // Written as negated tests so that NaN also takes this way out.
    if (!(steerTime > 0.0f) || !(dt > 0.0f)) return target;
    // With 0.2 s and steps of 0.02 s this is 0.1, so full left to full right takes 20 steps.
    const float step = dt / steerTime;
    return current + std::clamp(target - current, -step, step);
}

void VehicleInput::FixedUpdate() {
    float target = Input::GetAxis("steer");
    if (useTilt) target += Input::GetAxis("tiltX") * tiltSensitivity;
    steer_ = RampSteer(steer_, target, steerTime, Time::DeltaTime());
    float throttle = Input::GetAxis("throttle");
    float brake = Input::GetAxis("brake");
    // With the throttle pressed as well, the brake stays a brake. Otherwise it becomes negative
    // throttle, which the controller turns into reverse drive near standstill.
    if (brakeReverses && brake > 0.0f && throttle <= 0.0f && car->ForwardSpeed() < reverseBelowSpeed) {
        throttle = -brake;
        brake = 0.0f;
    }
    car->Move(steer_, throttle, brake, Input::GetAxis("handbrake"));
}

void VehicleInput::OnDisable() {
    steer_ = 0.0f;
    if (car) car->Move(0.0f, 0.0f, 0.0f, 0.0f);
}

DT_REGISTER_COMPONENT(VehicleInput)

} // namespace dt

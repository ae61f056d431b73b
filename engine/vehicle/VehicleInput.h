#pragma once
// Drives its car's VehicleController from the input axes ("steer", "throttle", "brake",
// "handbrake"; with tilt steering, "tiltX" too) on every physics step while enabled.
// Steering follows the axis over `steerTime` seconds (centre to full lock), so keys ramp in and
// return to centre instead of jumping. Holding the brake at (near) standstill, or while already
// rolling backwards, drives the car in reverse.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class VehicleController;

class VehicleInput : public Behaviour {
public:
    Ref<VehicleController> car;        // optional: the controller on this object or above it
    bool useTilt = false;              // add the device tilt to the steering
    float tiltSensitivity = 1.0f;
    float steerTime = 0.2f;            // seconds from centre to full lock; 0 follows the axis at once
    bool brakeReverses = true;         // the brake held below reverseBelowSpeed reverses
    float reverseBelowSpeed = 1.0f;    // m/s forward

    static void Describe(TypeBuilder<VehicleInput>& type);
    void OnCreate() override;
    void FixedUpdate() override;
    void OnDisable() override;

    // The steering after one step of `dt` seconds from `current` toward `target`.
    static float RampSteer(float current, float target, float steerTime, float dt);

private:
    float steer_ = 0.0f;
};

} // namespace dt

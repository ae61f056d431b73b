#pragma once
// Drives its car's VehicleController from the input axes ("steer", "throttle", "brake",
// "handbrake"; with tilt steering, "tiltX" too) on every physics step while enabled.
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

    static void Describe(TypeBuilder<VehicleInput>& type);
    void OnCreate() override;
    void FixedUpdate() override;
    void OnDisable() override;
};

} // namespace dt

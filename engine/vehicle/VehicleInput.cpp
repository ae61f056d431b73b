#include "engine/vehicle/VehicleInput.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

void VehicleInput::Describe(TypeBuilder<VehicleInput>& type) {
    type.Field("car", &VehicleInput::car);
    type.Field("useTilt", &VehicleInput::useTilt);
    type.Field("tiltSensitivity", &VehicleInput::tiltSensitivity);
}

void VehicleInput::OnCreate() {
    if (!car) car = Object().GetComponentInParent<VehicleController>();
}

void VehicleInput::FixedUpdate() {
    float steer = Input::GetAxis("steer");
    if (useTilt) steer += Input::GetAxis("tiltX") * tiltSensitivity;
    car->Move(steer, Input::GetAxis("throttle"), Input::GetAxis("brake"), Input::GetAxis("handbrake"));
}

void VehicleInput::OnDisable() {
    if (car) car->Move(0.0f, 0.0f, 0.0f, 0.0f);
}

DT_REGISTER_COMPONENT(VehicleInput)

} // namespace dt

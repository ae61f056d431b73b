/*
 * Reads the car's signed speed and current gear every frame and shows them through
 * GameUIController's static rules, so it needs no HUD instance.
 */
#include "game/drive/Speedometer.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/vehicle/EngineSound.h"
#include "game/drive/GameUIController.h"

namespace dt {

void Speedometer::Describe(TypeBuilder<Speedometer>& type) {
    type.Field("Car", &Speedometer::Car, Required);
    type.Field("speedometerAngles", &Speedometer::speedometerAngles);
    type.Field("SpeedometerArrow", &Speedometer::SpeedometerArrow, Required);
    type.Field("Gear", &Speedometer::Gear, Required);
    type.Field("nStep", &Speedometer::nStep);
}
DT_REGISTER_COMPONENT(Speedometer)

void Speedometer::Update() {
    speed = Car->ForwardSpeed();
    speedometerRotation.z = GameUIController::NeedleAngle(speedometerAngles, speed);
    SpeedometerArrow->SetLocalEulerAngles(speedometerRotation);
    // The gear comes from the engine sound component, looked up anew every frame with inactive
    // parts included; a car without one raises an error naming its path.
    const EngineSound* sound = Car->Object().GetComponentInChildren<EngineSound>(true);
    if (!sound) throw std::runtime_error("the car '" + Car->Object().Path() + "' has no EngineSound");
    Gear->SetText(GameUIController::GearText(sound->CurrentGear(), speed, nStep));
}

} // namespace dt

/*
 * Turns plain driving values into HUD output and switches between the tilt and simple control
 * layouts. Callers push gear, distance and speed through the Update methods, and two static
 * helpers do the gear and needle calculations without touching any widget. Start applies the saved
 * control choice through the same Select methods that are registered as operations, so panels and
 * input mode change together.
 */
#include "game/drive/GameUIController.h"

#include "game/frontend/GameSettings.h"

#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/core/Transform.h"

namespace dt {

void GameUIController::Describe(TypeBuilder<GameUIController>& type) {
    type.Field("controlsContainer", &GameUIController::controlsContainer, Required);
    type.Field("accelerometerControls", &GameUIController::accelerometerControls, Required);
    type.Field("simpleControls", &GameUIController::simpleControls, Required);
    type.Field("gearLabel", &GameUIController::gearLabel, Required);
    type.Field("distanceLabel", &GameUIController::distanceLabel, Required);
    type.Field("speedometerSprite", &GameUIController::speedometerSprite, Required);
    type.Field("speedometerAngles", &GameUIController::speedometerAngles);
    type.Field("nStep", &GameUIController::nStep);
    type.Operation("OpenControlsChooser", &GameUIController::OpenControlsChooser);
    type.Operation("CloseControlsChooser", &GameUIController::CloseControlsChooser);
    type.Field("vehicleInput", &GameUIController::vehicleInput, Optional);
    type.Operation("SelectAcceleration", &GameUIController::SelectAcceleration);
    type.Operation("SelectSimpleControls", &GameUIController::SelectSimpleControls);
}
DT_REGISTER_COMPONENT(GameUIController)
DT_STATIC_RESET(GameUIController::Instance.Reset())

float GameUIController::NeedleAngle(const Vector2& angles, float speed) {
    // The needle falls 3 degrees per unit of speed from angles.x and stops at angles.y, so x must
    // be the larger. With (120, -120), speed 50 gives -30, while 100 gives -180, held at -120.
    float a = angles.x - 3.0f * speed;
    if (a < angles.y) a = angles.y;
    else if (a > angles.x) a = angles.x;
    return a;
}

std::string GameUIController::GearText(int32_t gear, float speed, float n) {
    if (speed < -n) return "R";
    if (-n < speed && speed < n) return "P";
    // Gears count from zero, so gear 0 shows "1"; the saturating add keeps the largest integer
    // from overflowing.
    return std::to_string(SaturatingAdd(gear, 1));
}

void GameUIController::OnCreate() {
    Instance = this;
    // Starts at the zero-speed angle; later updates change only z.
    speedometerRotation = {0, 0, speedometerAngles.x};
}

void GameUIController::UpdateGearLabel(int32_t gearValue, float speedValue) {
    gearLabel->SetText(GearText(gearValue, speedValue, nStep));
}

void GameUIController::UpdateDistanceLabel(int32_t value) { distanceLabel->SetText(std::to_string(value)); }

void GameUIController::UpdateSpeedometer(float value) {
    speedometerRotation.z = NeedleAngle(speedometerAngles, value);
    speedometerSprite->SetLocalEulerAngles(speedometerRotation);
}

void GameUIController::OpenControlsChooser() { controlsContainer->SetActive(true); }
void GameUIController::CloseControlsChooser() { controlsContainer->SetActive(false); }

void GameUIController::SelectAcceleration() {
    simpleControls->SetActive(false);
    accelerometerControls->SetActive(true);
    // The input link is optional; without it only the panels switch.
    if (vehicleInput) vehicleInput->useTilt = true;
}

void GameUIController::SelectSimpleControls() {
    simpleControls->SetActive(true);
    accelerometerControls->SetActive(false);
    if (vehicleInput) vehicleInput->useTilt = false;
}

void GameUIController::Start() {
    const GameSettings* settings = GameSettings::Instance.Get();
    // Without settings, the panels and tilt flag stay as they were.
    if (!settings) return;
    if (settings->controlsType == ControlsType::Accelerometer) SelectAcceleration();
    else SelectSimpleControls();
}

} // namespace dt

#include "game/frontend/GameSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Statics.h"
#include "engine/platform/DeviceCameras.h"

namespace dt {

DT_REGISTER_ENUM(ControlsType, {"Simple", 0}, {"Accelerometer", 1})

void GameSettings::Describe(TypeBuilder<GameSettings>& type) {
    type.Field("dontDestroy", &GameSettings::dontDestroy);
    type.Field("controlsType", &GameSettings::controlsType);
    type.Field("totalDistancePrefName", &GameSettings::totalDistancePrefName);
    type.Field("currentDistancePrefName", &GameSettings::currentDistancePrefName);
    type.Field("selectedCar", &GameSettings::selectedCar);
    type.Field("deviceCamera", &GameSettings::deviceCamera);
    type.Operation("ToggleDeviceCamera", &GameSettings::ToggleDeviceCamera);
    type.Operation("ReloadNormalBanner", &GameSettings::ReloadNormalBanner);
    type.Operation("ShowInterstitialBanner", &GameSettings::ShowInterstitialBanner);
    type.Operation("SaveToLeaderBoard", &GameSettings::SaveToLeaderBoard);
}
DT_REGISTER_COMPONENT(GameSettings)
DT_STATIC_RESET(GameSettings::Instance.Reset())

void GameSettings::OnCreate() {
    if (!dontDestroy) {
        Instance = this;
    } else if (Instance) {
        Object().GetEngine().Destroy(&Object());
    } else {
        Instance = this;
        Object().GetEngine().KeepAcrossLoads(&Object());
    }
    selectedCar = 0;
    if (Instance.Get() == this) DeviceCameras::SetAllowedByPlayer(deviceCamera);
}

void GameSettings::ToggleDeviceCamera() {
    deviceCamera = !deviceCamera;
    DeviceCameras::SetAllowedByPlayer(deviceCamera);
}

} // namespace dt

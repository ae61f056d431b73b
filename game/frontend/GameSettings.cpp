#include "game/frontend/GameSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Statics.h"

namespace dt {

DT_REGISTER_ENUM(ControlsType, {"Simple", 0}, {"Accelerometer", 1})

void GameSettings::Describe(TypeBuilder<GameSettings>& type) {
    type.Field("dontDestroy", &GameSettings::dontDestroy);
    type.Field("controlsType", &GameSettings::controlsType);
    type.Field("totalDistancePrefName", &GameSettings::totalDistancePrefName);
    type.Field("currentDistancePrefName", &GameSettings::currentDistancePrefName);
    type.Field("selectedCar", &GameSettings::selectedCar);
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
}

} // namespace dt

#pragma once
// The app-wide settings holder. With `dontDestroy` one instance survives scene loads and a
// later scene's duplicate destroys itself, so the first instance keeps its values. The values
// live in memory only.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "game/frontend/ControlsType.h"

namespace dt {

class GameSettings : public Behaviour {
public:
    static inline Ref<GameSettings> Instance;

    bool dontDestroy = true;
    ControlsType controlsType = ControlsType::Simple;   // steering input last picked
    std::string totalDistancePrefName = "TotalDistance";
    std::string currentDistancePrefName = "CurrentDistance";
    int32_t selectedCar = 0;   // set to 0 on creation
    bool deviceCamera = true;  // the player lets the game use the device camera

    static void Describe(TypeBuilder<GameSettings>& type);
    void OnCreate() override;

    // Bindable placeholders for buttons; they do nothing.
    void ReloadNormalBanner() {}
    void ShowInterstitialBanner() {}
    void SaveToLeaderBoard() {}
    // Switches the device camera on or off for the scenes loaded from now on.
    void ToggleDeviceCamera();
};

} // namespace dt

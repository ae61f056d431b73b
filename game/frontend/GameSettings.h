#pragma once
// The app-wide settings holder. With `dontDestroy` one instance survives scene loads and a
// later scene's duplicate destroys itself, so the first instance keeps its values. The player's
// choices (controls, sound and music volume, mute, camera background, ghost, smoothed edges) are
// kept in the save store ("settings_*" keys), read when the instance is created, and the mix and
// the anti-aliasing are handed to the audio and render services then and whenever they change.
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
    float soundVolume = 1.0f;        // 0..1
    float musicVolume = 0.8f;        // 0..1
    bool muteSound = false;
    bool deviceCamera = true;        // the player lets the game use the device camera (background)
    bool ghost = true;               // the best run's ghost car drives along in the checkpoint game
    bool antiAliasing = false;       // the screen's edges smoothed by an FXAA pass (until the
                                     // player chooses: on where a graphics card draws)

    static void Describe(TypeBuilder<GameSettings>& type);
    void OnCreate() override;

    // Bindable placeholders for buttons; they do nothing.
    void ReloadNormalBanner() {}
    void ShowInterstitialBanner() {}
    void SaveToLeaderBoard() {}

    // Set, store and apply one choice.
    void SetControls(ControlsType type);
    void SetSoundVolume(float value);
    void SetMusicVolume(float value);
    void SetMute(bool mute);
    void SetCameraBackground(bool on);
    void SetGhost(bool on);
    void SetAntiAliasing(bool on);
    // Switches the device camera on or off for the scenes loaded from now on.
    void ToggleDeviceCamera() { SetCameraBackground(!deviceCamera); }
    // Reads the stored choices (missing keys keep the designer's values) and applies the mix.
    void Load();
    void ApplyMix() const;
    void ApplyAntiAliasing();

    // Store keys.
    static constexpr const char* kControlsKey = "settings_controls";
    static constexpr const char* kSoundKey = "settings_sound";        // percent
    static constexpr const char* kMusicKey = "settings_music";        // percent
    static constexpr const char* kMuteKey = "settings_mute";
    static constexpr const char* kCameraKey = "settings_camera";
    static constexpr const char* kGhostKey = "settings_ghost";
    static constexpr const char* kAntiAliasingKey = "settings_antialiasing";
};

} // namespace dt

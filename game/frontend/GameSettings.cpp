/*
 * Holds the player's choices in memory, mirrors them in the save store and pushes them to the
 * audio, render and camera services. OnCreate first settles which instance is the shared one, then
 * Load overlays the stored values on the designer's and applies them. Each setter updates the
 * field, writes its key and, where a service depends on the value, applies it at once.
 */
#include "game/frontend/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SafeMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "engine/platform/DeviceCameras.h"

namespace dt {

DT_REGISTER_ENUM(ControlsType, {"Simple", 0}, {"Accelerometer", 1})

void GameSettings::Describe(TypeBuilder<GameSettings>& type) {
    type.Field("dontDestroy", &GameSettings::dontDestroy);
    type.Field("controlsType", &GameSettings::controlsType);
    type.Field("totalDistancePrefName", &GameSettings::totalDistancePrefName);
    type.Field("currentDistancePrefName", &GameSettings::currentDistancePrefName);
    type.Field("selectedCar", &GameSettings::selectedCar);
    type.Field("soundVolume", &GameSettings::soundVolume);
    type.Field("musicVolume", &GameSettings::musicVolume);
    type.Field("muteSound", &GameSettings::muteSound);
    type.Field("deviceCamera", &GameSettings::deviceCamera);
    type.Field("ghost", &GameSettings::ghost);
    type.Field("antiAliasing", &GameSettings::antiAliasing);
    type.Operation("ToggleDeviceCamera", &GameSettings::ToggleDeviceCamera);
    type.Operation("ReloadNormalBanner", &GameSettings::ReloadNormalBanner);
    type.Operation("ShowInterstitialBanner", &GameSettings::ShowInterstitialBanner);
    type.Operation("SaveToLeaderBoard", &GameSettings::SaveToLeaderBoard);
}
DT_REGISTER_COMPONENT(GameSettings)
DT_STATIC_RESET(GameSettings::Instance.Reset())

void GameSettings::OnCreate() {
    // Without dontDestroy the newest instance takes over Instance; with it, the first one stays.
    if (!dontDestroy) {
        Instance = this;
    } else if (Instance) {
        Object().GetEngine().Destroy(&Object());
        // Leaving before Load keeps a duplicate from applying its own mix, anti-aliasing or camera
        // permission over those of the surviving instance.
        return;
    } else {
        Instance = this;
        Object().GetEngine().KeepAcrossLoads(&Object());
    }
    // Overrides a value set in the scene; the selected car is not among the stored choices.
    selectedCar = 0;
    Load();
}

namespace {
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
// Volumes are stored in whole percent, so that steps of a tenth come back exact.
int32_t Percent(float v) { return TruncToInt(std::lround(Unit(v) * 100.0f)); }
} // namespace

// Keys are checked one by one, so a store that holds only some of them is fine. The anti-aliasing
// default picked here is not written back, so it is decided again at each load until
// SetAntiAliasing stores a choice.
void GameSettings::Load() {
    const KeyValueStore& store = SaveStore::Current();
    // A stored value other than 1 reads as Simple.
    if (store.HasKey(kControlsKey))
        controlsType = store.GetInt(kControlsKey) == 1 ? ControlsType::Accelerometer : ControlsType::Simple;
    // A stored 80 becomes 0.8; an out-of-range 250 is clamped to 1.
    if (store.HasKey(kSoundKey)) soundVolume = Unit(static_cast<float>(store.GetInt(kSoundKey)) / 100.0f);
    if (store.HasKey(kMusicKey)) musicVolume = Unit(static_cast<float>(store.GetInt(kMusicKey)) / 100.0f);
    if (store.HasKey(kMuteKey)) muteSound = store.GetInt(kMuteKey) != 0;
    if (store.HasKey(kCameraKey)) deviceCamera = store.GetInt(kCameraKey) != 0;
    if (store.HasKey(kGhostKey)) ghost = store.GetInt(kGhostKey) != 0;
    // Until the player chooses, a graphics card smooths the edges; a software rasteriser keeps
    // the frame rate instead (the pass costs it 4-5 ms a frame at 1280 x 720).
    if (store.HasKey(kAntiAliasingKey)) antiAliasing = store.GetInt(kAntiAliasingKey) != 0;
    else if (const Renderer* r = RenderSystem::Of(Object().GetEngine()).GetRenderer(); r && r->DrawsOnGpu()) antiAliasing = true;
    ApplyMix();
    ApplyAntiAliasing();
    // Load is public, so an instance that has since been replaced could call it; only the current
    // one may change the camera permission.
    if (Instance.Get() == this) DeviceCameras::SetAllowedByPlayer(deviceCamera);
}

void GameSettings::ApplyMix() const { AudioSystem::Get().SetMix(soundVolume, musicVolume, muteSound); }

void GameSettings::ApplyAntiAliasing() {
    RenderSystem::Of(Object().GetEngine()).SetAntiAliasing(antiAliasing ? AntiAliasing::Fxaa : AntiAliasing::Off);
}

void GameSettings::SetAntiAliasing(bool on) {
    antiAliasing = on;
    SaveStore::Current().SetInt(kAntiAliasingKey, on ? 1 : 0);
    ApplyAntiAliasing();
}

void GameSettings::SetControls(ControlsType type) {
    controlsType = type;
    SaveStore::Current().SetInt(kControlsKey, type == ControlsType::Accelerometer ? 1 : 0);
}

void GameSettings::SetSoundVolume(float value) {
    // Rounds to whole percent before keeping the value, so the volume heard now equals the one
    // Load restores later: 0.256 becomes 26 percent and is kept as 0.26.
    soundVolume = static_cast<float>(Percent(value)) / 100.0f;
    SaveStore::Current().SetInt(kSoundKey, Percent(soundVolume));
    ApplyMix();
}

void GameSettings::SetMusicVolume(float value) {
    musicVolume = static_cast<float>(Percent(value)) / 100.0f;
    SaveStore::Current().SetInt(kMusicKey, Percent(musicVolume));
    ApplyMix();
}

void GameSettings::SetMute(bool mute) {
    // Mute is a flag beside the volumes, so unmuting brings back the earlier levels.
    muteSound = mute;
    SaveStore::Current().SetInt(kMuteKey, mute ? 1 : 0);
    ApplyMix();
}

void GameSettings::SetGhost(bool on) {
    ghost = on;
    SaveStore::Current().SetInt(kGhostKey, on ? 1 : 0);
}

void GameSettings::SetCameraBackground(bool on) {
    deviceCamera = on;
    SaveStore::Current().SetInt(kCameraKey, on ? 1 : 0);
    DeviceCameras::SetAllowedByPlayer(deviceCamera);
}

} // namespace dt

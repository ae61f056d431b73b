/*
 * Links the settings widgets to the one GameSettings instance and keeps no copy of the values.
 * Button and widget operations write to GameSettings only; they never touch the bars or labels
 * themselves. Update then reads the settings back each frame and refreshes every widget, so a
 * change made elsewhere shows up here too. The operations come in two kinds: those that work out a
 * new value from the stored one, and those that are handed the value.
 */
#include "game/frontend/SettingsPanel.h"

#include "engine/core/Log.h"
#include "game/frontend/GameSettings.h"

namespace dt {

// The Required widgets are used in Update without a null test, while each Optional one is tested
// first. A widget moved from one group to the other needs its test in Update changed as well.
void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& type) {
    type.Field("soundBar", &SettingsPanel::soundBar, Required);
    type.Field("musicBar", &SettingsPanel::musicBar, Required);
    type.Field("muteLabel", &SettingsPanel::muteLabel, Required);
    type.Field("controlsLabel", &SettingsPanel::controlsLabel, Required);
    type.Field("cameraLabel", &SettingsPanel::cameraLabel, Required);
    type.Field("muteToggle", &SettingsPanel::muteToggle, Optional);
    type.Field("cameraToggle", &SettingsPanel::cameraToggle, Optional);
    type.Field("ghostLabel", &SettingsPanel::ghostLabel, Optional);
    type.Field("ghostToggle", &SettingsPanel::ghostToggle, Optional);
    type.Field("antiAliasingLabel", &SettingsPanel::antiAliasingLabel, Optional);
    type.Field("antiAliasingToggle", &SettingsPanel::antiAliasingToggle, Optional);
    type.Operation("SoundUp", &SettingsPanel::SoundUp);
    type.Operation("SoundDown", &SettingsPanel::SoundDown);
    type.Operation("MusicUp", &SettingsPanel::MusicUp);
    type.Operation("MusicDown", &SettingsPanel::MusicDown);
    type.Operation("ToggleMute", &SettingsPanel::ToggleMute);
    type.Operation("ToggleCameraBackground", &SettingsPanel::ToggleCameraBackground);
    type.Operation("SelectTouchControls", &SettingsPanel::SelectTouchControls);
    type.Operation("SelectTiltControls", &SettingsPanel::SelectTiltControls);
    type.Operation("SetSoundVolume", &SettingsPanel::SetSoundVolume);
    type.Operation("SetMusicVolume", &SettingsPanel::SetMusicVolume);
    type.Operation("SetMute", &SettingsPanel::SetMute);
    type.Operation("SetCameraBackground", &SettingsPanel::SetCameraBackground);
    type.Operation("SetGhost", &SettingsPanel::SetGhost);
    type.Operation("SetAntiAliasing", &SettingsPanel::SetAntiAliasing);
    type.Operation("SetControls", &SettingsPanel::SetControls);
}

// Volume buttons step by a tenth.
void SettingsPanel::SoundUp() { GameSettings::Instance->SetSoundVolume(GameSettings::Instance->soundVolume + 0.1f); }
// The step starts from the stored volume, not from the bar's position. Nothing is clamped here:
// from 0.5 it passes about 0.4, and from 0 it passes -0.1 to GameSettings.
void SettingsPanel::SoundDown() { GameSettings::Instance->SetSoundVolume(GameSettings::Instance->soundVolume - 0.1f); }
void SettingsPanel::MusicUp() { GameSettings::Instance->SetMusicVolume(GameSettings::Instance->musicVolume + 0.1f); }
void SettingsPanel::MusicDown() { GameSettings::Instance->SetMusicVolume(GameSettings::Instance->musicVolume - 0.1f); }
// Flips the stored flag, so the result depends on the current setting; SetMute is the one to bind
// when the widget supplies the state.
void SettingsPanel::ToggleMute() { GameSettings::Instance->SetMute(!GameSettings::Instance->muteSound); }
void SettingsPanel::ToggleCameraBackground() {
    GameSettings::Instance->SetCameraBackground(!GameSettings::Instance->deviceCamera);
}
// Touch is stored as ControlsType::Simple and tilt as ControlsType::Accelerometer; Update and
// SetControls use the same pairing.
void SettingsPanel::SelectTouchControls() { GameSettings::Instance->SetControls(ControlsType::Simple); }
void SettingsPanel::SelectTiltControls() { GameSettings::Instance->SetControls(ControlsType::Accelerometer); }
DT_REGISTER_COMPONENT(SettingsPanel)

void SettingsPanel::Update() {
    // Fetched anew each frame, so the panel follows whichever instance is current. With none, the
    // widgets keep what they last showed.
    const GameSettings* s = GameSettings::Instance.Get();
    if (!s) return;
    soundBar->SetValue(s->soundVolume);
    musicBar->SetValue(s->musicVolume);
    muteLabel->SetText(s->muteSound ? "MUTED" : "SOUND ON");
    // Any type other than Accelerometer reads as TOUCH, so a further control type would need its
    // own case here.
    controlsLabel->SetText(s->controlsType == ControlsType::Accelerometer ? "TILT" : "TOUCH");
    cameraLabel->SetText(s->deviceCamera ? "CAMERA ON" : "CAMERA OFF");
    if (muteToggle) muteToggle->SetIsOn(s->muteSound);
    if (cameraToggle) cameraToggle->SetIsOn(s->deviceCamera);
    if (ghostLabel) ghostLabel->SetText(s->ghost ? "GHOST ON" : "GHOST OFF");
    if (ghostToggle) ghostToggle->SetIsOn(s->ghost);
    if (antiAliasingLabel) antiAliasingLabel->SetText(s->antiAliasing ? "ANTI-ALIAS ON" : "ANTI-ALIAS OFF");
    if (antiAliasingToggle) antiAliasingToggle->SetIsOn(s->antiAliasing);
}

} // namespace dt

namespace dt {

// Takes the absolute value from the widget and passes it on unchanged, unlike the stepping buttons
// above.
void SettingsPanel::SetSoundVolume(float value) { GameSettings::Instance->SetSoundVolume(value); }
void SettingsPanel::SetMusicVolume(float value) { GameSettings::Instance->SetMusicVolume(value); }
void SettingsPanel::SetMute(bool mute) { GameSettings::Instance->SetMute(mute); }
void SettingsPanel::SetCameraBackground(bool on) { GameSettings::Instance->SetCameraBackground(on); }
void SettingsPanel::SetGhost(bool on) { GameSettings::Instance->SetGhost(on); }
void SettingsPanel::SetAntiAliasing(bool on) { GameSettings::Instance->SetAntiAliasing(on); }

// The match is exact and case-sensitive: "tilt" selects the accelerometer, while "Tilt" changes
// nothing and logs an error with this object's path, so the wrong binding can be found.
void SettingsPanel::SetControls(const std::string& name) {
    if (name == "touch") GameSettings::Instance->SetControls(ControlsType::Simple);
    else if (name == "tilt") GameSettings::Instance->SetControls(ControlsType::Accelerometer);
    else Log::Error("SettingsPanel.SetControls on '" + Path() + "': '" + name + "' is not \"touch\" or \"tilt\"");
}

} // namespace dt

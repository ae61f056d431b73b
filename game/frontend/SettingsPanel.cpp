#include "game/frontend/SettingsPanel.h"

#include "game/frontend/GameSettings.h"

namespace dt {

void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& type) {
    type.Field("soundBar", &SettingsPanel::soundBar, Required);
    type.Field("musicBar", &SettingsPanel::musicBar, Required);
    type.Field("muteLabel", &SettingsPanel::muteLabel, Required);
    type.Field("controlsLabel", &SettingsPanel::controlsLabel, Required);
    type.Field("cameraLabel", &SettingsPanel::cameraLabel, Required);
    type.Operation("SoundUp", &SettingsPanel::SoundUp);
    type.Operation("SoundDown", &SettingsPanel::SoundDown);
    type.Operation("MusicUp", &SettingsPanel::MusicUp);
    type.Operation("MusicDown", &SettingsPanel::MusicDown);
    type.Operation("ToggleMute", &SettingsPanel::ToggleMute);
    type.Operation("ToggleCameraBackground", &SettingsPanel::ToggleCameraBackground);
    type.Operation("SelectTouchControls", &SettingsPanel::SelectTouchControls);
    type.Operation("SelectTiltControls", &SettingsPanel::SelectTiltControls);
}

// Volume buttons step by a tenth.
void SettingsPanel::SoundUp() { GameSettings::Instance->SetSoundVolume(GameSettings::Instance->soundVolume + 0.1f); }
void SettingsPanel::SoundDown() { GameSettings::Instance->SetSoundVolume(GameSettings::Instance->soundVolume - 0.1f); }
void SettingsPanel::MusicUp() { GameSettings::Instance->SetMusicVolume(GameSettings::Instance->musicVolume + 0.1f); }
void SettingsPanel::MusicDown() { GameSettings::Instance->SetMusicVolume(GameSettings::Instance->musicVolume - 0.1f); }
void SettingsPanel::ToggleMute() { GameSettings::Instance->SetMute(!GameSettings::Instance->muteSound); }
void SettingsPanel::ToggleCameraBackground() {
    GameSettings::Instance->SetCameraBackground(!GameSettings::Instance->cameraBackground);
}
void SettingsPanel::SelectTouchControls() { GameSettings::Instance->SetControls(ControlsType::Simple); }
void SettingsPanel::SelectTiltControls() { GameSettings::Instance->SetControls(ControlsType::Accelerometer); }
DT_REGISTER_COMPONENT(SettingsPanel)

void SettingsPanel::Update() {
    const GameSettings* s = GameSettings::Instance.Get();
    if (!s) return;
    soundBar->SetValue(s->soundVolume);
    musicBar->SetValue(s->musicVolume);
    muteLabel->SetText(s->muteSound ? "MUTED" : "SOUND ON");
    controlsLabel->SetText(s->controlsType == ControlsType::Accelerometer ? "TILT" : "TOUCH");
    cameraLabel->SetText(s->cameraBackground ? "CAMERA ON" : "CAMERA OFF");
}

} // namespace dt

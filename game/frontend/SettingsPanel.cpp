#include "game/frontend/SettingsPanel.h"

#include "game/frontend/GameSettings.h"

namespace dt {

void SettingsPanel::Describe(TypeBuilder<SettingsPanel>& type) {
    type.Field("soundBar", &SettingsPanel::soundBar, Required);
    type.Field("musicBar", &SettingsPanel::musicBar, Required);
    type.Field("muteLabel", &SettingsPanel::muteLabel, Required);
    type.Field("controlsLabel", &SettingsPanel::controlsLabel, Required);
    type.Field("cameraLabel", &SettingsPanel::cameraLabel, Required);
}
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

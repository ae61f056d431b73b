/*
 * Opens and closes one dialog object and passes the player's pick on to GameSettings, keeping no
 * copy of the choice here.
 */
#include "game/frontend/ControlsChooser.h"

#include "game/frontend/GameSettings.h"

namespace dt {

void ControlsChooser::Describe(TypeBuilder<ControlsChooser>& type) {
    type.Field("controlsContainer", &ControlsChooser::controlsContainer, Required);
    type.Operation("OpenControlsChooser", &ControlsChooser::OpenControlsChooser);
    type.Operation("CloseControlsChooser", &ControlsChooser::CloseControlsChooser);
    type.Operation("SelectAcceleration", &ControlsChooser::SelectAcceleration);
    type.Operation("SelectSimpleControls", &ControlsChooser::SelectSimpleControls);
}
DT_REGISTER_COMPONENT(ControlsChooser)

void ControlsChooser::OpenControlsChooser() { controlsContainer->SetActive(true); }
void ControlsChooser::CloseControlsChooser() { controlsContainer->SetActive(false); }
// Both picks need a GameSettings instance to exist already. SetControls writes to the save store
// itself, so closing the dialog has nothing left to save.
void ControlsChooser::SelectAcceleration() { GameSettings::Instance->SetControls(ControlsType::Accelerometer); }
void ControlsChooser::SelectSimpleControls() { GameSettings::Instance->SetControls(ControlsType::Simple); }

} // namespace dt

/*
 * Moves a level through selection, play and end of game by switching container objects on and off.
 * OnCreate publishes the instance and sets up the carousel, and Start then puts the level in its
 * selection state. From there Load passes the carousel's index to one of two games and closes the
 * selection, and ShowEndGame replaces the HUD with the end panel.
 */
#include "game/frontend/VRSelect.h"

#include <algorithm>

#include "engine/core/Statics.h"
#include "game/drive/VRGame.h"
#include "game/taxi/TaxiGame.h"

namespace dt {

void VRSelect::Describe(TypeBuilder<VRSelect>& type) {
    type.Field("New", &VRSelect::New);
    type.Field("selectContainer", &VRSelect::selectContainer, Required);
    type.Field("gameContainer", &VRSelect::gameContainer, Required);
    type.Field("endGameContainer", &VRSelect::endGameContainer, Required);
    type.Field("ControlsChooser", &VRSelect::ControlsChooser, Required);
    type.Field("DDDSelect", &VRSelect::DDDSelect, Optional);
    type.Field("selectItems", &VRSelect::selectItems, RequiredNonEmpty);
    type.Operation("ShowSelect", &VRSelect::ShowSelect);
    type.Operation("SwitchRight", &VRSelect::SwitchRight);
    type.Operation("SwitchLeft", &VRSelect::SwitchLeft);
    type.Operation("ShowControlsChooser", &VRSelect::ShowControlsChooser);
    type.Operation("Load", &VRSelect::Load);
    type.Operation("CloseSelect", &VRSelect::CloseSelect);
    type.Operation("ShowEndGame", &VRSelect::ShowEndGame);
}
DT_REGISTER_COMPONENT(VRSelect)
DT_STATIC_RESET(VRSelect::Instance.Reset())

void VRSelect::OnCreate() {
    Instance = this;
    // Init gets the same list that the switch methods pass later; selectItems is registered as
    // non-empty, so there is a card to show.
    carousel.Init(selectItems);
}

void VRSelect::Start() { ShowSelect(); }

// Sets all four containers, so it gives the same screen from any state, including after the end of
// a game.
void VRSelect::ShowSelect() {
    selectContainer->SetActive(true);
    gameContainer->SetActive(false);
    endGameContainer->SetActive(false);
    ControlsChooser->SetActive(false);
}

void VRSelect::SwitchRight() { carousel.Right(selectItems); }
void VRSelect::SwitchLeft() { carousel.Left(selectItems); }

// Leaves the other containers alone, so the dialog opens over the current screen.
void VRSelect::ShowControlsChooser() { ControlsChooser->SetActive(true); }

void VRSelect::Load() {
    // The game opens first, while the selection screen is still up.
    if (New)
        TaxiGame::Instance->Open(carousel.Index());
    else
        VRGame::Instance->Open(carousel.Index());
    // With New set and the third card shown, TaxiGame has been given index 2 by now, and only then
    // does the HUD replace the selection.
    CloseSelect();
}

void VRSelect::CloseSelect() {
    selectContainer->SetActive(false);
    gameContainer->SetActive(true);
    if (DDDSelect) DDDSelect->SetActive(false);
}

void VRSelect::ShowEndGame() {
    gameContainer->SetActive(false);
    endGameContainer->SetActive(true);
}

} // namespace dt

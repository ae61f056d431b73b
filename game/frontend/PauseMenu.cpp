/*
 * Freezes and restores the game clock together with the objects that depend on the pause. isPaused
 * guards the pair, so savedTimeScale_ is meaningful only between a Pause and its Resume or
 * OnDestroy.
 */
#include "game/frontend/PauseMenu.h"

#include "engine/core/Time.h"

namespace dt {

void PauseMenu::Describe(TypeBuilder<PauseMenu>& type) {
    type.Field("panel", &PauseMenu::panel, Required);
    type.Field("pauseButton", &PauseMenu::pauseButton, Optional);
    type.Field("hideWhilePaused", &PauseMenu::hideWhilePaused, Optional);
    type.Field("showWhilePaused", &PauseMenu::showWhilePaused, Optional);
    type.Field("isPaused", &PauseMenu::isPaused);
    type.Operation("Pause", &PauseMenu::Pause);
    type.Operation("Resume", &PauseMenu::Resume);
    type.Operation("TogglePause", &PauseMenu::TogglePause);
}
DT_REGISTER_COMPONENT(PauseMenu)

void PauseMenu::Pause() {
    // A second Pause would save the 0 set by the first, and Resume would then leave the world
    // stopped.
    if (isPaused) return;
    panel->SetActive(true);
    // Must be read before the clock is set to 0; a game running at 0.5 returns to 0.5, not 1.
    savedTimeScale_ = Time::TimeScale();
    isPaused = true;
    Time::SetTimeScale(0);
    if (pauseButton) pauseButton->SetActive(false);
    if (hideWhilePaused) hideWhilePaused->SetActive(false);
    if (showWhilePaused) showWhilePaused->SetActive(true);
}

void PauseMenu::Resume() {
    // Without this, a Resume with no Pause before it would overwrite the current time scale.
    if (!isPaused) return;
    isPaused = false;
    Time::SetTimeScale(savedTimeScale_);
    if (pauseButton) pauseButton->SetActive(true);
    if (hideWhilePaused) hideWhilePaused->SetActive(true);
    if (showWhilePaused) showWhilePaused->SetActive(false);
    panel->SetActive(false);
}

void PauseMenu::TogglePause() {
    if (isPaused) Resume();
    else Pause();
}

// A level left from the pause panel (Restart, Menu) must not leave the next scene frozen.
void PauseMenu::OnDestroy() {
    if (isPaused) Time::SetTimeScale(savedTimeScale_);
}

} // namespace dt

#pragma once
// The in-level pause: Pause shows the panel and stops the world (time scale 0); Resume hides it
// and gives back the time scale it had. The panel's Restart and Menu buttons load a level; the
// pause button, Esc, back, a controller's Start and the window losing focus open it (through
// InputShortcuts in the level). TogglePause serves a key that both opens and closes it.
// While paused the HUD (`hideWhilePaused`) is hidden, so only the panel takes pointers, and an
// effect (`showWhilePaused`, e.g. particles that run on unscaled time) is shown.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class PauseMenu : public Behaviour {
public:
    Ref<SceneObject> panel;
    Ref<SceneObject> pauseButton;   // optional: the on-screen button, hidden while paused
    Ref<SceneObject> hideWhilePaused;   // optional: the HUD, out of the way of the panel
    Ref<SceneObject> showWhilePaused;   // optional: an effect that plays behind the panel
    bool isPaused = false;          // read-only

    static void Describe(TypeBuilder<PauseMenu>& type);
    void Pause();
    void Resume();
    void TogglePause();
    void OnDestroy() override;

private:
    float savedTimeScale_ = 1.0f;
};

} // namespace dt

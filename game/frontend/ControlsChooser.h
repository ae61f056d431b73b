#pragma once
// The controls dialog: the player picks touch or tilt steering, kept in GameSettings. Picking
// neither closes the dialog nor swaps the on-screen controls (the HUD's buttons do that).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class ControlsChooser : public Behaviour {
public:
    Ref<SceneObject> controlsContainer;   // the dialog

    static void Describe(TypeBuilder<ControlsChooser>& type);
    void OpenControlsChooser();
    void CloseControlsChooser();
    void SelectAcceleration();
    void SelectSimpleControls();
};

} // namespace dt

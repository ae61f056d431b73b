#pragma once
// The selection screen inside a level: a carousel of vehicle cards whose play button opens the
// driving game (or, in a taxi level, the taxi game) with the index of the card shown, then swaps
// the selection screen for the HUD. ShowEndGame swaps the HUD for the end-of-game panel.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/frontend/Carousel.h"

namespace dt {

class VRSelect : public Behaviour {
public:
    static inline Ref<VRSelect> Instance;   // the one created last

    bool New = false;                             // a taxi level: play opens the taxi game
    Ref<SceneObject> selectContainer;             // the selection screen
    Ref<SceneObject> gameContainer;               // the in-game HUD root
    Ref<SceneObject> endGameContainer;            // the end-of-game panel
    Ref<SceneObject> ControlsChooser;             // the controls dialog
    Ref<SceneObject> DDDSelect;                   // optional 3D showroom of the selection screen
    std::vector<Ref<SceneObject>> selectItems;    // one card per vehicle; index = vehicle index

    static void Describe(TypeBuilder<VRSelect>& type);
    void OnCreate() override;
    void Start() override;

    void ShowSelect();
    void SwitchRight();
    void SwitchLeft();
    void ShowControlsChooser();
    void Load();
    void CloseSelect();
    void ShowEndGame();

private:
    Carousel carousel;   // the index of the card shown
};

} // namespace dt

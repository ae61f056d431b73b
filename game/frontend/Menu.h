#pragma once
// The main menu: a carousel of game-mode cards and a play button that swaps the main-menu
// screen for the level-choice screen.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/frontend/Carousel.h"

namespace dt {

class Menu : public Behaviour {
public:
    Ref<SceneObject> ChooseLevel;          // the level-choice screen
    Ref<SceneObject> MenuLevel;            // the main-menu screen
    std::vector<Ref<SceneObject>> Modes;   // one card per game mode, at least one

    static void Describe(TypeBuilder<Menu>& type);
    void OnCreate() override;

    void Play();
    void SwitchRight();
    void SwitchLeft();

private:
    Carousel carousel;   // the index of the card shown
};

} // namespace dt

#pragma once
// The main menu: a carousel of game-mode cards and a play button that swaps the main-menu
// screen for the level-choice screen. The level list shows only the levels of the mode on the
// card (`levels`, with the mode index of each in `levelModes`). Back goes one screen back: an
// open dialog closes, the level list returns to the carousel, and on the carousel the quit
// confirmation opens (its Quit button ends the program).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/Carousel.h"

namespace dt {

class Menu : public Behaviour {
public:
    Ref<SceneObject> ChooseLevel;          // the level-choice screen
    Ref<SceneObject> MenuLevel;            // the main-menu screen
    std::vector<Ref<SceneObject>> Modes;   // one card per game mode, at least one
    std::vector<Ref<SceneObject>> levels;  // optional: the level buttons of the level-choice screen
    std::vector<int32_t> levelModes;       // the mode index of each level button
    std::vector<Ref<SceneObject>> dialogs; // optional: dialogs over the menu that Back closes first
    Ref<SceneObject> quitDialog;           // optional: the quit confirmation
    Ref<SceneObject> settingsPanel;        // optional: the settings panel (Back closes it too)
    Ref<TextLabel> levelHeading;           // optional: names the mode above the level list
    std::vector<std::string> modeTitles;   // the heading's text for each mode

    static void Describe(TypeBuilder<Menu>& type);
    void OnCreate() override;

    void Play();
    void SwitchRight();
    void SwitchLeft();
    void Back();
    void ShowModes();
    void CloseQuit();
    void OpenSettings();
    void Quit();

    int32_t ModeIndex() const { return carousel.Index(); }

private:
    Carousel carousel;   // the index of the card shown
};

} // namespace dt

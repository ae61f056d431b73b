/*
 * Switches the main menu between two screens, with optional panels and dialogs on top. The
 * carousel is set up from Modes in OnCreate and holds the mode index; switching cards changes only
 * that index, and Play reads it to filter the level buttons and pick the heading. Play and
 * ShowModes are opposites, each showing one screen and hiding the other. Back undoes one layer per
 * call and returns as soon as it has closed something.
 */
#include "game/frontend/Menu.h"

#include "engine/platform/Application.h"
#include "engine/ui/Widgets.h"

namespace dt {

void Menu::Describe(TypeBuilder<Menu>& type) {
    type.Field("ChooseLevel", &Menu::ChooseLevel, Required);
    type.Field("MenuLevel", &Menu::MenuLevel, Required);
    type.Field("Modes", &Menu::Modes, RequiredNonEmpty);
    type.Field("levels", &Menu::levels, Optional);
    type.Field("levelModes", &Menu::levelModes, Optional);
    type.Field("dialogs", &Menu::dialogs, Optional);
    type.Field("quitDialog", &Menu::quitDialog, Optional);
    type.Field("settingsPanel", &Menu::settingsPanel, Optional);
    type.Field("levelHeading", &Menu::levelHeading, Optional);
    type.Field("modeTitles", &Menu::modeTitles, Optional);
    type.Operation("Play", &Menu::Play);
    type.Operation("SwitchRight", &Menu::SwitchRight);
    type.Operation("SwitchLeft", &Menu::SwitchLeft);
    type.Operation("Back", &Menu::Back);
    type.Operation("ShowModes", &Menu::ShowModes);
    type.Operation("CloseQuit", &Menu::CloseQuit);
    type.Operation("OpenSettings", &Menu::OpenSettings);
    type.Operation("Quit", &Menu::Quit);
}
DT_REGISTER_COMPONENT(Menu)

void Menu::OnCreate() {
    carousel.Init(Modes);
}

void Menu::Play() {
    // Each level button shows only under its own mode; one without a mode entry always shows.
    for (size_t i = 0; i < levels.size(); ++i) {
        // With levelModes {0, 0, 1}, four levels and index 1, buttons 0 and 1 hide, 2 matches, and
        // 3 shows because it has no entry.
        const bool shown = i >= levelModes.size() || levelModes[i] == carousel.Index();
        if (levels[i]) levels[i]->SetActive(shown);
    }
    // A mode without a title leaves the heading's earlier text in place.
    if (levelHeading && carousel.Index() < static_cast<int64_t>(modeTitles.size()))
        levelHeading->SetText(At(modeTitles, carousel.Index()));
    ChooseLevel->SetActive(true);
    MenuLevel->SetActive(false);
}

void Menu::SwitchRight() { carousel.Right(Modes); }
void Menu::SwitchLeft() { carousel.Left(Modes); }

void Menu::ShowModes() {
    ChooseLevel->SetActive(false);
    MenuLevel->SetActive(true);
}

void Menu::Back() {
    // The quit confirmation is tested first, so a second Back cancels it.
    if (quitDialog && quitDialog->ActiveSelf()) {
        CloseQuit();
        return;
    }
    if (settingsPanel && settingsPanel->ActiveSelf()) {
        settingsPanel->SetActive(false);
        return;
    }
    // ActiveInHierarchy skips a dialog whose own flag is on but whose parent is hidden; closing
    // that one would use up a Back with nothing changing on screen.
    for (const auto& d : dialogs)
        if (d && d->ActiveInHierarchy()) {
            d->SetActive(false);
            return;
        }
    if (ChooseLevel->ActiveSelf()) {
        ShowModes();
        return;
    }
    if (quitDialog) quitDialog->SetActive(true);
}

void Menu::CloseQuit() {
    if (quitDialog) quitDialog->SetActive(false);
}

void Menu::OpenSettings() {
    if (settingsPanel) settingsPanel->SetActive(true);
}

void Menu::Quit() { Application::Quit(); }

} // namespace dt

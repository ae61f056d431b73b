#include "game/frontend/Menu.h"

#include <algorithm>

namespace dt {

void Menu::Describe(TypeBuilder<Menu>& type) {
    type.Field("ChooseLevel", &Menu::ChooseLevel, Required);
    type.Field("MenuLevel", &Menu::MenuLevel, Required);
    type.Field("Modes", &Menu::Modes, RequiredNonEmpty);
    type.Operation("Play", &Menu::Play);
    type.Operation("SwitchRight", &Menu::SwitchRight);
    type.Operation("SwitchLeft", &Menu::SwitchLeft);
}
DT_REGISTER_COMPONENT(Menu)

void Menu::OnCreate() {
    carousel.Init(Modes);
}

void Menu::Play() {
    ChooseLevel->SetActive(true);
    MenuLevel->SetActive(false);
}

void Menu::SwitchRight() { carousel.Right(Modes); }
void Menu::SwitchLeft() { carousel.Left(Modes); }

} // namespace dt

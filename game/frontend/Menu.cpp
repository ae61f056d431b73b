#include "game/frontend/Menu.h"

#include <algorithm>

namespace dt {

void Menu::Describe(TypeBuilder<Menu>& type) {
    type.Field("ChooseLevel", &Menu::ChooseLevel, Required);
    type.Field("MenuLevel", &Menu::MenuLevel, Required);
    type.Field("Modes", &Menu::Modes, Required);
    type.Operation("Play", &Menu::Play);
    type.Operation("SwitchRight", &Menu::SwitchRight);
    type.Operation("SwitchLeft", &Menu::SwitchLeft);
}
DT_REGISTER_COMPONENT(Menu)

void Menu::OnCreate() {
    maxIndex = static_cast<int32_t>(std::min<size_t>(Modes.size(), INT32_MAX)) - 1;
    At(Modes, 0)->SetActive(true);
}

void Menu::Play() {
    ChooseLevel->SetActive(true);
    MenuLevel->SetActive(false);
}

void Menu::SwitchRight() { ShowCard(itemIndex == maxIndex ? 0 : itemIndex + 1); }
void Menu::SwitchLeft() { ShowCard(itemIndex == 0 ? maxIndex : itemIndex - 1); }

void Menu::ShowCard(int32_t newIndex) {
    const int32_t old = itemIndex;
    itemIndex = newIndex;
    At(Modes, old)->SetActive(false);
    At(Modes, itemIndex)->SetActive(true);
}

} // namespace dt

/*
 * Two components on top of the named inputs: one writes an axis while an on-screen control is
 * held, the other polls a button every update and runs its bindings on a press. Both meet the
 * devices only through Input's shared names.
 */
#include "engine/input/Input.h"
#include "engine/input/InputShortcut.h"
#include "engine/input/TouchAxis.h"

namespace dt {

void TouchAxis::Describe(TypeBuilder<TouchAxis>& type) {
    type.Field("axis", &TouchAxis::axis);
    type.Field("value", &TouchAxis::value);
    type.Operation("Press", &TouchAxis::Press);
    type.Operation("Release", &TouchAxis::Release);
}
DT_REGISTER_COMPONENT(TouchAxis)

void TouchAxis::Press() {
    held_ = true;
    Input::SetAxis(axis, value);
}

void TouchAxis::Release() {
    // Without this check, a release that had no press would zero an axis another writer is
    // holding.
    if (!held_) return;
    held_ = false;
    Input::SetAxis(axis, 0.0f);
}

// An axis keeps its last value, so a pedal hidden while held would otherwise stay pressed.
void TouchAxis::OnDisable() { Release(); }

void InputShortcut::Describe(TypeBuilder<InputShortcut>& type) {
    type.Field("button", &InputShortcut::button);
    type.Field("onPressed", &InputShortcut::onPressed);
    type.Field("onlyWhileActive", &InputShortcut::onlyWhileActive);
    type.Field("notWhileActive", &InputShortcut::notWhileActive);
}
DT_REGISTER_COMPONENT(InputShortcut)

bool InputShortcut::Armed() const {
    // An unset reference never blocks, here or in the list below.
    if (onlyWhileActive && !onlyWhileActive->ActiveInHierarchy()) return false;
    for (const auto& blocker : notWhileActive)
        if (blocker && blocker->ActiveInHierarchy()) return false;
    return true;
}

void InputShortcut::Update() {
    if (!Input::GetButtonDown(button) || !Armed()) return;
    RunBindings(onPressed);
}

} // namespace dt

/*
 * Hands the key's picture to the driving game once, then keeps the optional hint matched to
 * isStart every frame.
 */
#include "game/drive/Lever.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/drive/VRGame.h"

namespace dt {

void Lever::Describe(TypeBuilder<Lever>& type) { type.Field("hint", &Lever::hint, Optional); }
DT_REGISTER_COMPONENT(Lever)

void Lever::Start() {
    SpriteImage* picture = GetComponent<SpriteImage>();
    if (!picture) throw std::runtime_error("no SpriteImage on its object");
    VRGame::Instance->SetLeverSprite(picture);
}

void Lever::Update() {
    if (!hint || !VRGame::Instance) return;
    const bool waiting = !VRGame::Instance->isStart;
    // Called only on a change; GameOver clears isStart, so the caption returns after a finished
    // game too.
    if (hint->ActiveSelf() != waiting) hint->SetActive(waiting);
}

} // namespace dt

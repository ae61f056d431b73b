#include "game/drive/Lever.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/drive/VRGame.h"

namespace dt {

void Lever::Describe(TypeBuilder<Lever>&) {}
DT_REGISTER_COMPONENT(Lever)

void Lever::Start() {
    SpriteImage* picture = GetComponent<SpriteImage>();
    if (!picture) throw std::runtime_error("no SpriteImage on its object");
    VRGame::Instance->SetLeverSprite(picture);
}

} // namespace dt

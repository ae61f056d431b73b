#pragma once
// The dashboard's ignition key: on its first tick it hands its own picture to the driving game,
// which shows the "on" picture there when the key is turned (VRGame::Engine). Its optional
// `hint` (the "Turn the key" caption) shows until the game has started.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Lever : public Behaviour {
public:
    Ref<SceneObject> hint;

    static void Describe(TypeBuilder<Lever>& type);
    void Start() override;
    void Update() override;
};

} // namespace dt

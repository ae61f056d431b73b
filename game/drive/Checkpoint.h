#pragma once
// One gate of the checkpoint game. Entering it with the car tagged "Player" reports to the
// driving game, which accepts only the gate that is next in order. While the game runs, the
// gate's sign turns toward the current main camera.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class VRGame;

class Checkpoint : public Behaviour {
public:
    Ref<SceneObject> billBoardObject;   // the gate's sign

    static void Describe(TypeBuilder<Checkpoint>& type);
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Ref<VRGame> GS;
};

} // namespace dt

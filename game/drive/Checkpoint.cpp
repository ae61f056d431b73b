/*
 * Passes the player's trigger entries to the VRGame instance fetched in Start, handing over its
 * own scene object to identify the gate.
 */
#include "game/drive/Checkpoint.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/drive/VRGame.h"

namespace dt {

void Checkpoint::Describe(TypeBuilder<Checkpoint>& type) {
    type.Field("billBoardObject", &Checkpoint::billBoardObject, Required);
}

void Checkpoint::Start() { GS = VRGame::Instance; }

void Checkpoint::Update() {
    // Until isStart is set, the sign keeps its orientation.
    if (GS->isStart) billBoardObject->GetTransform().LookAt(Camera::Main()->GetTransform().Position());
}

void Checkpoint::OnTriggerEnter(Collider& other) {
    if (other.Object().CompareTag("Player")) GS->NextCheckpoint(&Object());
}

DT_REGISTER_COMPONENT(Checkpoint)

} // namespace dt

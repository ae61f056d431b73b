/*
 * Counts game time down after SetTimer and then reactivates the item; isSpawn is the switch,
 * cleared when PickUpItem::Take calls SetTimer and set again once the item is back.
 */
#include "game/drive/PickUpItemsSpawn.h"

#include "engine/core/Time.h"

namespace dt {

void PickUpItemsSpawn::Describe(TypeBuilder<PickUpItemsSpawn>& type) {
    type.Field("itemModel", &PickUpItemsSpawn::itemModel, Required);
    type.Field("timeToRespawn", &PickUpItemsSpawn::timeToRespawn);
    type.Field("respawnTimer", &PickUpItemsSpawn::respawnTimer);
    type.Field("isSpawn", &PickUpItemsSpawn::isSpawn);
    type.Operation("SetTimer", &PickUpItemsSpawn::SetTimer);
    type.Operation("UpdateTimer", &PickUpItemsSpawn::UpdateTimer);
}

// Overrides the configured flag, so no timer runs before the first pick-up.
void PickUpItemsSpawn::Start() { isSpawn = true; }

void PickUpItemsSpawn::Update() {
    if (!isSpawn) UpdateTimer();
}

void PickUpItemsSpawn::SetTimer() {
    isSpawn = false;
    respawnTimer = timeToRespawn;
}

void PickUpItemsSpawn::UpdateTimer() {
    // With timeToRespawn at 0, the first UpdateTimer after the pick-up already restores the item.
    if (respawnTimer > 0) {
        respawnTimer -= Time::DeltaTime();
    } else {
        // Back on the first frame after the timer reached 0.
        isSpawn = true;
        itemModel->SetActive(true);
    }
}

DT_REGISTER_COMPONENT(PickUpItemsSpawn)

} // namespace dt

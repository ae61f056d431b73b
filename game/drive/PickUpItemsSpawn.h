#pragma once
// The respawn timer of one pick-up: brings its item back `timeToRespawn` seconds of game time
// after it was taken. It must sit on an object that stays active while the item is hidden.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class PickUpItemsSpawn : public Behaviour {
public:
    Ref<SceneObject> itemModel;   // the item to bring back
    float timeToRespawn = 0;      // seconds
    float respawnTimer = 0;       // seconds left until the item reappears
    bool isSpawn = false;         // the item is present; the timer runs only while clear

    static void Describe(TypeBuilder<PickUpItemsSpawn>& type);
    void Start() override;
    void Update() override;

    void SetTimer();
    void UpdateTimer();
};

} // namespace dt

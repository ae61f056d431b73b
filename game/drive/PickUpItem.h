#pragma once
// A pick-up in the city: one item in a collect game, a jerrycan (fuel) in every other kind of
// game. It shows a picture chosen at random on its first tick and, while the game runs, faces
// the camera, or bobs between two heights and spins. Taken by the car tagged "Player"; its
// spawner brings it back later.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/WorldSprite.h"
#include "engine/render/Sprite.h"
#include "game/drive/PickUpItemsSpawn.h"

namespace dt {

class VRGame;

class PickUpItem : public Behaviour {
public:
    Ref<PickUpItemsSpawn> ItemSpawn;                      // the respawn timer of this item
    Ref<WorldSprite> itemSprite;                          // the item's picture
    std::vector<std::shared_ptr<Sprite>> pickUpItemViews; // pictures to choose from (at least one)
    bool isBillBoard = false;   // faces the camera (and neither bobs nor spins)
    bool isRotate = false;      // spins about its own up axis
    bool isMoved = false;       // bobs up and down
    float speedRotation = 0;    // hundreds of degrees per second
    float speedMove = 0;        // units per second
    float minHeight = 0;        // local heights where the bob turns
    float maxHeight = 0;

    static void Describe(TypeBuilder<PickUpItem>& type);
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    void RandomPickUpItem();
    void AnimationSprite2d();
    void PickUpThisItem();

private:
    // Hides the item and starts its spawner's timer.
    void Take();

    Ref<VRGame> GS;
    Vector3 direction{0, 0, 0};    // current bob direction
    Ref<Transform> cameraTransform;   // the main camera of the first tick
};

} // namespace dt

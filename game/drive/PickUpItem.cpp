/*
 * Runs one pick-up: Start draws its picture and keeps the main camera, Update animates it while
 * the driving game runs, and the trigger handler credits the game, plays a sound and hides it.
 * Hiding goes through Take, which starts the spawner's timer. The spawner later reactivates the
 * same object, so its fields carry over from one appearance to the next.
 */
#include "game/drive/PickUpItem.h"

#include "engine/core/Random.h"
#include "engine/core/SafeMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/audio/VRAudioPlayer.h"
#include "engine/core/DesignerData.h"
#include "game/drive/VRGame.h"

namespace dt {

void PickUpItem::Describe(TypeBuilder<PickUpItem>& type) {
    type.Field("ItemSpawn", &PickUpItem::ItemSpawn, Required);
    type.Field("itemSprite", &PickUpItem::itemSprite, Required);
    type.Field("pickUpItemViews", &PickUpItem::pickUpItemViews, RequiredNonEmpty);
    type.Field("isBillBoard", &PickUpItem::isBillBoard);
    type.Field("isRotate", &PickUpItem::isRotate);
    type.Field("isMoved", &PickUpItem::isMoved);
    type.Field("speedRotation", &PickUpItem::speedRotation);
    type.Field("speedMove", &PickUpItem::speedMove);
    type.Field("minHeight", &PickUpItem::minHeight);
    type.Field("maxHeight", &PickUpItem::maxHeight);
    type.Operation("RandomPickUpItem", &PickUpItem::RandomPickUpItem);
    type.Operation("AnimationSprite2d", &PickUpItem::AnimationSprite2d);
    type.Operation("PickUpThisItem", &PickUpItem::PickUpThisItem);
}

void PickUpItem::Start() {
    GS = VRGame::Instance;
    RandomPickUpItem();   // once in the item's life: a respawned item keeps its picture
    // Without a main camera this stays unset, which suits only items with isBillBoard off, as that
    // branch dereferences it.
    if (Ref<Camera> main = Camera::Main()) cameraTransform = &main->GetTransform();
}

void PickUpItem::Update() {
    if (GS->isStart) AnimationSprite2d();
}

void PickUpItem::RandomPickUpItem() {
    if (pickUpItemViews.empty()) throw ConfigurationFault("field 'pickUpItemViews' is empty (at least one sprite)");
    // The size is capped before the cast so that it fits int32_t.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(pickUpItemViews.size(), INT32_MAX));
    itemSprite->sprite = At(pickUpItemViews, Random::Range(0, count));
}

void PickUpItem::AnimationSprite2d() {
    Transform& t = GetTransform();
    if (isBillBoard) {
        t.LookAt(cameraTransform->Position());
        return;
    }
    if (isMoved) {
        const float height = t.LocalPosition().y;
        // The direction changes only at or past a bound and holds in between. With bounds 1 and 2,
        // an item that rises to 2.01 turns there, so it can overshoot by up to one frame's step.
        if (height <= minHeight) direction = Vector3(0, 1, 0);
        else if (height >= maxHeight) direction = Vector3(0, -1, 0);
        t.Translate(direction * Time::DeltaTime() * speedMove, Space::Self);
    }
    // A speedRotation of 0.9 gives 90 degrees per second.
    if (isRotate) t.Rotate(Vector3(0, 1, 0), Time::DeltaTime() * 100.0f * speedRotation, Space::Self);
}

void PickUpItem::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    if (GS->gameType == GameType::CollectedItem) {
        PickUpThisItem();
        return;
    }
    // A jerrycan; the driving game clamps an overfilled tank on its next fuel step.
    GS->IncraseFuelValue();
    VRAudioPlayer::Instance->PlaySound(GS->pickUpItemSound);
    Take();
}

void PickUpItem::PickUpThisItem() {
    GS->IncraseCountPickUpItems();
    VRAudioPlayer::Instance->PlaySound(GS->pickUpItemSound);
    Take();
}

void PickUpItem::Take() {
    // SetTimer clears the spawner's isSpawn, which is what makes its Update count; without it the
    // hidden item would stay hidden.
    ItemSpawn->SetTimer();
    Object().SetActive(false);
}

DT_REGISTER_COMPONENT(PickUpItem)

} // namespace dt

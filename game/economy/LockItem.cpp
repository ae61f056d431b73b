/*
 * Keeps a card's unlocked flag, its stored copy and its overlay in step. InitLockItem picks up the
 * controller, builds the storage key and reads the state; later calls also offer the item to the
 * controller and apply the state. Unlock and Lock write the flag, then the store, then the
 * overlay, and Buy ends in Unlock. The controller waits for adverts on behalf of a Simple item by
 * hooking Unlock to the watched-video notification, so Unlock also removes that hook.
 */
#include "game/economy/LockItem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "game/ads/AdsManager.h"
#include "game/economy/RewardedVideoController.h"

namespace dt {

void LockItem::Describe(TypeBuilder<LockItem>& type) {
    type.Field("typeLock", &LockItem::typeLock)
        .Field("lockOnStart", &LockItem::lockOnStart)
        .Field("available", &LockItem::available)
        .Field("useGlobalLock", &LockItem::useGlobalLock)
        .Field("itemIndex", &LockItem::itemIndex)
        .Field("realIndex", &LockItem::realIndex)
        .Field("localLockUI", &LockItem::localLockUI)
        .Field("RVC", &LockItem::RVC)
        .Field("isInitialized", &LockItem::isInitialized)
        .Field("price", &LockItem::price)
        .Field("storageKey", &LockItem::storageKey);
    type.Operation("InitLockItem", &LockItem::InitLockItem)
        .Operation("ShowLockDialog", &LockItem::ShowLockDialog)
        .Operation("Unlock", &LockItem::Unlock)
        .Operation("Lock", &LockItem::Lock)
        .Operation("Buy", &LockItem::Buy);
}
DT_REGISTER_COMPONENT(LockItem)
DT_STATIC_RESET(LockItem::ResetStatics())

std::string LockItem::KeyFor(TypeOfLock type, int32_t index) {
    // The prefixes differ, so a Shop and a Simple item may share a number: 12 gives
    // "shopitem_12_quantity" or "lockitem_12".
    return type == TypeOfLock::Shop ? "shopitem_" + std::to_string(index) + "_quantity"
                                    : "lockitem_" + std::to_string(index);
}

void LockItem::OnEnable() {
    InitLockItem();
    // After every watched video the item reads its state again and hands itself to the
    // controller again.
    if (useGlobalLock) AdsManager::OnRewardedVideoShown.Add(this, &LockItem::InitLockItem);
}

void LockItem::OnDisable() {
    // While a scene is torn down the controller may already be gone: nothing is left to hide.
    if (RVC) {
        RVC->CloseLockUI(typeLock);
        RVC->ClearLockItem();
    }
    if (useGlobalLock) AdsManager::OnRewardedVideoShown.Remove(this, &LockItem::InitLockItem);
}

void LockItem::InitLockItem() {
    RVC = RewardedVideoController::Instance;
    storageKey = KeyFor(typeLock, itemIndex);
    available = SaveStore::Of(Object().GetEngine()).GetInt(storageKey, 0) == 1;
    // The first call must stop here, before any use of the controller's current item or the
    // overlays. The controller makes such a call while it is still numbering its table.
    if (!isInitialized) {
        isInitialized = true;
        return;
    }
    // This comes before Unlock so that a hook added here for a self-unlocking Simple item is
    // withdrawn again at once.
    if (useGlobalLock) RVC->SetLockItem(*this);
    if (!lockOnStart) {
        Unlock();
        return;
    }
    if (available) return;
    available = false;
    // A missing key or any value other than 1 is written back as a plain 0.
    SaveStore::Of(Object().GetEngine()).SetInt(storageKey, 0);
    UpdateLockUI(false);
}

void LockItem::UpdateLockUI(bool flag) {
    if (useGlobalLock) {
        if (RVC) RVC->UpdateLockUI(typeLock, flag);
        return;
    }
    // The overlay is active exactly when the item is locked, hence the inverted flag.
    if (localLockUI) localLockUI->SetActive(!flag);
    else Log::Warning("Item's local LockUI not found!");
}

void LockItem::ShowLockDialog() {
    if (!RVC) return;
    RVC->SetLockItem(*this);
    if (typeLock == TypeOfLock::Shop) RVC->ShowShopLockDialog();
    else RVC->ShowSimpleLockDialog();
}

void LockItem::Unlock() {
    available = true;
    // Stored before the notification is raised, so a listener that reads the store already finds
    // 1.
    SaveStore::Of(Object().GetEngine()).SetInt(storageKey, 1);
    UpdateLockUI(true);
    AdsManager::OnRewardedVideoShown.Remove(this, &LockItem::Unlock);
    if (!OnLockItemUnlock.Empty()) OnLockItemUnlock.Raise();
}

void LockItem::Lock() {
    available = false;
    SaveStore::Of(Object().GetEngine()).SetInt(storageKey, 0);
    UpdateLockUI(false);
}

void LockItem::Buy() {
    // A balance equal to the price is enough. The index -1 below keeps vehicle multipliers out of
    // the debit: a price of 100 changes the balance by -100.
    if (RVC->currency < price) return;
    // The debit saturates: the negation of the lowest 32-bit price does not fit.
    RVC->AddCurrency(SaturatingSub(0, price), -1);
    Unlock();
}

} // namespace dt

#pragma once
// A lockable vehicle card. A Simple item is unlocked by a rewarded video, a Shop item is bought
// with currency; the unlocked state is stored under "lockitem_N" or "shopitem_N_quantity" (1
// unlocked, anything else locked). While locked, an overlay stands over the card: the
// controller's shared overlay of the item's kind (global lock, and the item becomes the
// controller's current item whenever it is shown) or the item's own `localLockUI`.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Notification.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/economy/EconomyTypes.h"

namespace dt {

class RewardedVideoController;

class LockItem : public Behaviour {
public:
    TypeOfLock typeLock = TypeOfLock::Simple;
    bool lockOnStart = false;     // false: the item unlocks itself on every full initialisation
    bool available = false;       // unlocked
    bool useGlobalLock = true;    // the controller's shared overlay (true) or localLockUI (false)
    int32_t itemIndex = 0;        // number in the storage key; set by the controller at start-up
    int32_t realIndex = 0;        // position number; chooses the multiplier shown
    Ref<SceneObject> localLockUI;
    Ref<RewardedVideoController> RVC;   // the controller, taken at every initialisation
    bool isInitialized = false;   // the first initialisation only reads the stored state
    int32_t price = 100;          // price of a Shop item

    template <class T>
    static void AddOnUnlock(T* target, void (T::*fn)()) { OnLockItemUnlock.Add(target, fn); }
    template <class T>
    static void RemoveOnUnlock(T* target, void (T::*fn)()) { OnLockItemUnlock.Remove(target, fn); }
    static int AddOnUnlock(std::function<void()> fn) { return OnLockItemUnlock.Add(std::move(fn)); }
    static void RemoveOnUnlock(int id) { OnLockItemUnlock.Remove(id); }

    static void Describe(TypeBuilder<LockItem>& type);
    void OnEnable() override;
    void OnDisable() override;

    // Reads the stored state; from the second call on it also applies it (current item,
    // unlock, or lock with the overlay shown).
    void InitLockItem();
    // Shows the lock overlay when `flag` is false, hides it when true.
    void UpdateLockUI(bool flag);
    void ShowLockDialog();
    void Unlock();
    void Lock();
    // Pays the price (when the balance covers it) and unlocks. A derived item may buy otherwise.
    virtual void Buy();

    const std::string& StorageKey() const { return storageKey; }
    static std::string KeyFor(TypeOfLock type, int32_t index);
    static void ResetStatics() { OnLockItemUnlock.Clear(); }

private:
    static inline Notification OnLockItemUnlock;   // raised on every unlock
    std::string storageKey;
};

} // namespace dt

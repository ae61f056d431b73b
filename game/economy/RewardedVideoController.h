#pragma once
// The economy controller: the soft-currency balance (stored under "shopcurrency") and the
// per-vehicle reward multipliers; the lock-item table, which it numbers and prices at start-up;
// the three dialogs (unlock by video, buy with currency, collect a time-based reward); the
// rewarded-video handlers; the video reward, which grows with every shop vehicle bought; and
// the countdown texts of the time-based rewards.
//
// One rewarded video pays either the unlock of the current lock item or the reward of the
// current time-based item: each dialog's yes withdraws the other's handler before it asks for
// the video.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Notification.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/economy/EconomyTypes.h"
#include "game/economy/ListOfList.h"

namespace dt {

class LockItem;
class TimeBasedItem;

class RewardedVideoController : public Behaviour {
public:
    static inline Ref<RewardedVideoController> Instance;   // the controller created last
    static inline const std::string CurrencyKey = "shopcurrency";

    // Balance.
    bool debug = false;               // a stored balance of exactly 0 becomes 100000 at start-up
    bool useCustomCurrency = false;   // a player with no stored balance starts with `currency`
    int32_t currency = 0;             // the balance; before start-up the designer's starting balance
    bool dontUseMultipliers = false;  // reward multipliers off everywhere
    std::vector<float> itemsRewardMultiplier{1.0f, 1.25f, 1.25f, 2.0f, 3.0f, 4.0f, 5.0f};   // by vehicle index
    Ref<TextLabel> currencyLabel;     // shows the balance

    // Lock items, dialogs and rewards.
    bool noLockItems = false;            // the table is not numbered at start-up
    Ref<LockItem> currentLockItem;       // written only by SetLockItem / ClearLockItem
    std::vector<ListOfList> lockItems;   // groups of entries, in the designer's order
    bool autogenerateShopPrices = false;
    Ref<TextLabel> multiplierLabel;      // optional; its parent object is the multiplier panel
    Ref<TextLabel> currentLockItemPriceLabel;
    Ref<TextLabel> buyPriceLabel;        // the price as a debit
    Ref<SceneObject> simpleLockUI;       // shared overlay of video-unlock items
    Ref<SceneObject> simpleLockDialogUI;
    Ref<SceneObject> shopLockUI;         // shared overlay of shop items
    Ref<SceneObject> shopLockDialogUI;
    Ref<SceneObject> rewardDialogUI;
    Ref<TextLabel> rewardAmountLabel;
    int32_t videoRewardAmount = 2000;    // the base; recomputed at start-up and after each purchase
    int32_t freeRewardAmount = 500;      // replaced at start-up by a quarter of the video reward
    std::shared_ptr<SoundClip> successSound;
    std::shared_ptr<SoundClip> denySound;

    static void Describe(TypeBuilder<RewardedVideoController>& type);
    void OnCreate() override;
    void Start() override;
    void OnDisable() override;

    // Balance. AddCurrency credits `value` (negative debits) times the multiplier of vehicle
    // `itemIndex` (1 for -1, for an index outside the table, or with multipliers off),
    // saturating at the 32-bit limits; stores and shows the balance. Returns `value` for index
    // -1, else the amount.
    int32_t AddCurrency(int32_t value, int32_t itemIndex);
    // The multiplier at `itemIndex` truncated toward zero; an index outside the table faults.
    int32_t GetItemRewardMultiplierByIndex(int32_t itemIndex) const;
    bool CanBuy(int32_t price) const { return currency >= price; }
    void SaveCurrency();
    void UpdateCurrencyUI();

    // Rewards without an advert.
    void FreeReward();
    void VideoReward();

    // Lock items.
    void SetLockItem(LockItem& item);
    void ClearLockItem();
    // Shows the shared overlay of that kind when `flag` is false, hides it when true.
    void UpdateLockUI(TypeOfLock typeLock, bool flag);
    void CloseLockUI(TypeOfLock typeLock);
    void ShowSimpleLockDialog();
    void ShowShopLockDialog();
    void CloseSimpleLockDialog();
    void CloseShopLockDialog();
    void SimpleLockDialogYes();
    void ShopLockDialogYes();

    // Time-based rewards.
    void SetTimeBasedItem(TimeBasedItem& item);
    void ClearTimeBasedItem();
    void ShowRewardDialog(TypeOfReward rewardType);
    void CloseRewardDialog();
    void RewardDialogYes();
    // "1h:02m" above one hour, else "59m:59s" (minutes not capped); whole seconds, truncated.
    static std::string SecondsToTime(float seconds);

    // Adverts, labels, sounds.
    void ShowVideoBanner();
    void CheckForVideoAds();
    // "+value", or "+videoRewardAmount" for -1.
    void UpdateRewardLabel(int32_t value);
    void CheckForVideoRewardIncrease();
    void PlaySound(const std::shared_ptr<SoundClip>& clip);
    void PlaySuccess();
    void PlayDeny();
    void InitAudioSource();
    void InitListItems();
    void InitLockItems();

    const std::vector<Ref<LockItem>>& ShopItems() const { return shopItems; }
    TimeBasedItem* CurrentTimeBasedItem() const;
    AudioSource* Source() const { return aSource.Get(); }

    template <class T>
    static void AddOnLoad(T* target, void (T::*fn)()) { OnRewardedVideoControllerLoad.Add(target, fn); }
    template <class T>
    static void RemoveOnLoad(T* target, void (T::*fn)()) { OnRewardedVideoControllerLoad.Remove(target, fn); }
    static void ResetStatics();

private:
    void InitBalance();
    SceneObject* MultiplierPanel() const;

    Ref<TimeBasedItem> currentTimeBasedItem;
    Ref<AudioSource> aSource;   // created at start-up on this object
    static inline Notification OnRewardedVideoControllerLoad;   // raised on the first tick
    std::vector<Ref<LockItem>> shopItems;   // the Shop entries of the table, in table order
    int32_t startVideoRewardAmount = 0;     // the designer's videoRewardAmount
    TypeOfReward currentRewardType = TypeOfReward::Free;
    int32_t startCurrency = 0;              // the designer's `currency`, captured at start-up
    int32_t savedCurrency = 0;              // the balance as last read from or written to the store
};

} // namespace dt

/*
 * Holds the currency balance, pays free and video rewards, and tracks which lock item or timed
 * reward a watched video should serve. OnCreate fixes the base reward, numbers and prices the lock
 * table, and then loads the balance; prices and the growing video reward both derive from that
 * base. AddCurrency changes, saves and redraws the balance in one go. The dialogs work on a
 * current lock item and a current timed item. Setting either may hook a handler to the
 * watched-video notification and clearing it removes that handler, so the references must not be
 * reset directly.
 */
#include "game/economy/RewardedVideoController.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "game/ads/AdsManager.h"
#include "engine/core/DesignerData.h"
#include "game/economy/LockItem.h"
#include "game/economy/TimeBasedItem.h"

namespace dt {

using RVC = RewardedVideoController;

namespace {

// Pairs a notification with the controller method to run, so that adding and removing walk the
// same table and cannot drift apart.
struct AdvertHandler {
    Notification* notification;
    void (RVC::*fn)();
};

// Added at creation in this order, taken out when the controller is disabled: on a watched
// video the success sound and the three dialogs closed; when a rewarded advert ends, earned or
// not, the deny sound and the dialogs closed.
const std::array<AdvertHandler, 8>& AdvertHandlers() {
    static const std::array<AdvertHandler, 8> handlers{{
        {&AdsManager::OnRewardedVideoShown, &RVC::PlaySuccess},
        {&AdsManager::OnRewardedVideoShown, &RVC::CloseRewardDialog},
        {&AdsManager::OnRewardedVideoShown, &RVC::CloseSimpleLockDialog},
        {&AdsManager::OnRewardedVideoShown, &RVC::CloseShopLockDialog},
        {&AdsManager::OnRewardedVideoShown_Lock, &RVC::PlayDeny},
        {&AdsManager::OnRewardedVideoShown_Lock, &RVC::CloseRewardDialog},
        {&AdsManager::OnRewardedVideoShown_Lock, &RVC::CloseSimpleLockDialog},
        {&AdsManager::OnRewardedVideoShown_Lock, &RVC::CloseShopLockDialog},
    }};
    return handlers;
}

} // namespace

void RVC::Describe(TypeBuilder<RVC>& type) {
    type.Field("debug", &RVC::debug)
        .Field("useCustomCurrency", &RVC::useCustomCurrency)
        .Field("currency", &RVC::currency)
        .Field("dontUseMultipliers", &RVC::dontUseMultipliers)
        .Field("itemsRewardMultiplier", &RVC::itemsRewardMultiplier)
        .Field("currencyLabel", &RVC::currencyLabel, Required)
        .Field("noLockItems", &RVC::noLockItems)
        .Field("currentLockItem", &RVC::currentLockItem)
        .Field("lockItems", &RVC::lockItems)
        .Field("autogenerateShopPrices", &RVC::autogenerateShopPrices)
        .Field("multiplierLabel", &RVC::multiplierLabel)
        .Field("currentLockItemPriceLabel", &RVC::currentLockItemPriceLabel)
        .Field("buyPriceLabel", &RVC::buyPriceLabel)
        .Field("simpleLockUI", &RVC::simpleLockUI)
        .Field("simpleLockDialogUI", &RVC::simpleLockDialogUI)
        .Field("shopLockUI", &RVC::shopLockUI)
        .Field("shopLockDialogUI", &RVC::shopLockDialogUI)
        .Field("rewardDialogUI", &RVC::rewardDialogUI)
        .Field("rewardAmountLabel", &RVC::rewardAmountLabel, Required)
        .Field("videoRewardAmount", &RVC::videoRewardAmount)
        .Field("freeRewardAmount", &RVC::freeRewardAmount)
        .Field("currentTimeBasedItem", &RVC::currentTimeBasedItem)
        .Field("successSound", &RVC::successSound)
        .Field("denySound", &RVC::denySound)
        .Field("aSource", &RVC::aSource)
        .Field("shopItems", &RVC::shopItems)
        .Field("startVideoRewardAmount", &RVC::startVideoRewardAmount)
        .Field("currentRewardType", &RVC::currentRewardType)
        .Field("startCurrency", &RVC::startCurrency);
    type.Operation("SaveCurrency", &RVC::SaveCurrency)
        .Operation("UpdateCurrencyUI", &RVC::UpdateCurrencyUI)
        .Operation("FreeReward", &RVC::FreeReward)
        .Operation("VideoReward", &RVC::VideoReward)
        .Operation("ClearLockItem", &RVC::ClearLockItem)
        .Operation("ShowSimpleLockDialog", &RVC::ShowSimpleLockDialog)
        .Operation("ShowShopLockDialog", &RVC::ShowShopLockDialog)
        .Operation("CloseSimpleLockDialog", &RVC::CloseSimpleLockDialog)
        .Operation("CloseShopLockDialog", &RVC::CloseShopLockDialog)
        .Operation("SimpleLockDialogYes", &RVC::SimpleLockDialogYes)
        .Operation("ShopLockDialogYes", &RVC::ShopLockDialogYes)
        .Operation("ClearTimeBasedItem", &RVC::ClearTimeBasedItem)
        .Operation("CloseRewardDialog", &RVC::CloseRewardDialog)
        .Operation("RewardDialogYes", &RVC::RewardDialogYes)
        .Operation("ShowVideoBanner", &RVC::ShowVideoBanner)
        .Operation("CheckForVideoAds", &RVC::CheckForVideoAds)
        .Operation("CheckForVideoRewardIncrease", &RVC::CheckForVideoRewardIncrease)
        .Operation("PlaySuccess", &RVC::PlaySuccess)
        .Operation("PlayDeny", &RVC::PlayDeny)
        .Operation("InitAudioSource", &RVC::InitAudioSource)
        .Operation("InitListItems", &RVC::InitListItems)
        .Operation("InitLockItems", &RVC::InitLockItems);
}
DT_REGISTER_COMPONENT(RewardedVideoController)

void RVC::ResetStatics() {
    Instance.Reset();
    OnRewardedVideoControllerLoad.Clear();
}
DT_STATIC_RESET(RewardedVideoController::ResetStatics())

void RVC::OnCreate() {
    // Must be set before InitLockItems runs, because each item copies this reference in its own
    // InitLockItem.
    Instance = this;
    for (const AdvertHandler& h : AdvertHandlers()) h.notification->Add(this, h.fn);
    // The designer's amount is kept apart because videoRewardAmount is overwritten as shop
    // vehicles are bought. The free reward is a quarter of it in whole numbers (500 gives 125, 50
    // gives 12) and does not grow with purchases.
    startVideoRewardAmount = videoRewardAmount;
    freeRewardAmount = videoRewardAmount / 4;
    UpdateRewardLabel(-1);
    CheckForVideoAds();   // start-up goes on even when it deactivates this object
    InitAudioSource();
    // Copies the multipliers into the entries first, since InitLockItems uses them for the shop
    // prices.
    InitListItems();
    InitLockItems();
    InitBalance();
    if (dontUseMultipliers && multiplierLabel)
        if (SceneObject* panel = MultiplierPanel()) panel->SetActive(false);
}

void RVC::Start() {
    if (!OnRewardedVideoControllerLoad.Empty()) OnRewardedVideoControllerLoad.Raise();
}

void RVC::OnDisable() {
    for (const AdvertHandler& h : AdvertHandlers()) h.notification->Remove(this, h.fn);
}

// --- balance ---

void RVC::InitBalance() {
    KeyValueStore& store = SaveStore::Of(Object().GetEngine());
    // Until this point the field holds the designer's starting amount; from the next line on it is
    // the live balance, so the starting amount has to be moved out first.
    startCurrency = currency;
    currency = store.GetInt(CurrencyKey, 0);
    // SaveCurrency stores only the difference from this value, so it must match what was just
    // loaded.
    savedCurrency = currency;
    if (currency == 0 && debug) {
        currency = 100000;
        SaveCurrency();
        UpdateCurrencyUI();
    }
    // The starting amount is granted only while no balance has ever been stored. A player who has
    // spent everything has a stored 0 and gets no second grant, and a debug balance saved just
    // above also rules it out.
    if (useCustomCurrency && !store.HasKey(CurrencyKey)) AddCurrency(startCurrency, -1);
    UpdateCurrencyUI();
}

int32_t RVC::AddCurrency(int32_t value, int32_t itemIndex) {
    float m = 1.0f;
    // Only a vehicle index inside the table earns its multiplier; any other index earns 1.
    if (itemIndex != -1 && !dontUseMultipliers && itemIndex >= 0 &&
        static_cast<size_t>(itemIndex) < itemsRewardMultiplier.size())
        m = itemsRewardMultiplier[static_cast<size_t>(itemIndex)];
    // Single-precision product, truncated toward zero and clamped into the 32-bit range.
    const float product = m * static_cast<float>(value);
    // A multiplier of 2.5 on 15 gives 37.5 and adds 37; on -15 it takes away 37.
    const int32_t amount = TruncToInt(static_cast<double>(product));
    currency = SaturatingAdd(currency, amount);
    // Saving comes before the label is redrawn because it may replace the balance with the store's
    // own total.
    SaveCurrency();
    UpdateCurrencyUI();
    // With -1 the caller gets its own value back, otherwise the multiplied amount. Neither
    // reflects a balance that was cut off at the 32-bit limit.
    return itemIndex == -1 ? value : amount;
}

int32_t RVC::GetItemRewardMultiplierByIndex(int32_t itemIndex) const {
    // Drops the fraction, so 1.5 is reported as 1, although AddCurrency pays with the full 1.5.
    return TruncToInt(static_cast<double>(At(itemsRewardMultiplier, itemIndex)));
}

// Stores the change since the last save as one addition inside the store, so the stored balance
// is never replaced by a value read earlier; the balance shown is then the stored one.
void RewardedVideoController::SaveCurrency() {
    KeyValueStore& store = SaveStore::Of(Object().GetEngine());
    // The difference of two 32-bit balances may need 33 bits, so it is taken in 64 and the next
    // line tests whether it fits. If the last save left 100, the balance is now 130 and the store
    // has meanwhile reached 120, the change of 30 makes both the store and the balance 150.
    const int64_t change = static_cast<int64_t>(currency) - savedCurrency;
    if (change == static_cast<int32_t>(change)) currency = store.AddInt(CurrencyKey, static_cast<int32_t>(change));
    else store.SetInt(CurrencyKey, currency); // a jump across the whole range: nothing to add to
    savedCurrency = currency;
}

void RVC::UpdateCurrencyUI() { currencyLabel->SetText(std::to_string(currency)); }

// The index -1 means no vehicle multiplier, so the player gets the amount the dialog shows.
void RVC::FreeReward() { AddCurrency(freeRewardAmount, -1); }

void RVC::VideoReward() { AddCurrency(videoRewardAmount, -1); }

// --- start-up of the table ---

void RVC::InitAudioSource() {
    aSource = Object().AddComponent<AudioSource>();
    // Sources carry no position: the clips play as plain two-dimensional sound.
}

void RVC::InitListItems() {
    for (size_t i = 0; i < lockItems.size(); ++i) {
        auto& entries = lockItems[i].listItems;
        for (size_t p = 0; p < entries.size(); ++p) {
            entries[p].useMultiplier = !dontUseMultipliers;
            // The multiplier goes by position inside the group, so every group starts again at the
            // first table value. Entries past the end of the table keep the multiplier they came
            // with, and the error is logged for each of them.
            if (p < itemsRewardMultiplier.size())
                entries[p].multiplier = itemsRewardMultiplier[p];
            else
                Log::Error("LockItems array length more than ItemsRewardMultiplier array length!! LockItems array #" +
                           std::to_string(i));
        }
    }
}

void RVC::InitLockItems() {
    if (noLockItems) return;
    if (lockItems.empty()) Log::Error("Lock items array is empty!");
    const size_t multipliers = itemsRewardMultiplier.size();
    for (size_t i = 0; i < lockItems.size(); ++i) {
        auto& entries = lockItems[i].listItems;
        // A group shorter than the multiplier table has its numbers shifted up by one; otherwise
        // there is no shift.
        const int32_t b = entries.size() < multipliers ? 1 : 0;
        const int32_t group = SaturatingMul(10, TruncToInt(static_cast<double>(i)));
        int32_t k = 0;   // shop entries met before this one in the group
        for (size_t p = 0; p < entries.size(); ++p) {
            ListItem& entry = entries[p];
            LockItem& item = *entry.lockItem;
            // Group 1 with the shift numbers its first entry 10 + 2 + 0 = 12, without it 11.
            // Position numbers of different groups stay apart as long as a group has at most nine
            // entries.
            const int32_t number = SaturatingAdd(SaturatingAdd(group, b + 1), TruncToInt(static_cast<double>(p)));
            // Both numbers start equal. For a Shop item itemIndex is replaced below, while
            // realIndex keeps the position, from which the multiplier label is chosen.
            item.itemIndex = item.realIndex = number;
            item.InitLockItem();
            if (item.typeLock != TypeOfLock::Shop) continue;
            // Shop items are counted on their own, so Simple items between them leave no gaps: in
            // group 1 with the shift the first is 11 and the second 12. These numbers form storage
            // keys, so reordering entries reassigns saved purchases.
            item.itemIndex = SaturatingAdd(group, b + k);
            if (autogenerateShopPrices) {
                const float m = entry.useMultiplier ? entry.multiplier : 1.0f;
                // With a base reward of 500, a free reward of 125, the shift, the first shop entry
                // and a multiplier of 1.5, this is 1.5 * 2 * 250 = 750 and the price is 125 + 750
                // = 875. The base reward is used rather than the current one, so earlier purchases
                // do not raise prices.
                const float product = m * static_cast<float>(b + 1 + k) * static_cast<float>(startVideoRewardAmount / 2);
                // Sums saturate at the 32-bit limits, as the balance does.
                const int32_t price = SaturatingAdd(SaturatingMul(freeRewardAmount, b + k), TruncToInt(static_cast<double>(product)));
                item.price = entry.price = price;
            }
            // The first read above used the position number; the stored state of a shop
            // vehicle lives under its shop number, and the video reward counts that state.
            item.available = SaveStore::Of(Object().GetEngine()).GetInt(LockItem::KeyFor(TypeOfLock::Shop, item.itemIndex), 0) == 1;
            shopItems.push_back(Ref<LockItem>(&item));
            ++k;
        }
    }
    // Has to wait until the loop has read the stored state of every shop item, since it counts the
    // bought ones.
    CheckForVideoRewardIncrease();
}

void RVC::CheckForVideoRewardIncrease() {
    const int32_t s = startVideoRewardAmount;
    const int32_t g = s > 99 ? 100 : 10;
    // A quarter of the base, rounded down to whole hundreds, or to whole tens for a base below
    // 100. A base of 500 gives 100, so three bought vehicles raise the reward to 800; a base of 50
    // gives 10. For a base from 100 to 399 the step is 0 and the reward stays as it is.
    const int32_t step = s / 4 / g * g;
    int32_t bought = 0;
    for (const auto& item : shopItems)
        if (item && item->available) ++bought;
    // Always computed from the base, never from the current reward, so calling this repeatedly
    // does not pile up increases.
    videoRewardAmount = SaturatingAdd(s, SaturatingMul(step, bought));
    UpdateRewardLabel(-1);
}

// --- lock items ---

SceneObject* RVC::MultiplierPanel() const {
    // Callers check multiplierLabel first, as it is dereferenced here. The result is null when the
    // label has no parent.
    Transform* parent = multiplierLabel->Object().GetTransform().Parent();
    return parent ? &parent->Object() : nullptr;
}

void RVC::SetLockItem(LockItem& item) {
    if (currentLockItem && currentLockItem->useGlobalLock) {
        ClearLockItem();
        return;
    }
    // A different item taking over withdraws the unlock handler of the one before, so that one
    // video never unlocks two items.
    if (currentLockItem) ClearLockItem();
    currentLockItem = &item;
    if (item.typeLock == TypeOfLock::Simple) {
        // Only a Simple item waits for a video; a Shop item gets its price labels instead and is
        // unlocked through Buy.
        AdsManager::OnRewardedVideoShown.Add(&item, &LockItem::Unlock);
    } else {
        currentLockItemPriceLabel->SetText(std::to_string(item.price));
        buyPriceLabel->SetText("-" + std::to_string(item.price));
    }
    if (dontUseMultipliers || !multiplierLabel) return;
    // Widened before subtracting so that the lowest 32-bit index cannot overflow. Position number
    // 3 shows table entry 2; a position of 1 or less, or one past the table, leaves the label and
    // its panel untouched.
    const int64_t r = static_cast<int64_t>(item.realIndex) - 1;
    if (r < 1 || r >= static_cast<int64_t>(itemsRewardMultiplier.size())) return;
    char text[32];
    // Writes the shortest text that reads back as the same float, such as 1.5 or 2, without a
    // terminating zero. The string is therefore built from the start and end pointers.
    const auto res = std::to_chars(text, text + sizeof text, itemsRewardMultiplier[static_cast<size_t>(r)]);
    multiplierLabel->SetText(std::string(text, res.ptr));
    if (SceneObject* panel = MultiplierPanel()) panel->SetActive(true);
}

void RVC::ClearLockItem() {
    if (!currentLockItem) return;
    // The handler is removed by item and method, so this must happen while the reference is still
    // set.
    AdsManager::OnRewardedVideoShown.Remove(currentLockItem.Get(), &LockItem::Unlock);
    currentLockItem.Reset();
}

void RVC::UpdateLockUI(TypeOfLock typeLock, bool flag) {
    (typeLock == TypeOfLock::Shop ? shopLockUI : simpleLockUI)->SetActive(!flag);
}

void RVC::CloseLockUI(TypeOfLock typeLock) {
    (typeLock == TypeOfLock::Shop ? shopLockUI : simpleLockUI)->SetActive(false);
    // Both kinds of lock share this panel, so it is hidden whichever overlay closes.
    if (multiplierLabel)
        if (SceneObject* panel = MultiplierPanel()) panel->SetActive(false);
}

void RVC::ShowSimpleLockDialog() { simpleLockDialogUI->SetActive(true); }

void RVC::ShowShopLockDialog() { shopLockDialogUI->SetActive(true); }

// A scene without lock items (the main menu) has no lock dialogs: closing them is then nothing
// to do, since every watched video runs these handlers.
void RVC::CloseSimpleLockDialog() {
    if (simpleLockDialogUI) simpleLockDialogUI->SetActive(false);
    // An item with its own overlay stops being current when the dialog closes, which also
    // withdraws its pending unlock. An item under the shared overlay stays current.
    if (currentLockItem && !currentLockItem->useGlobalLock) ClearLockItem();
}

void RVC::CloseShopLockDialog() {
    if (shopLockDialogUI) shopLockDialogUI->SetActive(false);
}

void RVC::SimpleLockDialogYes() {
    // The coming video is meant for the lock item, so a timed reward must not be paid by it as
    // well.
    ClearTimeBasedItem();
    ShowVideoBanner();
}

void RVC::ShopLockDialogYes() {
    if (!currentLockItem) {
        Log::Warning("RewardedVideoController.ShopLockDialogYes: no current lock item to buy");
        return;
    }
    LockItem& item = *currentLockItem;
    // Checked here as well as in Buy so that a refusal can be heard and leaves the dialog open.
    if (currency < item.price) {
        PlayDeny();
        return;
    }
    CloseShopLockDialog();
    item.Buy();
    UpdateCurrencyUI();
    // Must follow Buy, which marks the item as available; only then does the purchase count toward
    // the video reward.
    CheckForVideoRewardIncrease();
    PlaySuccess();
}

// --- time-based rewards ---

void RVC::SetTimeBasedItem(TimeBasedItem& item) {
    // Only the current item's reward handler may wait for the next video.
    ClearTimeBasedItem();
    currentTimeBasedItem = &item;
    AdsManager::OnRewardedVideoShown.Add(&item, &TimeBasedItem::OnVideoShown);
}

TimeBasedItem* RVC::CurrentTimeBasedItem() const { return currentTimeBasedItem.Get(); }

void RVC::ClearTimeBasedItem() {
    if (!currentTimeBasedItem) return;
    AdsManager::OnRewardedVideoShown.Remove(currentTimeBasedItem.Get(), &TimeBasedItem::OnVideoShown);
    currentTimeBasedItem.Reset();
}

void RVC::ShowRewardDialog(TypeOfReward rewardType) {
    // Remembered for RewardDialogYes, which decides by it whether to pay at once or show an
    // advert.
    currentRewardType = rewardType;
    UpdateRewardLabel(rewardType == TypeOfReward::Video ? videoRewardAmount : freeRewardAmount);
    rewardDialogUI->SetActive(true);
}

void RVC::CloseRewardDialog() {
    // Also runs when an advert ends unearned, so no reward handler is left waiting for some later
    // video.
    ClearTimeBasedItem();
    rewardDialogUI->SetActive(false);
}

void RVC::RewardDialogYes() {
    if (!currentTimeBasedItem) {
        Log::Warning("RewardedVideoController.RewardDialogYes: no current time-based item to pay");
        return;
    }
    if (currentRewardType == TypeOfReward::Free) {
        // A free reward calls the item's video handler directly, without an advert. This must come
        // before CloseRewardDialog, which drops the current item.
        currentTimeBasedItem->OnVideoShown();
        CloseRewardDialog();
        // Played by hand because no watched-video notification is raised on this path.
        PlaySuccess();
        return;
    }
    ClearLockItem();   // this video must not also unlock the current lock item
    // Nothing is paid here; payment comes through the handler that SetTimeBasedItem added.
    ShowVideoBanner();
}

std::string RVC::SecondsToTime(float seconds) {
    const int32_t t = TruncToInt(static_cast<double>(seconds));
    char text[48];
    // The comparison is strict: exactly 3600 seconds reads "60m:00s", while 5400 reads "1h:30m".
    // Fractions are cut off, so 125.9 reads "2m:05s".
    if (seconds > 3600.0f) {
        const int32_t hours = t / 3600;
        std::snprintf(text, sizeof text, "%dh:%02dm", hours, t / 60 - 60 * hours);
    } else {
        const int32_t minutes = t / 60;
        std::snprintf(text, sizeof text, "%dm:%02ds", minutes, t - 60 * minutes);
    }
    return text;
}

// --- adverts, labels, sounds ---

void RVC::ShowVideoBanner() {
    // Without an adverts manager only a log line is written: no notification is raised from here
    // and so no reward follows.
    if (AdsManager::Instance) AdsManager::ShowRewarded();
    else Log::Info("Video Show");
}

void RVC::CheckForVideoAds() {
    // Switches the whole controller object off when rewarded videos are disabled; with no adverts
    // manager it stays active.
    if (AdsManager::Instance && !AdsManager::Instance->useRewardBasedVideo) Object().SetActive(false);
}

void RVC::UpdateRewardLabel(int32_t value) {
    // The value -1 stands for the current video reward, so callers can refresh the label after
    // that reward changes.
    rewardAmountLabel->SetText("+" + std::to_string(value == -1 ? videoRewardAmount : value));
}

// Needs the source that InitAudioSource creates during OnCreate.
void RVC::PlaySound(const std::shared_ptr<SoundClip>& clip) { aSource->PlayOneShot(clip); }

void RVC::PlaySuccess() {
    NeedAsset(successSound, "successSound", "a sound clip");
    PlaySound(successSound);
}

void RVC::PlayDeny() {
    NeedAsset(denySound, "denySound", "a sound clip");
    PlaySound(denySound);
}

} // namespace dt

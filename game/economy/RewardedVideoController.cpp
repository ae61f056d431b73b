#include "game/economy/RewardedVideoController.h"
#include "engine/store/SaveStore.h"

#include "engine/core/Engine.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Statics.h"
#include "engine/store/KeyValueStore.h"

namespace dt {

void RewardedVideoController::Describe(TypeBuilder<RewardedVideoController>& type) {
    type.Field("debug", &RewardedVideoController::debug);
    type.Field("useCustomCurrency", &RewardedVideoController::useCustomCurrency);
    type.Field("currency", &RewardedVideoController::currency);
    type.Field("dontUseMultipliers", &RewardedVideoController::dontUseMultipliers);
    type.Field("itemsRewardMultiplier", &RewardedVideoController::itemsRewardMultiplier);
    type.Field("currencyLabel", &RewardedVideoController::currencyLabel, Required);
    type.Operation("SaveCurrency", &RewardedVideoController::SaveCurrency);
    type.Operation("UpdateCurrencyUI", &RewardedVideoController::UpdateCurrencyUI);
}
DT_REGISTER_COMPONENT(RewardedVideoController)
DT_STATIC_RESET(RewardedVideoController::Instance.Reset())

void RewardedVideoController::OnCreate() {
    Instance = this;
    // The economy's own set-up (notifications, dialogs, lock items) comes here, before the
    // balance is loaded.
    InitBalance();
}

void RewardedVideoController::InitBalance() {
    KeyValueStore& store = SaveStore::Of(Object().GetEngine());
    startCurrency = currency;
    currency = store.GetInt(CurrencyKey, 0);
    savedCurrency = currency;
    if (currency == 0 && debug) {
        currency = 100000;
        SaveCurrency();
        UpdateCurrencyUI();
    }
    if (useCustomCurrency && !store.HasKey(CurrencyKey)) AddCurrency(startCurrency, -1);
    UpdateCurrencyUI();
}

int32_t RewardedVideoController::AddCurrency(int32_t value, int32_t itemIndex) {
    float m = 1.0f;
    // Only a vehicle index inside the table earns its multiplier; any other index earns 1.
    if (itemIndex != -1 && !dontUseMultipliers && itemIndex >= 0 &&
        static_cast<size_t>(itemIndex) < itemsRewardMultiplier.size())
        m = itemsRewardMultiplier[static_cast<size_t>(itemIndex)];
    // Single-precision product, truncated toward zero and clamped into the 32-bit range.
    const float product = m * static_cast<float>(value);
    const int32_t amount = TruncToInt(static_cast<double>(product));
    currency = SaturatingAdd(currency, amount);
    SaveCurrency();
    UpdateCurrencyUI();
    return itemIndex == -1 ? value : amount;
}

int32_t RewardedVideoController::GetItemRewardMultiplierByIndex(int32_t itemIndex) const {
    return TruncToInt(static_cast<double>(At(itemsRewardMultiplier, itemIndex)));
}

// Stores the change since the last save as one addition inside the store, so the stored balance
// is never replaced by a value read earlier; the balance shown is then the stored one.
void RewardedVideoController::SaveCurrency() {
    KeyValueStore& store = SaveStore::Of(Object().GetEngine());
    const int64_t change = static_cast<int64_t>(currency) - savedCurrency;
    if (change == static_cast<int32_t>(change)) currency = store.AddInt(CurrencyKey, static_cast<int32_t>(change));
    else store.SetInt(CurrencyKey, currency); // a jump across the whole range: nothing to add to
    savedCurrency = currency;
}

void RewardedVideoController::UpdateCurrencyUI() { currencyLabel->SetText(std::to_string(currency)); }

} // namespace dt

#pragma once
// The economy controller. This part holds the player's soft-currency balance (stored under
// "shopcurrency") and the per-vehicle reward multipliers; the dialogs, lock items and rewards
// build on it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

namespace dt {

class RewardedVideoController : public Behaviour {
public:
    static inline Ref<RewardedVideoController> Instance;   // the controller created last
    static inline const std::string CurrencyKey = "shopcurrency";

    bool debug = false;               // a stored balance of exactly 0 becomes 100000 at start-up
    bool useCustomCurrency = false;   // a player with no stored balance starts with `currency`
    int32_t currency = 0;             // the balance; before start-up the designer's starting balance
    bool dontUseMultipliers = false;  // reward multipliers off everywhere
    std::vector<float> itemsRewardMultiplier{1.0f, 1.25f, 1.25f, 2.0f, 3.0f, 4.0f, 5.0f};   // by vehicle index
    Ref<TextLabel> currencyLabel;     // shows the balance

    static void Describe(TypeBuilder<RewardedVideoController>& type);
    void OnCreate() override;

    // Credits `value` (negative debits) times the multiplier of vehicle `itemIndex` (1 for -1,
    // for an index outside the table, or with multipliers off), saturating at the 32-bit
    // limits; stores and shows the balance. Returns `value` for index -1, else the amount.
    int32_t AddCurrency(int32_t value, int32_t itemIndex);
    // The multiplier at `itemIndex` truncated toward zero; an index outside the table faults.
    int32_t GetItemRewardMultiplierByIndex(int32_t itemIndex) const;
    bool CanBuy(int32_t price) const { return currency >= price; }
    void SaveCurrency();
    void UpdateCurrencyUI();

private:
    void InitBalance();
    int32_t startCurrency = 0;   // the designer's `currency`, captured at start-up
    int32_t savedCurrency = 0;   // the balance as last read from or written to the store
};

} // namespace dt

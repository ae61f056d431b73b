// The currency balance: start-up from the store, AddCurrency with multipliers, saturation.
#include <climits>
#include <optional>

#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/Widgets.h"
#include "game/economy/RewardedVideoController.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// The store belongs to the engine, not to the scene, so it outlives each Load. Tests use this by
// seeding the store first and then loading a controller that reads it.
class BalanceTest : public EngineTest {
protected:
    // Extra fields go after the last controller field and so must start with a comma.
    RewardedVideoController& Load(const std::string& fields = "") {
        // The previous controller goes first, at once, so that the name and Instance lead to the
        // new one. References from an earlier Load are invalid after this.
        if (Find("Economy")) engine->DestroyImmediate(Find("Economy"));
        LoadScene(R"([{"name": "Economy", "components": [{"type": "RewardedVideoController", "noLockItems": true,
                        "currencyLabel": "@Economy/Coins:TextLabel", "rewardAmountLabel": "@Economy/Amount:TextLabel")" +
                  fields + R"(}],
                       "children": [{"name": "Coins", "components": [{"type": "TextLabel"}]},
                                    {"name": "Amount", "components": [{"type": "TextLabel"}]}]}])");
        return *RewardedVideoController::Instance;
    }
    KeyValueStore& Store() { return SaveStore::Of(*engine); }
    std::string Label() { return Find("Economy/Coins")->GetComponent<TextLabel>()->text; }
};

} // namespace

// A stored balance above zero wins over everything. Debug replaces a balance of zero, stored or
// absent, with 100000, and it also beats the custom start.
TEST_F(BalanceTest, StartUpFromTheStoreWithDebugAndCustomStartingBalance) {
    struct Case {
        // Empty means the key is absent, which differs from a stored 0.
        std::optional<int> stored;
        const char* fields;
        int balance;
    };
    const Case cases[] = {
        {std::nullopt, R"(, "useCustomCurrency": true, "currency": 300)", 300},   // first run
        {50, R"(, "useCustomCurrency": true, "currency": 300)", 50},              // later runs keep the store
        {std::nullopt, R"(, "currency": 300)", 0},                                // no custom start
        {0, R"(, "debug": true)", 100000},
        {std::nullopt, R"(, "debug": true, "useCustomCurrency": true, "currency": 300)", 100000},
        {7, R"(, "debug": true, "useCustomCurrency": true, "currency": 300)", 7},
    };
    for (const Case& c : cases) {
        // Without this, the balance saved by the previous case would count as a stored one.
        Store().DeleteAll();
        if (c.stored) Store().SetInt("shopcurrency", *c.stored);
        RewardedVideoController& rvc = Load(c.fields);
        EXPECT_EQ(rvc.currency, c.balance) << c.fields;
        EXPECT_EQ(Label(), std::to_string(c.balance)) << c.fields;
        // The fallback -1 shows whether the key exists. With nothing stored and a starting balance
        // of 0, start-up must leave the key unwritten; a starting balance of 300 or 100000 must be
        // saved right away.
        EXPECT_EQ(Store().GetInt("shopcurrency", -1), c.stored || c.balance ? c.balance : -1) << c.fields;
    }
    // A second run after the custom first run loads the stored value.
    Store().DeleteAll();
    // The first load starts at 300 and saves 320. The second finds the key, so its custom 999 is
    // ignored.
    Load(R"(, "useCustomCurrency": true, "currency": 300)").AddCurrency(20, -1);
    EXPECT_EQ(Load(R"(, "useCustomCurrency": true, "currency": 999)").currency, 320);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(BalanceTest, AddCurrencyAppliesTheVehicleMultiplier) {
    struct Case {
        int value, index;
        bool multipliersOff;
        int credited, returned;
    };
    // Index 1 multiplies by 1.25, so 100 becomes 125, and index 6 multiplies by 5. The return
    // value is the amount after multiplying, not the new balance.
    const Case cases[] = {
        {100, -1, false, 100, 100},   {100, 1, false, 125, 125},  {100, 6, false, 500, 500},
        {100, 7, false, 100, 100},    {100, 9, false, 100, 100},  // beyond the table: 1
        {100, -5, false, 100, 100},                               // any other negative index: 1
        {100, 3, true, 100, 100},     {-250, -1, false, -250, -250},
        {3, 1, false, 3, 3},          {-3, 1, false, -3, -3},     // 3.75 and -3.75 truncate toward zero
    };
    for (const Case& c : cases) {
        // Seeded again for each case, so credits do not pile up and each expected balance is 1000
        // plus the credit.
        Store().SetInt("shopcurrency", 1000);
        RewardedVideoController& rvc = Load(c.multipliersOff ? R"(, "dontUseMultipliers": true)" : "");
        EXPECT_EQ(rvc.AddCurrency(c.value, c.index), c.returned) << c.value << " at " << c.index;
        EXPECT_EQ(rvc.currency, 1000 + c.credited) << c.value << " at " << c.index;
        EXPECT_EQ(Store().GetInt("shopcurrency"), 1000 + c.credited);
        EXPECT_EQ(Label(), std::to_string(1000 + c.credited));
    }
    EXPECT_EQ(Errors(), 0);
}

// Earnings are added to the stored balance, never written as the balance read at start-up plus
// the earnings: a change stored since then is kept.
TEST_F(BalanceTest, EarningsAddToTheStoredBalanceNotToTheOneReadAtStartUp) {
    // The controller reads 100, then the store moves to 150 behind its back. Adding 30 must give
    // 180, where the balance read at start-up would give 130.
    Store().SetInt("shopcurrency", 100);
    RewardedVideoController& rvc = Load();
    Store().SetInt("shopcurrency", 150);
    rvc.AddCurrency(30, -1);
    EXPECT_EQ(Store().GetInt("shopcurrency"), 180);
    EXPECT_EQ(rvc.currency, 180);
    EXPECT_EQ(Label(), "180");
    // A checkpoint's direct credit goes the same way.
    Store().SetInt("shopcurrency", 200);
    // The field goes from 180 to 280 while the store holds 200. Saving adds only the change of 100
    // since the last sync, which makes 300.
    rvc.currency += 100;
    rvc.SaveCurrency();
    EXPECT_EQ(Store().GetInt("shopcurrency"), 300);
}

TEST_F(BalanceTest, SumsAndMultipliedAmountsSaturateAtThe32BitLimits) {
    // 50 below the upper limit, so adding 100 would overflow by 50 without the clamp.
    Store().SetInt("shopcurrency", INT_MAX - 50);
    RewardedVideoController& rvc = Load();
    rvc.AddCurrency(100, -1);
    EXPECT_EQ(rvc.currency, INT_MAX);
    EXPECT_EQ(Store().GetInt("shopcurrency"), INT_MAX);

    // The same at the lower end: 10 above the limit, less 100.
    Store().SetInt("shopcurrency", INT_MIN + 10);
    RewardedVideoController& low = Load();
    low.AddCurrency(-100, -1);
    EXPECT_EQ(low.currency, INT_MIN);

    Store().SetInt("shopcurrency", 0);
    RewardedVideoController& big = Load();
    EXPECT_EQ(big.AddCurrency(2000000000, 6), INT_MAX);   // 5 x 2e9 clamps before it becomes an int
    EXPECT_EQ(big.currency, INT_MAX);
    // Five times INT_MIN clamps to INT_MIN. Added to the INT_MAX balance from the step before,
    // that is exactly -1, so the sum itself needs no clamp.
    EXPECT_EQ(big.AddCurrency(INT_MIN, 6), INT_MIN);
    EXPECT_EQ(big.currency, -1);
}

TEST_F(BalanceTest, MultiplierByIndexAndCanBuy) {
    Store().SetInt("shopcurrency", 100);
    RewardedVideoController& rvc = Load(R"(, "dontUseMultipliers": true)");
    EXPECT_EQ(rvc.GetItemRewardMultiplierByIndex(1), 1);   // 1.25, truncated; multipliers-off ignored
    EXPECT_EQ(rvc.GetItemRewardMultiplierByIndex(3), 2);
    int result = 0;
    // Unlike AddCurrency, which treats index 7 as a multiplier of 1, this lookup fails. Guard
    // returns false and the failure is logged as one error naming the object and the index.
    EXPECT_FALSE(Engine::Guard(&rvc, "GetItemRewardMultiplierByIndex",
                               [&] { result = rvc.GetItemRewardMultiplierByIndex(7); }));
    EXPECT_EQ(Errors("RewardedVideoController.GetItemRewardMultiplierByIndex on 'Economy': index 7 is out of range"), 1);
    // A price equal to the whole balance is affordable; one more is not.
    EXPECT_TRUE(rvc.CanBuy(100));
    EXPECT_FALSE(rvc.CanBuy(101));
}

// The economy controller: numbering and generated prices of the lock-item table, the video
// reward, the countdown text, the current lock item and the buy dialog.
#include "tests/game/economy/EconomyFixture.h"

using namespace dt;
using namespace dt::test;

namespace {
class ControllerTest : public EconomyTest {};
}

TEST_F(ControllerTest, ShopPricesFollowTheGroupSize) {
    struct Case {
        std::string group;
        std::vector<int> prices;
    };
    const Case cases[] = {
        {"SSS", {2500, 4750, 6500}},                                  // fewer entries than multipliers: b = 1
        {"SSSSSSS", {1000, 3000, 4750, 9500, 17000, 26500, 38000}},   // b = 0
        {"FSVS", {3000, 7000}},   // k counts shop entries, m is the entry's own: 500 + 1.25*2*1000, 1000 + 2*3*1000
    };
    for (const Case& c : cases) {
        Restart();
        BuildEconomy({c.group});
        std::vector<int> prices;
        for (const auto& item : rvc().ShopItems()) prices.push_back(item->price);
        EXPECT_EQ(prices, c.prices) << c.group;
        size_t shop = 0;
        for (const auto& entry : rvc().lockItems[0].listItems) {
            if (entry.lockItem->typeLock != TypeOfLock::Shop) continue;
            EXPECT_EQ(entry.price, c.prices[shop++]) << c.group;
        }
    }
}

TEST_F(ControllerTest, NumberingGivesEachKindItsKey) {
    BuildEconomy({"FSV", "VSS"});
    struct Case {
        size_t g, p;
        int itemIndex, realIndex;
        const char* key;
    };
    const Case cases[] = {
        {0, 0, 2, 2, "lockitem_2"},            {0, 1, 1, 3, "shopitem_1_quantity"},    // first shop item of group 0
        {0, 2, 4, 4, "lockitem_4"},            {1, 0, 12, 12, "lockitem_12"},          // first video item of group 1
        {1, 1, 11, 13, "shopitem_11_quantity"}, {1, 2, 12, 14, "shopitem_12_quantity"},
    };
    for (const Case& c : cases) {
        Show(c.g, c.p);   // enabled after start-up: the key is built from the shop number
        EXPECT_EQ(Item(c.g, c.p).itemIndex, c.itemIndex) << c.key;
        EXPECT_EQ(Item(c.g, c.p).realIndex, c.realIndex) << c.key;
        EXPECT_EQ(Item(c.g, c.p).StorageKey(), c.key);
        Show(c.g, c.p, false);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ControllerTest, AGroupLongerThanTheMultipliersLogsEachExtraEntryAndIsNumberedWithoutOffset) {
    BuildEconomy({"VVV", "VSVS"}, R"(, "itemsRewardMultiplier": [1, 1.5, 2])");
    EXPECT_EQ(Errors("LockItems array length more than ItemsRewardMultiplier array length!! LockItems array #1"), 1);
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(rvc().lockItems[1].listItems[3].multiplier, 0.0f);   // keeps its value
    EXPECT_EQ(rvc().lockItems[1].listItems[1].multiplier, 1.5f);
    EXPECT_EQ(Item(0, 0).realIndex, 1);    // n = M: b = 0
    EXPECT_EQ(Item(1, 0).realIndex, 11);
    EXPECT_EQ(Item(1, 3).itemIndex, 11);   // 10 + b + k with k = 1
}

TEST_F(ControllerTest, EmptyTableOrNoLockItems) {
    BuildEconomy({}, "", false);
    EXPECT_EQ(Errors("Lock items array is empty!"), 1);
    Restart();
    BuildEconomy({}, R"(, "noLockItems": true)", false);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ControllerTest, VideoRewardStartsAtTheDesignerValueAndGrowsWithEveryShopVehicleBought) {
    Store().SetInt("shopcurrency", 10000);
    Store().SetInt("shopitem_2_quantity", 1);   // a shop vehicle bought in an earlier run
    BuildEconomy({"SSS"});
    EXPECT_EQ(rvc().freeRewardAmount, 500);
    EXPECT_EQ(rvc().videoRewardAmount, 2500);
    EXPECT_EQ(Text("UI/Amount"), "+2500");
    Show(0, 0);
    rvc().ShopLockDialogYes();   // 2500
    EXPECT_EQ(rvc().currency, 7500);
    EXPECT_EQ(Text("UI/Amount"), "+3000");
    EXPECT_EQ(Store().GetInt("shopitem_1_quantity"), 1);

    struct Case {
        int base, free, step;
    };
    for (const Case& c : {Case{2000, 500, 500}, Case{99, 24, 20}, Case{450, 112, 100}, Case{7, 1, 0}}) {
        Restart();
        Store().SetInt("shopitem_1_quantity", 1);
        BuildEconomy({"SS"}, R"(, "videoRewardAmount": )" + std::to_string(c.base));
        EXPECT_EQ(rvc().freeRewardAmount, c.free) << c.base;
        EXPECT_EQ(rvc().videoRewardAmount, c.base + c.step) << c.base;
    }
}

TEST_F(ControllerTest, SecondsToTime) {
    const std::pair<float, const char*> cases[] = {
        {3725.9f, "1h:02m"}, {3600.0f, "60m:00s"}, {3600.5f, "1h:00m"}, {59.9f, "0m:59s"},
        {0.0f, "0m:00s"},    {600.0f, "10m:00s"},  {7199.0f, "1h:59m"},  {90061.0f, "25h:01m"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(RewardedVideoController::SecondsToTime(seconds), text) << seconds;
}

TEST_F(ControllerTest, AGlobalLockItemThatIsCurrentOnlyGetsCleared) {
    BuildEconomy({"VVL"});
    Show(0, 0);
    EXPECT_EQ(rvc().currentLockItem.Get(), &Item(0, 0));
    EXPECT_TRUE(Active("UI/SimpleLock"));
    EXPECT_EQ(Text("UI/Multi/Value"), "1.25");   // realIndex 2 shows multiplier entry 1
    EXPECT_TRUE(Active("UI/Multi"));

    rvc().SetLockItem(Item(0, 1));   // the current item uses the global lock: only cleared
    EXPECT_FALSE(rvc().currentLockItem);
    rvc().SetLockItem(Item(0, 1));
    EXPECT_EQ(rvc().currentLockItem.Get(), &Item(0, 1));
    EXPECT_EQ(Text("UI/Multi/Value"), "1.25");

    // Hiding a vehicle clears whichever item is current, and closes the overlay and panel.
    Show(0, 0, false);
    EXPECT_FALSE(rvc().currentLockItem);
    EXPECT_FALSE(Active("UI/SimpleLock"));
    EXPECT_FALSE(Active("UI/Multi"));

    // A local-lock item uses its own overlay and is replaced as current by the next item.
    Show(0, 2);
    EXPECT_TRUE(Active("G0C2/Own"));
    rvc().SetLockItem(Item(0, 2));
    rvc().SetLockItem(Item(0, 1));
    EXPECT_EQ(rvc().currentLockItem.Get(), &Item(0, 1));
    EXPECT_EQ(Text("UI/Multi/Value"), "1.25");
    EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), 4 + 1);   // the controller's four and one Unlock
}

TEST_F(ControllerTest, BuyingDebitsThePriceOrDeniesAndChangesNothing) {
    Store().SetInt("shopcurrency", 2499);
    BuildEconomy({"SSS"});
    Show(0, 0);
    EXPECT_TRUE(Active("UI/ShopLock"));
    EXPECT_EQ(Text("UI/Price"), "2500");
    EXPECT_EQ(Text("UI/Debit"), "-2500");
    rvc().ShowShopLockDialog();
    rvc().ShopLockDialogYes();
    EXPECT_EQ(rvc().currency, 2499);
    EXPECT_EQ(Played("deny"), 1);
    EXPECT_TRUE(Active("UI/ShopDialog"));
    EXPECT_TRUE(Active("UI/ShopLock"));
    EXPECT_FALSE(Store().HasKey("shopitem_1_quantity") && Store().GetInt("shopitem_1_quantity") == 1);

    rvc().AddCurrency(1, -1);   // exactly the price
    rvc().ShopLockDialogYes();
    EXPECT_EQ(rvc().currency, 0);
    EXPECT_EQ(Text("UI/Coins"), "0");
    EXPECT_EQ(Store().GetInt("shopitem_1_quantity"), 1);
    EXPECT_TRUE(Item(0, 0).available);
    EXPECT_FALSE(Active("UI/ShopLock"));
    EXPECT_FALSE(Active("UI/ShopDialog"));
    EXPECT_EQ(Played("success"), 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ControllerTest, DialogYesWithNothingCurrentDoesNothingAndWarnsOnce) {
    Store().SetInt("shopcurrency", 5000);
    BuildEconomy({"SSS"});
    rvc().ShopLockDialogYes();
    rvc().RewardDialogYes();
    EXPECT_EQ(rvc().currency, 5000);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "ShopLockDialogYes: no current lock item"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "RewardDialogYes: no current time-based item"), 1);
    EXPECT_EQ(Played("success") + Played("deny"), 0);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ControllerTest, GeneratedPricesAndTheVideoRewardSaturate) {
    Store().SetInt("shopitem_1_quantity", 1);
    Store().SetInt("shopitem_2_quantity", 1);
    BuildEconomy({"SSS"}, R"(, "videoRewardAmount": 2100000000)");
    EXPECT_EQ(rvc().ShopItems()[2]->price, INT32_MAX);
    EXPECT_EQ(rvc().videoRewardAmount, INT32_MAX);
}

TEST_F(ControllerTest, WithoutAFacadeAVideoRequestIsOnlyLogged) {
    BuildEconomy({"FV"}, "", false);
    rvc().SimpleLockDialogYes();
    EXPECT_EQ(Log::Count(LogLevel::Info, "Video Show"), 1);
}

TEST_F(ControllerTest, AWatchedVideoRunsTheHandlersOfItsRequestInOrder) {
    BuildEconomy({"VL"});
    Ready();
    EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), 4);
    EXPECT_EQ(AdsManager::OnRewardedVideoShown_Lock.Count(), 4);
    Show(0, 1);
    Item(0, 1).ShowLockDialog();   // a local-lock item: the unlock dialog's close clears it
    EXPECT_TRUE(Active("UI/SimpleDialog"));
    rvc().SimpleLockDialogYes();
    Seconds(0.5f);
    // Handlers added after the request do not run for this video.
    AdsManager::OnRewardedVideoShown.Add(&Item(0, 0), &LockItem::Unlock);
    Seconds(2.5f);
    EXPECT_EQ(sdk().GetStats().rewardsGranted, 1);
    // The dialog's close withdrew the unlock handler earlier in the same dispatch; it still ran.
    EXPECT_TRUE(Item(0, 1).available);
    EXPECT_EQ(Store().GetInt("lockitem_3"), 1);
    EXPECT_FALSE(Item(0, 0).available);
    EXPECT_FALSE(rvc().currentLockItem);
    EXPECT_FALSE(Active("UI/SimpleDialog"));
    EXPECT_FALSE(Active("G0C1/Own"));
    EXPECT_EQ(Played("success"), 1);
    // The finish handlers run once, on the first rewarded advert that ends, and are emptied.
    EXPECT_EQ(Played("deny"), 1);
    EXPECT_EQ(AdsManager::OnRewardedVideoShown_Lock.Count(), 0);
    // Disabling the controller withdraws its four reward handlers.
    rvc().SetEnabled(false);
    EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), 1);   // the later Unlock
}

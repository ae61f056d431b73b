// Lock items: the stored state, the two initialisations, unlocking, locking and buying.
#include "tests/game/economy/EconomyFixture.h"

using namespace dt;
using namespace dt::test;

namespace {
class LockItemTest : public EconomyTest {};
}

TEST_F(LockItemTest, StoredStateOnTheSecondInitialisation) {
    struct Case {
        const char* group;
        std::optional<int> stored;   // under lockitem_2
        bool available, overlay;
        int storedAfter;
    };
    const Case cases[] = {
        {"F", 0, true, false, 1},                  // lockOnStart false: unlocks even over a stored 0
        {"V", std::nullopt, false, true, 0},       // locked, and 0 is stored
        {"V", 2, false, true, 0},                  // only exactly 1 reads as unlocked
        {"V", 1, true, false, 1},
    };
    for (const Case& c : cases) {
        Restart();
        if (c.stored) Store().SetInt("lockitem_2", *c.stored);
        BuildEconomy({c.group});
        EXPECT_TRUE(Item(0, 0).isInitialized);
        EXPECT_FALSE(Active("UI/SimpleLock"));   // the first initialisation only reads
        Show(0, 0);
        EXPECT_EQ(Item(0, 0).available, c.available) << c.group << " " << c.stored.value_or(-1);
        EXPECT_EQ(Active("UI/SimpleLock"), c.overlay) << c.group;
        EXPECT_EQ(Store().GetInt("lockitem_2", -1), c.storedAfter) << c.group;
    }
}

TEST_F(LockItemTest, UnlockAndLockStoreAtOnceAndRaiseTheUnlockNotification) {
    BuildEconomy({"VL"});
    int unlocks = 0;
    LockItem::AddOnUnlock([&] { ++unlocks; });
    Show(0, 0);
    Item(0, 0).Unlock();
    Item(0, 0).Unlock();
    EXPECT_EQ(unlocks, 2);
    EXPECT_EQ(Store().GetInt("lockitem_2"), 1);
    EXPECT_FALSE(Active("UI/SimpleLock"));
    Item(0, 0).Lock();
    EXPECT_EQ(Store().GetInt("lockitem_2"), 0);
    EXPECT_TRUE(Active("UI/SimpleLock"));

    // A local-lock item without its own overlay warns each time and still stores its state.
    Show(0, 0, false);
    Item(0, 1).localLockUI = Ref<SceneObject>();
    Show(0, 1);
    Item(0, 1).Unlock();
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Item's local LockUI not found!"), 2);
    EXPECT_EQ(Store().GetInt("lockitem_3"), 1);
}

TEST_F(LockItemTest, BuyChecksTheBalanceItself) {
    Store().SetInt("shopcurrency", 100);
    BuildEconomy({"S"});
    LockItem& item = Item(0, 0);
    Show(0, 0);
    item.price = 101;
    item.Buy();
    EXPECT_FALSE(item.available);
    EXPECT_EQ(rvc().currency, 100);
    item.price = 100;
    item.Buy();
    EXPECT_TRUE(item.available);
    EXPECT_EQ(rvc().currency, 0);
    item.price = INT32_MIN;   // a debit of the lowest price saturates instead of overflowing
    item.Buy();
    EXPECT_EQ(rvc().currency, INT32_MAX);
}

TEST_F(LockItemTest, ShowLockDialogOpensTheDialogOfItsKind) {
    BuildEconomy({"VS"});
    Show(0, 0);
    Item(0, 0).ShowLockDialog();
    EXPECT_TRUE(Active("UI/SimpleDialog"));
    Show(0, 0, false);
    Show(0, 1);
    Item(0, 1).ShowLockDialog();
    EXPECT_TRUE(Active("UI/ShopDialog"));
    EXPECT_EQ(rvc().currentLockItem.Get(), nullptr);   // the shown item was current: only cleared
}

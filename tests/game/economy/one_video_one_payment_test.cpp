// One rewarded video pays the unlock of the current lock item or the reward of the current
// time-based item, never both, and an advert closed early pays nothing: random sequences of
// dialog presses, carousel moves, advert outcomes and clock jumps, each seed replayable.
#include <random>

#include "tests/game/economy/EconomyFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Both helpers read the state a payment leaves behind. A step takes their values before it acts
// and compares them afterwards, so a payment shows as a difference whichever road it came by.
class OneVideoOnePayment : public EconomyTest {
protected:
    int UnlockedCount() {
        int n = 0;
        for (size_t p = 0; p < 3; ++p) n += Item(0, p).available ? 1 : 0;
        return n;
    }
    // The default "-" stands for a missing key, so a first collection also shows as a change of
    // text.
    std::string Stored(int index) { return Store().GetString("timebaseditem_" + std::to_string(index), "-"); }
};

} // namespace

TEST_F(OneVideoOnePayment, AcrossRandomPressesOutcomesAndOrders) {
    int paidVideos = 0, closedEarly = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        Restart();
        WallClock::Set(WallClock::FromCivil(2026, 12, 24, 10, 0, 0));
        BuildEconomy({"VVV"});
        // With 30 seconds in place of the hour, a clock jump of 31 makes a collected item due
        // again within the same sequence.
        Find("Free")->GetComponent<TimeBasedItem>()->timeBetweenOperations = 30;
        Find("Video")->GetComponent<TimeBasedItem>()->timeBetweenOperations = 30;
        Ready();
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        size_t shown = 0;
        Show(0, shown);
        for (int step = 0; step < 60; ++step) {
            const int unlockedBefore = UnlockedCount();
            const std::string freeBefore = Stored(0), videoBefore = Stored(1);
            const int grantedBefore = sdk().GetStats().rewardsGranted;
            const int closedBefore = sdk().GetStats().closedEarly;
            bool timePassed = false;
            switch (pick(12)) {
            case 0: {   // the carousel moves on
                Show(0, shown, false);
                // Moves on by one or two places modulo 3, so the next card differs from the one
                // just hidden: from 2 with a pick of 1, (2 + 1 + 1) % 3 = 1.
                shown = (shown + 1 + static_cast<size_t>(pick(2))) % 3;
                Show(0, shown);
                break;
            }
            case 1: rvc().ShowSimpleLockDialog(); break;
            case 2: rvc().SimpleLockDialogYes(); break;
            case 3: rvc().CloseSimpleLockDialog(); break;
            case 4: Timed("Video").ShowUserDialog(); break;
            case 5: Timed("Free").ShowUserDialog(); break;
            case 6: rvc().CloseRewardDialog(); break;
            case 7: {
                const bool freeDialog = rvc().CurrentTimeBasedItem() == &Timed("Free");
                rvc().RewardDialogYes();
                // A free reward is paid by the dialog itself, not by a video.
                if (freeDialog) {
                    EXPECT_NE(Stored(0), freeBefore) << "seed " << seed;
                }
                // Leaves the step before the payment checks: a free reward changes Stored(0)
                // without a granted video and would break payments <= granted.
                continue;
            }
            case 8: {
                static const AdScript outcomes[] = {AdScript::Reward, AdScript::Close, AdScript::Fail, AdScript::NoFill};
                sdk().Script(outcomes[pick(4)]);
                break;
            }
            case 9: WallClock::Advance(31); timePassed = true; break;
            // Picks 10 and 11 both land here. The wait runs from 0.5 to 3.0 seconds, so a step can
            // end in the middle of an advert.
            default: Seconds(0.5f + 0.5f * static_cast<float>(pick(6))); timePassed = true; break;
            }
            if (!timePassed && rng() % 2) Seconds(0.1f);
            const int granted = sdk().GetStats().rewardsGranted - grantedBefore;
            const int payments = (UnlockedCount() - unlockedBefore) + (Stored(1) != videoBefore ? 1 : 0) +
                                 (Stored(0) != freeBefore ? 1 : 0);
            ASSERT_LE(payments, granted) << "seed " << seed << " step " << step;
            // With no video granted the difference must be exactly 0; ASSERT_LE alone would let a
            // negative one pass, such as an item that became locked again.
            if (granted == 0) {
                ASSERT_EQ(payments, 0) << "seed " << seed << " step " << step;
            }
            paidVideos += payments;
            closedEarly += sdk().GetStats().closedEarly - closedBefore;
        }
        ASSERT_EQ(Errors(), 0) << "seed " << seed;
    }
    // The sequences reach both roads.
    EXPECT_GT(paidVideos, 20);
    // Without lower bounds the loop could pass with no advert paid or closed, since 0 payments
    // satisfy the checks above.
    EXPECT_GT(closedEarly, 5);
}

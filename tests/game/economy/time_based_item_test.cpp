// Time-based rewards: the stored date value, the wait after a collection, the countdown, and
// stored times that are old, exact, in the future, shared or broken.
#include "tests/game/economy/EconomyFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

constexpr int64_t kSecond = WallClock::TicksPerSecond;
const int64_t kNoon = WallClock::FromCivil(2026, 12, 24, 10, 0, 0);   // 639337032000000000

class TimeBasedItemTest : public EconomyTest {
protected:
    // Fixes the clock before a test starts. Frames still move it on, which is why the countdowns
    // expected below are a frame short of the round figure.
    TimeBasedItemTest() { WallClock::Set(kNoon); }
    // Stores a collection `secondsAgo` before now under item `index`.
    void Collected(int index, double secondsAgo) {
        // The product is a double, so half seconds survive until the cast to ticks. A negative
        // secondsAgo gives a later moment: -600 stores a collection ten minutes ahead.
        const int64_t at = kNoon - static_cast<int64_t>(secondsAgo * kSecond);
        Store().SetString("timebaseditem_" + std::to_string(index), std::to_string(WallClock::ToLocalDateValue(at)));
    }
    // The frame after the build is where the items take up their stored time. A test that changes
    // an item's fields does the two steps itself and puts the change between them.
    void Start() {
        BuildEconomy({}, R"(, "noLockItems": true)");
        Frames(1);
    }
};

} // namespace

// A date value is the tick count with bit 63 set, which makes it negative as a signed number: 0
// ticks give -9223372036854775808, and n ticks give that plus n.
TEST(LocalDateValue, KnownValuesRoundTrip) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "-9223372036854775808"},                                   // 0001-01-01
        {WallClock::UnixEpochTicks, "-8602016068854775808"},           // 1970-01-01
        {kNoon, "-8584035004854775808"},                               // 2026-12-24 10:00 UTC
        {WallClock::MaxTicks, "-6067993060854775809"},
    };
    for (const auto& [ticks, text] : cases) {
        EXPECT_EQ(std::to_string(WallClock::ToLocalDateValue(ticks)), text);
        // Starts at a value outside the cases, so a call that returned true without writing would
        // be caught even for 0 ticks.
        int64_t back = -1;
        ASSERT_TRUE(WallClock::FromLocalDateValue(std::stoll(text), back)) << text;
        EXPECT_EQ(back, ticks);
    }
    int64_t out = 0;
    EXPECT_FALSE(WallClock::FromLocalDateValue(kNoon, out));                         // bit 63 clear
    EXPECT_FALSE(WallClock::FromLocalDateValue(INT64_MIN | (int64_t{1} << 62), out));   // bit 62 set
    // One tick past the largest: the flag is right but the count is out of range.
    EXPECT_FALSE(WallClock::FromLocalDateValue(INT64_MIN + WallClock::MaxTicks + 1, out));
    EXPECT_EQ(WallClock::FormatUtc(kNoon), "2026-12-24T10:00:00.0000000Z");
    int64_t parsed = 0;
    ASSERT_TRUE(WallClock::ParseUtc("2026-12-24T11:30:00+01:30", parsed));
    EXPECT_EQ(parsed, kNoon);
    EXPECT_FALSE(WallClock::ParseUtc("2026-02-29T00:00:00Z", parsed));
}

TEST_F(TimeBasedItemTest, StoredCollectionTimeDecidesTheStartState) {
    struct Case {
        double secondsAgo;
        bool available;
        float fill;
        const char* timer;
    };
    // With a period of 3600 seconds the bar shows elapsed / 3600, held within 0 to 1, and the
    // countdown drops the fraction. Row one has 60 seconds left less a frame, so 0m:59s; row two
    // has 60.5 less a frame, so 1m:00s. Row four has 3600 + 600 = 4200 left.
    const Case cases[] = {
        {59 * 60.0, false, 59.0f / 60.0f, "0m:59s"},   // 59 minutes old: a minute to go, less one frame
        {59 * 60.0 - 0.5, false, 59.0f / 60.0f, "1m:00s"},
        {3600.0, true, 1.0f, "FREE!"},                 // exactly one period
        {-600.0, false, 0.0f, "1h:09m"},               // in the future (clock set back): more than a period
    };
    for (const Case& c : cases) {
        Restart();
        WallClock::Set(kNoon);
        Collected(0, c.secondsAgo);
        Start();
        TimeBasedItem& item = Timed("Free");
        EXPECT_EQ(item.available, c.available) << c.secondsAgo;
        EXPECT_NEAR(Find("Free/Bar")->GetComponent<SpriteImage>()->fillAmount, c.fill, 0.001f) << c.secondsAgo;
        EXPECT_EQ(Text("Free/Timer"), c.timer) << c.secondsAgo;
        EXPECT_EQ(Active("Free/Glow"), c.available);
    }
    // The future case waits until the clock passes the stored time plus one period.
    WallClock::Advance(4199);
    Frames(1);
    EXPECT_FALSE(Timed("Free").available);
    // The item carried over from the last row falls due 4200 seconds after the start. The first
    // jump ends at 4199 plus the frames run, this one beyond 4200.
    WallClock::Advance(2);
    Frames(1);
    EXPECT_TRUE(Timed("Free").available);
    EXPECT_EQ(Text("Free/Timer"), "FREE!");
}

TEST_F(TimeBasedItemTest, FreeRewardThroughTheDialogThenTheWaitThenAgain) {
    Start();
    rvc().AddCurrency(-rvc().currency, -1);
    Timed("Free").ShowUserDialog();
    EXPECT_TRUE(Active("UI/RewardDialog"));
    EXPECT_EQ(Text("UI/Amount"), "+500");
    rvc().RewardDialogYes();
    EXPECT_EQ(rvc().currency, 500);
    EXPECT_FALSE(Active("UI/RewardDialog"));
    EXPECT_EQ(Played("success"), 1);
    // No frame runs between the collection and this read, so NowUtc still gives the tick that was
    // stored.
    EXPECT_EQ(Store().GetString("timebaseditem_0"), std::to_string(WallClock::ToLocalDateValue(WallClock::NowUtc())));
    Frames(1);
    // The frame matters for the text too: SecondsToTime gives 60m:00s at exactly 3600, and 59m:59s
    // as soon as a little of the hour is gone.
    EXPECT_FALSE(Timed("Free").available);
    EXPECT_EQ(Text("Free/Timer"), "59m:59s");

    Timed("Free").ShowUserDialog();   // while waiting: deny, nothing else
    EXPECT_EQ(Played("deny"), 1);
    EXPECT_FALSE(Active("UI/RewardDialog"));

    WallClock::Advance(1800);
    Frames(1);
    EXPECT_NEAR(Find("Free/Bar")->GetComponent<SpriteImage>()->fillAmount, 0.5f, 0.001f);
    EXPECT_EQ(Text("Free/Timer"), "29m:59s");
    WallClock::Advance(1800);
    Frames(1);
    EXPECT_TRUE(Timed("Free").available);
    Timed("Free").ShowUserDialog();
    rvc().RewardDialogYes();
    EXPECT_EQ(rvc().currency, 1000);
}

TEST_F(TimeBasedItemTest, ANewPlayerWaitsAFullPeriodUnlessTheDesignerMadeItAvailable) {
    BuildEconomy({}, R"(, "noLockItems": true)");
    // Set before the first frame: with nothing stored, the item takes this value as its starting
    // state and counts a full period from there.
    Find("Video")->GetComponent<TimeBasedItem>()->available = false;
    Frames(1);
    EXPECT_TRUE(Timed("Free").available);
    EXPECT_FALSE(Timed("Video").available);
    EXPECT_FALSE(Active("Video/Glow"));
    WallClock::Advance(3599);
    Frames(1);
    EXPECT_FALSE(Timed("Video").available);
    EXPECT_TRUE(Active("Video/Timer"));
    WallClock::Advance(2);
    Frames(1);
    EXPECT_TRUE(Timed("Video").available);
    EXPECT_FALSE(Active("Video/Timer"));   // a video item hides its countdown while available
}

TEST_F(TimeBasedItemTest, TwoItemsWithOneIndexShareTheStoredTime) {
    Collected(1, 100);
    BuildEconomy({}, R"(, "noLockItems": true)");
    Find("Free")->GetComponent<TimeBasedItem>()->itemIndex = 1;
    Frames(1);
    EXPECT_FALSE(Timed("Free").available);
    EXPECT_FALSE(Timed("Video").available);
    // Both derive from the one key timebaseditem_1: 3600 - 100 seconds less a frame reads 58m:19s
    // on either.
    EXPECT_EQ(Text("Free/Timer"), Text("Video/Timer"));
}

TEST_F(TimeBasedItemTest, AStoredTextThatIsNoDateValueCountsAsNoStoredTime) {
    // 12abc starts with a good number and must still be refused as a whole; twenty nines do not
    // fit in 64 bits. The last text is -2^62, whose top two bits are both set.
    const char* broken[] = {"yesterday", "12abc", "", "99999999999999999999", "639337032000000000",
                            "-4611686018427387904"};   // no flag / bit 62 set
    for (const char* text : broken) {
        Restart();
        WallClock::Set(kNoon);
        Store().SetString("timebaseditem_0", text);
        Start();
        EXPECT_TRUE(Timed("Free").available) << text;   // the designer's value
        EXPECT_EQ(Log::Count(LogLevel::Warning, "is not a date value"), 1) << text;
        EXPECT_EQ(Errors(), 0) << text;
    }
    Restart();
    Store().SetInt("timebaseditem_0", 7);   // not a text at all
    Start();
    EXPECT_EQ(Log::Count(LogLevel::Warning, "is not a date value"), 1);
}

TEST_F(TimeBasedItemTest, TheWaitIsRealElapsedTimeAcrossADaylightSavingChange) {
    ASSERT_TRUE(WallClock::SetTimeZone("Europe/Berlin"));
    // Summer time ends at 01:00 UTC: a collection at 00:30 UTC (02:30, +2) is an hour old at
    // 01:30 UTC, when the local clock reads 02:30 again (+1).
    const int64_t before = WallClock::FromCivil(2026, 10, 25, 0, 30, 0);
    EXPECT_EQ(WallClock::LocalOffset(before), 2 * 3600 * kSecond);
    EXPECT_EQ(WallClock::LocalOffset(before + 3600 * kSecond), 3600 * kSecond);
    WallClock::Set(before);
    Store().SetString("timebaseditem_0", std::to_string(WallClock::ToLocalDateValue(before)));
    BuildEconomy({}, R"(, "noLockItems": true)");
    Frames(1);
    EXPECT_FALSE(Timed("Free").available);
    // A wait measured on the local clock would have run for one second here and the item would
    // stay closed; the elapsed time is 3601 seconds, one over the period.
    WallClock::Set(before + 3601 * kSecond);   // local clock reads only 00:01 later
    Frames(1);
    EXPECT_TRUE(Timed("Free").available);
    WallClock::UseSystem();
}

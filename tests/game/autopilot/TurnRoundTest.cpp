#include <gtest/gtest.h>

#include "game/autopilot/TurnRound.h"

namespace dt {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Steps `seconds` with the same readings; the last controls.
AutopilotControls Hold(TurnRound& turn, float seconds, float angle, float speed, float ahead, float behind) {
    AutopilotControls c;
    for (float t = 0; t < seconds && turn.Active(); t += kDt) c = turn.Step(angle, speed, ahead, behind, kDt);
    return c;
}

TEST(TurnRound, StartsOnlyWhenTheWayLiesBehindAndTheCarIsSlow) {
    const struct {
        float angle, speed;
        bool starts;
    } cases[] = {{30, 0, false}, {-100, 0, false}, {150, 8, false}, {150, 1, true}, {-179, -2, true}};
    for (const auto& c : cases) {
        TurnRound turn;
        EXPECT_EQ(turn.Begin(c.angle, c.speed, kDt), c.starts) << c.angle << " at " << c.speed;
    }
}

TEST(TurnRound, ForwardOnFullLockThenBackOnTheOtherUntilTheWayLiesAhead) {
    TurnRound turn;
    ASSERT_TRUE(turn.Begin(-150, 0, kDt));   // behind on the left: the nose swings left
    AutopilotControls c = turn.Step(-150, 0, 10, 10, kDt);
    EXPECT_EQ(c.steer, -1.0f);
    EXPECT_GT(c.throttle, 0.0f);
    // The kerb ahead ends the forward leg: backing with the right lock swings the nose on left.
    c = Hold(turn, 1.0f, -120, 2, 1.0f, 10);
    EXPECT_EQ(c.steer, 1.0f);
    EXPECT_LT(c.throttle, 0.0f);
    // Round far enough: forward again, and once the way lies ahead the turn is over.
    c = Hold(turn, 0.1f, -60, -2, 10, 10);
    EXPECT_EQ(c.steer, -1.0f);
    turn.Step(-20, 2, 10, 10, kDt);
    EXPECT_FALSE(turn.Active());
}

TEST(TurnRound, BoxedInItGivesUpAndRestsBeforeTryingAgain) {
    TurnRound turn;
    ASSERT_TRUE(turn.Begin(170, 0, kDt));
    Hold(turn, 10.0f, 170, 0, 0.5f, 0.5f);   // nothing moves either way
    EXPECT_FALSE(turn.Active());
    float waited = 0;
    while (!turn.Begin(170, 0, kDt) && waited < 10) waited += kDt;
    EXPECT_NEAR(waited, 3.0f, 0.1f);
}

} // namespace
} // namespace dt

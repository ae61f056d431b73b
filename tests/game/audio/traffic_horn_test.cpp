// An AI driver honks once it has been held up for its patience, then not again for a pause.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/stock/CarAI.h"
#include "game/audio/TrafficHorn.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

class TrafficHornTest : public test::EngineTest {};

TEST_F(TrafficHornTest, HonksAfterItsPatienceAndThenPausesWhileStillBlocked) {
    // The driver itself is switched off: the test says when the way is blocked.
    LoadScene(R"([{"name": "Car", "components": [
        {"type": "AudioSource", "spatial": true},
        {"type": "CarAI", "enabled": false},
        {"type": "TrafficHorn", "source": "@Car:AudioSource", "hornClip": "Sounds/horn", "patience": 2, "pause": 5}]}])");
    CarAI& driver = *Find("Car")->GetComponent<CarAI>();
    const TrafficHorn& horn = *Find("Car")->GetComponent<TrafficHorn>();
    auto honks = [] { return AudioSystem::Get().TimesPlayed("horn"); };
    driver.obstacleAhead = true;
    Frames(95, 0.02f);   // 1.9 s
    EXPECT_EQ(honks(), 0);
    Frames(10, 0.02f);
    EXPECT_EQ(honks(), 1);
    Frames(240, 0.02f);  // 4.8 s more, still blocked: the pause holds
    EXPECT_EQ(honks(), 1);
    Frames(10, 0.02f);
    EXPECT_EQ(honks(), 2);
    EXPECT_EQ(horn.honks, 2);

    // The way clears: patience starts again, and the pause still runs.
    driver.obstacleAhead = false;
    Frames(1, 0.02f);
    EXPECT_EQ(horn.blockedFor, 0.0f);
    driver.obstacleAhead = true;
    Frames(150, 0.02f);
    EXPECT_EQ(honks(), 2);
    Frames(150, 0.02f);
    EXPECT_EQ(honks(), 3);
}

} // namespace
} // namespace dt

/*
 * Tests the whole run of a drive game: opening it from the selection screen, playing each kind of
 * game, and what is stored when it ends. A test loads a level, presses play, then steps frames or
 * calls game methods directly, and checks labels, object states, the record and the currency
 * against each other. Timing is checked to the frame, because several changes show up one step
 * after the value that causes them. Tests with more than one case build a new engine for each,
 * since a loaded game leaves static state and saved values behind.
 */
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/store/SaveStore.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/stock/FollowCamera.h"
#include "engine/stock/TutorialController.h"
#include "engine/store/KeyValueStore.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/VehicleInput.h"
#include "game/drive/ClockText.h"
#include "tests/game/drive/DriveLevel.h"

using namespace dt;
using namespace dt::test;

// Seconds are cut, not rounded, so 59.99 stays "00:59", and negative times show as zero. The float
// nearest to 3e12 is 3000000053248, which leaves 28 when divided by 60, while its minutes exceed
// the int32 range and stop at the maximum.
TEST(DriveTextTest, ClockAndDistanceTexts) {
    struct Clock {
        float time;
        const char* shown;
    } clocks[] = {{75.4f, "01:15"}, {3600.0f, "60:00"}, {59.99f, "00:59"}, {0.0f, "00:00"},
                  {-0.01f, "00:00"}, {6000.5f, "100:00"}, {3e12f, "2147483647:28"}};
    for (const auto& c : clocks) {
        const ClockParts parts = SplitClock(c.time);
        EXPECT_EQ(ClockText(parts.minutes, parts.seconds), c.shown) << c.time;
    }
    EXPECT_EQ(ClockTextFromSeconds(83), "01:23");
    EXPECT_EQ(ClockTextFromSeconds(3725), "62:05");

    // Halves round away from zero: 2.5 gives 3, where rounding to even would give 2, and -0.5
    // gives -1. Values too large for an int32 stop at its maximum.
    struct Metres {
        float metres;
        const char* shown;
    } distances[] = {{12.4f, "12 m"}, {12.5f, "13 m"}, {2.5f, "3 m"}, {0.49f, "0 m"}, {-0.5f, "-1 m"}, {1e20f, "2147483647 m"}};
    for (const auto& d : distances) EXPECT_EQ(MetresText(d.metres), d.shown) << d.metres;
}

namespace {
class VRGameTest : public DriveTest {};
} // namespace

TEST_F(VRGameTest, OpenDressesTheSharedCarAndStartsTheWorld) {
    Json level = BaseLevel();
    // The base level has no tutorials, so one with id 0 is added for the opening to start.
    level.push_back(Json::parse(R"({"name": "Tutorials", "components": [{"type": "TutorialController",
        "label": "@UI/Best:TextLabel", "tutorials": [{"id": 0, "steps": ["Drive"]}]}]})"));
    VRGame& game = LoadLevel(level);
    EXPECT_EQ(Time::TimeScale(), 0.0f);   // frozen behind the selection screen
    EXPECT_FALSE(game.isStart);

    Right();   // the second vehicle: it has an interior view but no body
    Play();
    EXPECT_TRUE(game.isStart);
    EXPECT_EQ(game.carController.Get(), Find("Car")->GetComponent<VehicleController>());
    EXPECT_EQ(game.carInside.Get(), Find("Car/Inside1"));
    EXPECT_FALSE(ActiveSelf("Car/Body0"));
    EXPECT_EQ(Find("Rig")->GetComponent<FollowCamera>()->target.Get(), &Find("Car")->GetTransform());
    EXPECT_TRUE(Active("City"));
    EXPECT_EQ(Played("city"), 1);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(TutorialController::Instance->currentTutorial, 0);
    EXPECT_TRUE(Active("UI/HUD"));
    EXPECT_EQ(Errors(), 0);
}

// After opening, one of the two cameras is active, and the interior is shown just with the inside
// camera. The body stays on in both views. The second round needs a new engine because isInside is
// read from the level data.
TEST_F(VRGameTest, OpenEndsOnTheViewItStartedWith) {
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        engine.reset();
        Statics::ResetAll();
        engine = std::make_unique<Engine>();
        VRGame& game = LoadGame({{"isInside", inside}});
        Play();
        EXPECT_EQ(game.isInside, inside);
        EXPECT_EQ(ActiveSelf("Rig/VehicleCamera"), !inside);
        EXPECT_EQ(ActiveSelf("InsideCamera"), inside);
        EXPECT_EQ(ActiveSelf("Car/Inside0"), inside);
        EXPECT_TRUE(ActiveSelf("Car/Body0"));   // vehicle 0 has a body
    }
}

TEST_F(VRGameTest, GameSettingsInitializationByKind) {
    // For "None" the three groups stay on and the arrow stays off simply because the base level
    // has them that way, so the row shows that nothing was touched.
    struct Case {
        const char* type;
        bool distance, collect, checkpoint, arrow;
    } cases[] = {
        {"CollectedItem", false, true, false, false},
        {"LimitedFuel", true, false, false, false},
        {"Checkpoints", false, false, true, true},
        {"None", true, true, true, false},   // left as the level has them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        engine.reset();
        Statics::ResetAll();
        engine = std::make_unique<Engine>();
        // The starting values are deliberately not zero, so a 0 found later proves that opening
        // the game reset the field.
        VRGame& game = LoadGame({{"gameType", c.type}, {"timeToGameOver", 42}, {"timerCountdown", 5},
                                 {"currentDistance", 9}, {"countPickUpItems", 4}});
        Play();
        EXPECT_EQ(ActiveSelf("UI/HUD/DistanceGroup"), c.distance);
        EXPECT_EQ(ActiveSelf("UI/HUD/CollectGroup"), c.collect);
        EXPECT_EQ(ActiveSelf("UI/HUD/CheckpointGroup"), c.checkpoint);
        EXPECT_EQ(ActiveSelf("City/Arrow"), c.arrow);
        EXPECT_EQ(game.timerCountdown, 0.0f);   // no countdown in this level
        const std::string type = c.type;
        if (type == "CollectedItem") {
            // No frame has run since opening, so the clock still holds the full timeToGameOver.
            EXPECT_EQ(game.TimeInSeconds(), 42.0f);
            EXPECT_EQ(game.countPickUpItems, 0);
        }
        if (type == "LimitedFuel") {
            EXPECT_EQ(game.currentDistance, 0.0f);
        }
        if (type == "Checkpoints") {
            EXPECT_EQ(game.nextCheckpoint.Get(), Find("City/Checkpoint1"));
            EXPECT_TRUE(ActiveSelf("City/Checkpoint1"));
            EXPECT_FALSE(ActiveSelf("City/Checkpoint2"));
        }
    }
}

// The clock gets to zero or below on the third step, but the game notices on the fourth. The test
// pins that order, and that ending stores the record, pays the currency and swaps the screens just
// once.
TEST_F(VRGameTest, CountDownClockEndsTheGameOneStepAfterReachingZero) {
    VRGame& game = LoadGame({{"timeToGameOver", 0.05}});
    Right();
    Play();   // vehicle 1: its multiplier (1.25) must not apply to the game's earnings
    // With 7 items a multiplier would be visible: 7 x 1.25 is 8.75, so a balance of exactly 7
    // rules it out.
    for (int i = 0; i < 7; ++i) game.IncraseCountPickUpItems();
    Step(3);   // 0.05 -> 0.03 -> 0.01 -> -0.01: at zero or below, still running
    EXPECT_LE(game.TimeInSeconds(), 0.0f);
    EXPECT_TRUE(game.isStart);
    EXPECT_EQ(Text("UI/HUD/Timer"), "00:00");

    Step();   // the step after: game over
    EXPECT_FALSE(game.isStart);
    EXPECT_FALSE(ActiveSelf("Car"));
    EXPECT_EQ(SaveStore::Of(*engine).GetInt("lvl", -1), 7);
    EXPECT_EQ(Currency(), 7);   // AddCurrency(7, -1): no vehicle multiplier
    EXPECT_TRUE(Active("UI/EndGame"));
    EXPECT_FALSE(Active("UI/HUD"));
    EXPECT_EQ(Time::TimeScale(), 0.0f);

    Step(10);   // over: nothing fires twice
    EXPECT_EQ(Currency(), 7);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(VRGameTest, ClockShowsUncappedMinutes) {
    // The extra 0.02 s is used up by the single step, which leaves the clock at 60 minutes.
    LoadGame({{"timeToGameOver", 3600.02}});
    Play();
    Step();
    EXPECT_EQ(Text("UI/HUD/Timer"), "60:00");
}

// Calls NextCheckpoint directly instead of driving through triggers, so the clock can be brought
// to a known time first. The gates must be passed in order, and each one pays 100 as it is passed.
TEST_F(VRGameTest, StopwatchCheckpointGamePaysPerGateAndStoresWholeSeconds) {
    Json level = BaseLevel();
    Patch(level, "Game", "VRGame", {{"gameType", "Checkpoints"}, {"isIncraseTimer", true}});
    Patch(level, "Records", "BestScore", {{"scoreType", "BestTime"}});
    VRGame& game = LoadLevel(level);
    Play();
    Step();
    EXPECT_EQ(Text("UI/HUD/GateDistance"), "50 m");   // car at the origin, first gate 50 m ahead

    Frames(837, 0.1f);   // the clock reaches about 83.7 s
    SceneObject* gate1 = Find("City/Checkpoint1");
    SceneObject* gate2 = Find("City/Checkpoint2");
    SceneObject* gate3 = Find("City/Checkpoint3");

    game.NextCheckpoint(gate2);   // out of order: nothing
    EXPECT_EQ(Currency(), 0);
    EXPECT_EQ(game.nextCheckpointIndex, 0);

    game.NextCheckpoint(gate1);
    EXPECT_EQ(Currency(), 100);
    EXPECT_EQ(game.nextCheckpointIndex, 1);
    EXPECT_EQ(game.nextCheckpoint.Get(), gate2);
    EXPECT_FALSE(gate1->ActiveSelf());
    EXPECT_TRUE(gate2->ActiveSelf());

    game.NextCheckpoint(gate2);
    game.NextCheckpoint(gate3);   // the last gate: pays 100, then ends the game
    EXPECT_EQ(Currency(), 300);   // no further payment at the end
    EXPECT_FALSE(game.isStart);
    EXPECT_TRUE(gate3->ActiveSelf());
    EXPECT_NEAR(game.TimeInSeconds(), 83.72f, 0.01f);   // 0.02 s + 837 x 0.1 s
    // 83.72 s is cut to 83 and not rounded to 84, and the end line shows the same whole seconds as
    // 1 min 23 s.
    EXPECT_EQ(SaveStore::Of(*engine).GetInt("lvl", -1), 83);
    EXPECT_EQ(Text("UI/EndGame/Score"), "Your time: 01:23");
    EXPECT_EQ(Errors(), 0);
}

// The base level's timeToGameOver of 90 is not used to set the clock in a checkpoint game, so
// counting down from 0 ends it at once. Other checkpoint tests set isIncraseTimer to avoid this.
TEST_F(VRGameTest, CheckpointGameWithACountDownClockEndsOnItsFirstStep) {
    VRGame& game = LoadGame({{"gameType", "Checkpoints"}});
    Play();
    Step();
    EXPECT_FALSE(game.isStart);   // the clock starts at 0
}

TEST_F(VRGameTest, ArrowTurnsOnlyAboutTheVerticalAndStopsAfterGameOver) {
    VRGame& game = LoadGame({{"gameType", "Checkpoints"}, {"isIncraseTimer", true}});
    Play();
    // Seen from the arrow at the origin, the gate is along +X, which is a turn of 90 degrees from
    // +Z. Its height of 20 must not tilt the arrow.
    Find("City/Checkpoint1")->GetTransform().SetPosition(Vector3(50, 20, 0));   // to the right and above
    Step();
    Vector3 euler = Find("City/Arrow")->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 90.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);

    game.GameOver();
    EXPECT_FALSE(ActiveSelf("City/Arrow"));
    // Moves the gate to the opposite side, so an arrow still following it would turn away from 90
    // degrees.
    Find("City/Checkpoint1")->GetTransform().SetPosition(Vector3(-50, 0, 0));
    Step();
    EXPECT_NEAR(Find("City/Arrow")->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(VRGameTest, JerrycanOverfillIsClampedOnTheNextFrameAndUsesNoFuelThere) {
    VRGame& game = LoadGame({{"gameType", "LimitedFuel"}, {"fuelValue", 0.9}});
    Play();
    SetSpeed(10);
    // Lets the measured speed settle at 10 m/s before it is relied on.
    Step(3);
    ASSERT_NEAR(game.carSpeed, 10.0f, 1e-4f);
    // The three steps used at most 0.006, so the tank holds at least 0.894 and even the smallest
    // jerrycan, 0.25, lifts it above 1.1. The value is left above 1 until the next frame.
    game.IncraseFuelValue();   // 0.3 +- 0.05
    EXPECT_GT(game.fuelValue, 1.1f);
    const float before = game.currentDistance;
    // This frame clamps the tank to 1 and skips the fuel use, though 0.2 m are driven. The next
    // one uses 0.2 x 1 x 0.01 = 0.002 and leaves 0.998, which the slider shows as 0.1 + 0.998 x
    // 0.8 = 0.8984.
    Step();
    EXPECT_EQ(game.fuelValue, 1.0f);
    EXPECT_NEAR(game.currentDistance - before, 0.2f, 1e-4f);   // the distance still counts
    Step();
    EXPECT_NEAR(game.fuelValue, 1.0f - 0.2f * 1 * 0.01f, 1e-6f);
    EXPECT_NEAR(Find("UI/HUD/Fuel")->GetComponent<Slider>()->value, 0.1f + game.fuelValue * 0.8f, 1e-6f);
}

TEST_F(VRGameTest, FuelFollowsTheAbsoluteDistance) {
    VRGame& game = LoadGame({{"gameType", "LimitedFuel"}});
    Play();
    EXPECT_FALSE(game.carController->Enabled());   // no ignition delay: it stays disabled
    Step(5);   // standing still
    EXPECT_EQ(game.fuelValue, 0.5f);
    EXPECT_EQ(game.currentDistance, 0.0f);

    SetSpeed(-5);
    // The first steps let the speed settle, so the single step measured below covers a full 5 x
    // 0.02 = 0.1 m and costs 0.001 of fuel.
    Step(3);
    const float fuel = game.fuelValue, metres = game.currentDistance;
    Step();
    EXPECT_NEAR(game.currentDistance - metres, 0.1f, 1e-5f);   // reverse counts as distance
    EXPECT_NEAR(fuel - game.fuelValue, 0.1f * 1 * 0.01f, 1e-6f);
    EXPECT_FALSE(game.carController->Enabled());
}

// A tank at exactly 0 does not end the game, a negative one does, and that is noticed one frame
// later. At 40 m/s a step covers 0.8 m and takes 0.8 x 10 x 0.01 = 0.08.
TEST_F(VRGameTest, FuelGameEndsOnTheFrameAfterTheTankGoesNegative) {
    VRGame& game = LoadGame({{"gameType", "LimitedFuel"}, {"fuelValue", 0}, {"factorFuelDecrease", 10}});
    Play();
    SetSpeed(40);
    int frames = 0;
    while (game.fuelValue >= 0 && frames < 50) {
        Step();
        ++frames;
    }
    ASSERT_LT(game.fuelValue, 0.0f);   // an empty tank still drains
    EXPECT_TRUE(game.isStart);
    Step();
    EXPECT_FALSE(game.isStart);
    // The metres are cut to a whole number, and that same number becomes the record, the payment
    // and the distance label.
    const int32_t metres = static_cast<int32_t>(game.currentDistance);
    EXPECT_GT(metres, 0);
    EXPECT_EQ(SaveStore::Of(*engine).GetInt("lvl", -1), metres);
    EXPECT_EQ(Currency(), metres);
    EXPECT_EQ(Text("UI/HUD/Distance"), std::to_string(metres));
}

TEST_F(VRGameTest, RunningFramesPushSpeedGearAndScore) {
    VRGame& game = LoadGame({});
    Play();
    SetSpeed(12);
    Step(3);
    game.IncraseCountPickUpItems();
    game.IncraseCountPickUpItems();
    Step();
    EXPECT_NEAR(game.carSpeed, 12.0f, 1e-4f);
    // Gears count from 0 inside the game and from 1 on the HUD, hence the + 1 in the label check.
    // Reverse shows as "R", as the second half of the test checks.
    EXPECT_EQ(game.carGear, Find("Car")->GetComponent<EngineSound>()->CurrentGear());
    EXPECT_GT(game.carGear, 0);
    EXPECT_EQ(Text("UI/HUD/Gear"), std::to_string(game.carGear + 1));
    EXPECT_EQ(Text("UI/HUD/Score"), "2");
    EXPECT_EQ(Text("UI/EndGame/Score"), "SCORE: 2");

    // Free driving: the HUD runs, the records are left alone and the game never ends.
    engine.reset();
    Statics::ResetAll();
    engine = std::make_unique<Engine>();
    VRGame& free = LoadGame({{"gameType", "None"}});
    Play();
    SetSpeed(-3);
    Step(200);
    EXPECT_TRUE(free.isStart);
    EXPECT_EQ(Text("UI/HUD/Gear"), "R");
    // The score label stays empty because free driving does not push a score to the records, and
    // ending it by hand stores and pays nothing.
    EXPECT_EQ(Text("UI/HUD/Score"), "");
    free.GameOver();
    EXPECT_FALSE(SaveStore::Of(*engine).HasKey("lvl"));
    EXPECT_EQ(Currency(), 0);
}

// Steps through a countdown from 3 and recomputes on every frame what should be on show. The
// player's input and the reset button stay off until the time drops below zero.
TEST_F(VRGameTest, StartCountdownRunsEachWindowOnceThenTheGame) {
    VRGame& game = LoadGame({{"isCountdown", true}, {"timerCountdown", 3}});
    Play();
    auto* input = Find("Car")->GetComponent<VehicleInput>();
    EXPECT_FALSE(input->Enabled());
    // Starting `windows` at -1 makes the first frame count as entering a window, so its tick is
    // expected too.
    int ticks = 0, windows = -1;
    bool started = false;
    // Going from 3 to -1 takes about 200 steps of 0.02 s. The rest show that the timer then stands
    // still.
    for (int frame = 0; frame < 250; ++frame) {
        Step();
        const float t = game.timerCountdown;
        const auto& shown = Find("UI/HUD/Countdown")->GetComponent<SpriteImage>()->sprite;
        SCOPED_TRACE("t = " + std::to_string(t));
        // The picture depends on the whole second left: 2.5 gives entry 0, 1.5 gives 1, 0.5 gives
        // 2, and anything negative gives 3, the go picture. Exactly 0 still belongs to entry 2.
        const int window = t >= 2 ? 0 : t >= 1 ? 1 : t >= 0 ? 2 : 3;
        // The picture is hidden a little before the timer stops at -1.
        if (t >= -0.9f) {
            EXPECT_TRUE(ActiveSelf("UI/HUD/Countdown"));
            EXPECT_EQ(shown, pictures[window]);
            // A tick is expected on entering each of the first three windows. The fourth plays the
            // go sound instead.
            if (window != windows) ticks += window < 3 ? 1 : 0;
            windows = window;
            EXPECT_EQ(Played("countdown_tick"), ticks);
            EXPECT_EQ(Played("countdown_go"), window == 3 ? 1 : 0);
            EXPECT_EQ(input->Enabled(), window == 3);
            EXPECT_EQ(ActiveSelf("UI/HUD/Reset"), window == 3);
        } else {
            EXPECT_FALSE(ActiveSelf("UI/HUD/Countdown"));
        }
        // The game steps start on the first frame at or below 0.
        EXPECT_EQ(!Text("UI/HUD/Timer").empty(), t <= 0);
        started = started || t <= 0;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(ticks, 3);
    EXPECT_GT(game.timerCountdown, -1.0f - kDt);   // no longer counted once at -1
    EXPECT_LE(game.timerCountdown, -1.0f);
    EXPECT_EQ(Errors(), 0);
}

// A new window is recognised by its picture being different from the one on show. Here the first
// two windows share a picture, so the second passes without a tick and 2 play instead of 3.
TEST_F(VRGameTest, CountdownWindowWithTheSamePictureDoesNotRunAgain) {
    VRGame& game = LoadGame({{"isCountdown", true}, {"timerCountdown", 3}});
    game.countdown = {pictures[0], pictures[0], pictures[2], pictures[3]};
    Play();
    Step(200);
    EXPECT_EQ(Played("countdown_tick"), 2);
    EXPECT_EQ(Played("countdown_go"), 1);
}

// Follows the start with an ignition key: play opens the world but not the game, the key starts
// the game and the engine sound, and the car wakes when that sound has run its length. The car is
// inactive and kinematic in the level, so the test can see both change at the end of the delay.
TEST_F(VRGameTest, IgnitionModeWaitsForTheKeyThenTheEngineSound) {
    Json level = BaseLevel();
    Patch(level, "Game", "VRGame",
          {{"gameType", "LimitedFuel"}, {"is2dMode", true}, {"isInside", true}});
    Obj(level, "Car")["active"] = false;
    Obj(level, "Car")["components"].push_back({{"type", "Rigidbody"}, {"isKinematic", true}});
    VRGame& game = LoadLevel(level);
    game.leverOn = pictures[1];
    Right();
    Play();
    EXPECT_FALSE(game.isStart);
    EXPECT_EQ(game.carInside.Get(), Find("Car/Inside1"));
    EXPECT_TRUE(ActiveSelf("Car/Inside1"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // Waiting without the key must not wake the car.
    Step(20);
    EXPECT_FALSE(ActiveSelf("Car"));

    Click("UI/HUD/Key");
    Click("UI/HUD/Key");   // pressed twice: started once
    EXPECT_TRUE(game.isStart);
    EXPECT_EQ(Played("engine_start"), 1);
    EXPECT_GT(game.DelayStart(), 0.0f);
    EXPECT_EQ(Find("UI/HUD/Key")->GetComponent<SpriteImage>()->sprite, pictures[1]);
    EXPECT_FALSE(game.carController->Enabled());

    Slider* gauge = Find("UI/HUD/Fuel")->GetComponent<Slider>();
    // Counts the steps of the delay to compare them with the clip length. The limit keeps a delay
    // that does not end from hanging the test.
    int frames = 0;
    while (game.DelayStart() > 0 && frames < 1000) {
        EXPECT_FALSE(ActiveSelf("Car"));
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, game.startEngine->Length(), kDt);   // real time
    EXPECT_TRUE(ActiveSelf("Car"));
    EXPECT_TRUE(game.carController->Enabled());
    EXPECT_FALSE(Find("Car")->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(gauge->value, 0.0f);   // no game step on the frame the delay ends
    Step();
    // The first real game step fills the gauge: 0.1 + 0.5 x 0.8 = 0.5.
    EXPECT_NEAR(gauge->value, 0.1f + 0.5f * 0.8f, 1e-6f);
    EXPECT_EQ(Errors(), 0);
}

// Without is2dMode, play starts the game right away, so the key finds it already running and
// begins no delay.
TEST_F(VRGameTest, IgnitionKeyDoesNothingOnceTheGameRuns) {
    VRGame& game = LoadGame({});
    Play();
    Click("UI/HUD/Key");
    EXPECT_EQ(Played("engine_start"), 0);
    EXPECT_EQ(game.DelayStart(), 0.0f);
}

// Close switches the city off and stops its looping noise, but isStart stays true. Clearing that
// flag is part of GameOver.
TEST_F(VRGameTest, CloseTakesTheCityDownWithoutEndingTheGame) {
    VRGame& game = LoadGame({});
    Play();
    game.Close();
    EXPECT_FALSE(ActiveSelf("City"));
    EXPECT_FALSE(Find("Audio/Loop")->GetComponent<AudioSource>()->IsPlaying());
    EXPECT_TRUE(game.isStart);
}

// The taxi game: opening, the clock and its HUD, pick-ups and deliveries by speed and trigger,
// coins and records, cancellations and their redraw, the end of the game, the arrow, the camera
// and control switches, and scene data that cannot be played as it stands.
#include <cmath>

#include "engine/core/Random.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/store/KeyValueStore.h"
#include "game/drive/VRGame.h"
#include "game/economy/RewardedVideoController.h"
#include "game/frontend/VRSelect.h"
#include "tests/game/taxi/TaxiLevel.h"

using namespace dt;
using namespace dt::test;

namespace {

// Picks order i up and delivers it, with the taxi at rest.
void Deliver(TaxiGame& game, Order& order) {
    game.StartRide(order);
    game.CompleteRide(order);
}

} // namespace

TEST_F(TaxiTest, PlayOpensTheChosenTaxiWithTheFirstOrderAndStartsTheClock) {
    TaxiGame& game = Load(3);
    EXPECT_FALSE(game.IsStart());
    EXPECT_EQ(OrderInView(3), -1);   // every order hidden at load
    for (int round = 0; round < 2; ++round) {
        Random::Seed(40 + round);
        if (round == 0) {
            Click("UI/Select/Right");
            Click("UI/Select/Play");
        } else {
            // A second Open starts over with order 0 and keeps the tally.
            game.curCoins = 300;
            game.Open(1);
        }
        EXPECT_EQ(game.ItemIndex(), 1);
        EXPECT_TRUE(ActiveSelf("Car/Body1"));
        EXPECT_FALSE(ActiveSelf("Car/Body0"));
        EXPECT_TRUE(ActiveSelf("UI/HUD/Inside1"));
        EXPECT_FALSE(ActiveSelf("Showroom"));
        EXPECT_EQ(Look(0), "waiting");
        EXPECT_TRUE(ActiveSelf("Car/Arrow"));
        EXPECT_EQ(game.curDestination, Find("Orders/Order0")->GetTransform().Position());
        EXPECT_TRUE(game.IsStart());
        EXPECT_EQ(game.Timer, 60.0f);
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_FALSE(Active("UI/Select"));
        EXPECT_TRUE(Active("UI/HUD"));
        Step();
    }
    EXPECT_EQ(game.curCoins, 300);
    EXPECT_FALSE(game.Inside());   // the camera state is left alone
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, PlayWithoutATaxiGameOrInADrivingLevelTouchesOnlyItsOwnGame) {
    // A taxi level's play button never opens the driving game, and a driving level's never the taxi game.
    for (const bool taxiLevel : {true, false}) {
        Json level = Level(1);
        Comp(level, "UI", "VRSelect")["New"] = taxiLevel;
        if (taxiLevel) level.erase(level.begin());   // no TaxiGame; a VRGame that would fault if opened
        if (taxiLevel) level.push_back(Json::parse(R"({"name": "Drive", "components": [{"type": "VRGame"}]})"));
        LoadScene(Json{{"format", 1}, {"objects", level}}.dump(), true);
        Step();
        Log::Clear();
        Click("UI/Select/Play");
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Errors(taxiLevel ? "TaxiGame" : "VRGame"), 1) << "the fault names the game the level asked for";
        if (taxiLevel) {
            EXPECT_FALSE(VRGame::Instance->isStart);
        } else {
            EXPECT_FALSE(TaxiGame::Instance->IsStart());
        }
        EXPECT_TRUE(Active("UI/Select"));
        engine->ClearScene();
        Step();
    }
}

TEST_F(TaxiTest, ClockDrivesTheTimeBarAndEndsTheGame) {
    Json level = Level(1);
    Comp(level, "Game", "TaxiGame")["GameTime"] = 10;
    TaxiGame& game = Load(level);
    Click("UI/Select/Play");
    Step(250);   // 5 s
    EXPECT_NEAR(Find("UI/HUD/Time")->GetComponent<Slider>()->value, 0.5f, 1e-3f);
    EXPECT_EQ(Text("UI/HUD/Score"), "0");
    EXPECT_FALSE(Active("UI/EndGame"));
    Step(249);
    EXPECT_FALSE(game.Ended());
    Step(2);
    EXPECT_TRUE(game.Ended());
    EXPECT_TRUE(Active("UI/EndGame"));
    EXPECT_FALSE(Active("UI/HUD"));
    EXPECT_FALSE(ActiveSelf("Car/Arrow"));
    Step(5);   // the end repeats harmlessly
    EXPECT_TRUE(Active("UI/EndGame"));
    EXPECT_EQ(Errors(), 0);

    // A game time of 0 or less ends on the first frame after Open.
    for (const float gameTime : {0.0f, -5.0f}) {
        engine->ClearScene();
        Comp(level, "Game", "TaxiGame")["GameTime"] = gameTime;
        Load(level);
        Click("UI/Select/Play");
        EXPECT_FALSE(Active("UI/EndGame"));
        Step();
        EXPECT_TRUE(Active("UI/EndGame")) << gameTime;
        EXPECT_FALSE(Active("UI/HUD")) << gameTime;
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, PickUpAndDeliveryNeedTheSpeedReadingBelowATenth) {
    struct Case { float speed; bool happens; };
    const Case cases[] = {{8, false}, {0.1f, false}, {0.05f, true}, {0, true}, {-3, true}};
    for (const Case& c : cases) {
        TaxiGame& game = Load(2);
        Click("UI/Select/Play");
        Order& order = OrderAt(0);
        Drive(c.speed);
        game.StartRide(order);
        EXPECT_EQ(Look(0), c.happens ? "riding" : "waiting") << c.speed;
        EXPECT_EQ(game.curRide, 0);
        if (c.happens) {
            EXPECT_EQ(game.curDestination, Find("Orders/Order0/Destination")->GetTransform().Position());
        }

        Drive(0);
        game.StartRide(order);
        Drive(c.speed);
        game.CompleteRide(order);
        EXPECT_EQ(game.curCompleteOrders, c.happens ? 1 : 0) << c.speed;
        EXPECT_EQ(game.curRide, c.happens ? -1 : 0) << c.speed;
        engine->ClearScene();
        Step();
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, TriggersPickUpOnlyWhenStoppedAndReversingPasses) {
    TaxiGame& game = Load(2);
    Click("UI/Select/Play");
    ScriptedDrive& drive = *Find("Car")->GetComponent<ScriptedDrive>();
    // Through the zone (z 17..23) at 8 m/s: nobody is picked up.
    drive.speed = 8;
    Step(200);   // to z 32, past the zone
    EXPECT_GT(Find("Car")->GetTransform().Position().z, 26.0f);
    EXPECT_EQ(Look(0), "waiting");
    // Rolling inside the zone, step after step: still nobody; once it stops: picked up.
    Place({0, 0.5f, 17});
    drive.speed = 2;
    Step(20);
    EXPECT_EQ(Look(0), "waiting");
    drive.speed = 0;
    Step(2);   // the reading falls below a tenth on the step after the stop
    EXPECT_EQ(Look(0), "riding");
    EXPECT_EQ(game.curRide, 0);

    // Over the drop-off point (z 50) at speed: nothing. Backing onto it: delivered at once.
    Place({0, 0.5f, 40});
    drive.speed = 10;
    Step(100);   // from z 40 past z 50 to z 60
    EXPECT_EQ(game.curCompleteOrders, 0);
    drive.speed = -3;
    Step(150);   // back to z 51
    EXPECT_EQ(game.curCompleteOrders, 1);
    EXPECT_LT(Find("Car")->GetComponent<VehicleController>()->ForwardSpeed(), -1.0f);
    EXPECT_EQ(game.curRide, -1);
    EXPECT_EQ(Text("UI/HUD/Score"), "1");
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, DeliveryCreditsTheScaledCoinsButTalliesTheWholeMultiplier) {
    // Vehicle 1 has the multiplier 1.25 in the default table: 125 credited, 100 tallied.
    TaxiGame& game = Load(3);
    Random::Seed(7);
    Click("UI/Select/Right");
    Click("UI/Select/Play");
    EXPECT_EQ(Text("UI/EndGame/Coins"), "0");   // before the first delivery the scene's text stays
    Drive(0);
    Deliver(game, OrderAt(0));
    EXPECT_EQ(Currency(), 125);
    EXPECT_EQ(game.curCoins, 100);
    EXPECT_EQ(game.curCompleteOrders, 1);
    EXPECT_EQ(Record(), 100);
    EXPECT_EQ(Text("UI/EndGame/Coins"), "100");
    EXPECT_EQ(Text("UI/Currency"), "125");
    const int next = OrderInView(3);
    ASSERT_NE(next, -1);
    EXPECT_EQ(Look(next), "waiting");
    EXPECT_EQ(game.curDestination, Find("Orders/Order" + std::to_string(next))->GetTransform().Position());

    // A report for another order, or a second one for the delivered order, changes nothing.
    Order& other = OrderAt((next + 1) % 3);
    game.curRide = 0;
    game.CompleteRide(other);
    game.curRide = -1;
    game.CompleteRide(OrderAt(0));
    EXPECT_EQ(game.curCompleteOrders, 1);
    EXPECT_EQ(Currency(), 125);

    Deliver(game, OrderAt(next));
    EXPECT_EQ(game.curCoins, 200);
    EXPECT_EQ(Currency(), 250);
    EXPECT_EQ(Record(), 200);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, RunOverHidesTheOrderAndRedrawsOnce) {
    constexpr int kOrders = 3;
    int cameBack = 0;
    for (uint64_t seed = 0; seed < 60; ++seed) {
        TaxiGame& game = Load(kOrders);
        Click("UI/Select/Play");
        game.curCoins = 40;
        game.curRide = 2;
        const float timer = game.Timer;
        // The same two draws that RunOver makes.
        Random::Seed(seed);
        int expected = Random::Range(0, kOrders);
        if (expected == 0) expected = Random::Range(0, kOrders);
        Random::Seed(seed);
        game.RunOver(OrderAt(0));
        EXPECT_EQ(OrderInView(kOrders), expected) << "seed " << seed;
        EXPECT_EQ(Look(expected), "waiting");
        cameBack += expected == 0;
        EXPECT_EQ(game.curCoins, 40);
        EXPECT_EQ(game.curCompleteOrders, 0);
        EXPECT_EQ(game.curRide, 2);
        EXPECT_EQ(game.Timer, timer);
        engine->ClearScene();
        Step();
    }
    EXPECT_GT(cameBack, 0);    // both draws hit it now and then
    EXPECT_LT(cameBack, 20);   // but far less often than a single draw would
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, DrivingIntoTheWaitingPassengerCancelsTheOrder) {
    TaxiGame& game = Load(2);
    Click("UI/Select/Play");
    // Beside the road, 4 m short of the passenger of order 0 (x 5, z 20), heading for them.
    Place({5, 0.5f, 16});
    Random::Seed(3);
    int expected = Random::Range(0, 2);
    if (expected == 0) expected = Random::Range(0, 2);
    ASSERT_EQ(expected, 1) << "a seed whose draws move the order";
    Random::Seed(3);
    Find("Car")->GetComponent<ScriptedDrive>()->speed = 4;
    Step(40);
    EXPECT_EQ(OrderInView(2), expected);
    EXPECT_EQ(Look(expected), "waiting");
    EXPECT_EQ(game.curRide, 0);
    EXPECT_EQ(game.curCompleteOrders, 0);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, ASingleOrderComesBackEveryTime) {
    TaxiGame& game = Load(1);
    Click("UI/Select/Play");
    Drive(0);
    for (int i = 0; i < 3; ++i) {
        Deliver(game, OrderAt(0));
        EXPECT_EQ(Look(0), "waiting");
        game.RunOver(OrderAt(0));
        EXPECT_EQ(Look(0), "waiting");
        EXPECT_TRUE(ActiveSelf("Car/Arrow"));
    }
    EXPECT_EQ(game.curCompleteOrders, 3);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, AfterTheClockRunsOutNothingChangesAnyMore) {
    Json level = Level(2);
    Comp(level, "Game", "TaxiGame")["GameTime"] = 1;
    TaxiGame& game = Load(level);
    Click("UI/Select/Play");
    Drive(0);
    Deliver(game, OrderAt(0));
    const int waiting = OrderInView(2);
    game.StartRide(OrderAt(waiting));   // a ride under way when the time is up
    Step(60);
    ASSERT_TRUE(game.Ended());

    game.CompleteRide(OrderAt(waiting));
    game.RunOver(OrderAt(waiting));
    game.StartRide(OrderAt(1 - waiting));
    Step(3);
    EXPECT_EQ(game.curCoins, 100);
    EXPECT_EQ(game.curCompleteOrders, 1);
    EXPECT_EQ(Currency(), 100);
    EXPECT_EQ(Record(), 100);
    EXPECT_EQ(Text("UI/EndGame/Coins"), "100");
    EXPECT_EQ(game.curRide, waiting);
    EXPECT_EQ(Look(waiting), "riding");
    EXPECT_EQ(Look(1 - waiting), "hidden");
    EXPECT_FALSE(ActiveSelf("Car/Arrow"));
    EXPECT_TRUE(Active("UI/EndGame"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, ArrowTurnsOnlyAboutItsParentsVertical) {
    TaxiGame& game = Load(1);
    Find("Car")->GetTransform().SetEulerAngles({0, 30, 0});
    game.curDestination = {10, -20, 10};   // below and to the right, before Open too
    Step();
    const Vector3 euler = Find("Car/Arrow")->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(euler.x, 0, 1e-3);
    EXPECT_NEAR(euler.z, 0, 1e-3);
    // The destination lies at 45 degrees of world yaw from the arrow (which stands at x 0,
    // z about 0); the car is turned 30 already.
    const Vector3 arrow = Find("Car/Arrow")->GetTransform().Position();
    const float worldYaw = glm::degrees(std::atan2(10 - arrow.x, 10 - arrow.z));
    EXPECT_NEAR(euler.y, worldYaw - 30, 0.05);
}

TEST_F(TaxiTest, CameraAndControlSwitches) {
    TaxiGame& game = Load(1);
    for (const bool inside : {true, false, true}) {
        game.SwitchCamera();
        EXPECT_EQ(game.Inside(), inside);
        EXPECT_EQ(ActiveSelf("Car/InsideCamera"), inside);
        EXPECT_EQ(ActiveSelf("UI/HUD/Dash"), inside);
        EXPECT_EQ(ActiveSelf("Camera"), !inside);
    }
    for (const bool tilt : {true, true, false}) {
        if (tilt) game.SelectAcceleration();
        else game.SelectSimpleControls();
        EXPECT_EQ(ActiveSelf("UI/HUD/Tilt"), tilt);
        EXPECT_EQ(ActiveSelf("UI/HUD/Touch"), !tilt);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TaxiTest, DataThatCannotBePlayedGivesOneLineAndTheGameGoesOn) {
    struct Case {
        const char* name;
        void (*patch)(Json& level);
        const char* line;
    };
    const Case cases[] = {
        {"no orders", [](Json& l) { Comp(l, "Game", "TaxiGame")["Orders"] = Json::array(); },
         "TaxiGame.Start on 'Game': field 'Orders' is empty"},
        {"id not its position", [](Json& l) { Comp(l, "Orders/Order1", "Order")["id"] = 5; },
         "'Orders/Order1' has Order.id 5; it must be its position 1"},
        {"no pick-up zone", [](Json& l) { Comp(l, "Orders/Order0", "Order").erase("PassZone"); },
         "'Orders/Order0' has no Order.PassZone"},
        {"vehicle beyond the multipliers",
         [](Json& l) { Comp(l, "Economy", "RewardedVideoController")["itemsRewardMultiplier"] = {3}; },
         "vehicle index 1 is outside RewardedVideoController.itemsRewardMultiplier of 'Economy' (size 1)"},
    };
    for (const Case& c : cases) {
        Json level = Level(2);
        c.patch(level);
        LoadScene(Json{{"format", 1}, {"objects", level}}.dump(), true);
        Step();
        TaxiGame& game = Game();
        Click("UI/Select/Right");
        Click("UI/Select/Play");
        EXPECT_TRUE(game.IsStart()) << c.name;   // the clock runs whatever the orders are
        EXPECT_TRUE(Active("UI/HUD")) << c.name;
        Drive(0);
        if (!game.Orders.empty()) {
            Deliver(game, OrderAt(0));
            Deliver(game, OrderAt(OrderInView(2) == -1 ? 0 : OrderInView(2)));
        }
        Step(3);
        EXPECT_EQ(Errors(), 1) << c.name;
        EXPECT_EQ(Errors(c.line), 1) << c.name;
        engine->ClearScene();
        Step();
        Log::Clear();
    }
    // The multiplier case: deliveries credit unscaled and tally once, as the credit does.
    // (Checked apart so the table above stays about the log.)
    Json level = Level(1);
    Comp(level, "Economy", "RewardedVideoController")["itemsRewardMultiplier"] = {3};
    TaxiGame& game = Load(level);
    Click("UI/Select/Right");
    Click("UI/Select/Play");
    Drive(0);
    const int32_t before = Currency();
    Deliver(game, OrderAt(0));
    EXPECT_EQ(game.curCoins, 100);
    EXPECT_EQ(Currency() - before, 100);
    EXPECT_EQ(game.curCompleteOrders, 1);
}

TEST_F(TaxiTest, AnOrderPartOutsideEveryOrderStaysSilent) {
    Json level = Level(1);
    level.push_back(Json::parse(R"({"name": "Stray", "components": [{"type": "SphereCollider", "isTrigger": true,
                                    "radius": 3}, {"type": "PassZone"}], "position": [0, 0.5, 0]})"));
    TaxiGame& game = Load(level);
    Click("UI/Select/Play");
    Step(10);   // the taxi stands inside it
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Errors("PassZone.OnCreate on 'Stray': no Order on this object or above it"), 1);
    EXPECT_EQ(game.curRide, 0);
}

/*
 * Checks how traffic routes fill with cars, how waypoint markers are shown, and how Spawner
 * scatters items over the ground. The route tests load a scene from TrafficScene, run frames, and
 * watch itemList, the route's record of its cars, mostly through SpawnTimes. The scatter tests
 * load ScatterScene and look at the children of Items. Tests that try several cases in a loop
 * clear the scene after each one, so references into it are good for one pass only.
 */
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/stock/WaypointCircuit.h"
#include "engine/stock/WaypointFollower.h"
#include "game/traffic/Spawner.h"
#include "game/traffic/Traffic.h"
#include "game/traffic/WaypointRoute.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Spawn times are compared to within two of these steps, about 0.033 s.
constexpr float kDt = 1.0f / 60.0f;

// A Traffic holder with one template and one route on a square circuit with two spawn points.
Json TrafficScene(int perRoute, float delay, bool enabled = true) {
    // The fixed scene is parsed first, then the three values that vary are added by JSON patch.
    // The patch paths go by index, so objects/0 must stay the Traffic holder, and components/1 of
    // its first route must stay the WaypointRoute.
    return Json::parse(R"({
      "format": 1,
      "objects": [
        { "name": "Traffic", "components": [ { "type": "Traffic", "botsPrefabs": ["$Bot"] } ], "children": [
          { "name": "Routes", "children": [
            { "name": "North", "components": [
                { "type": "WaypointCircuit" },
                { "type": "WaypointRoute", "spawnPoints": ["@Spawns/A", "@Spawns/B"] } ],
              "children": [
                { "name": "P0", "position": [0, 0, 0] }, { "name": "P1", "position": [0, 0, 50] },
                { "name": "P2", "position": [50, 0, 50] }, { "name": "P3", "position": [50, 0, 0] } ] } ] } ] },
        { "name": "Spawns", "children": [
          { "name": "A", "position": [0, 0, 10], "rotation": [0, 0, 0] },
          { "name": "B", "position": [50, 0, 40], "rotation": [0, 180, 0] } ] }
      ],
      "templates": {
        "Bot": { "name": "Bot", "tag": "AICars", "components": [ { "type": "WaypointFollower" } ] },
        "Bare": { "name": "Bare", "tag": "AICars" }
      }
    })")
        .patch(Json::array({
            {{"op", "add"}, {"path", "/objects/0/components/0/isEnable"}, {"value", enabled}},
            {{"op", "add"}, {"path", "/objects/0/children/0/children/0/components/1/itemPerRoute"}, {"value", perRoute}},
            {{"op", "add"}, {"path", "/objects/0/children/0/children/0/components/1/itemSpawnDelay"}, {"value", delay}},
        }));
}

class RouteTest : public EngineTest {
protected:
    WaypointRoute& Load(const Json& scene) {
        LoadScene(scene.dump());
        return *Find("Traffic/Routes/North")->GetComponent<WaypointRoute>();
    }
    // Runs until `seconds` of game time have passed, noting the time of every new car.
    std::vector<float> SpawnTimes(WaypointRoute& route, float seconds) {
        // The times are absolute game times, not offsets from the call. Cars already in the list
        // are skipped because counting starts at its present size; the list must not shrink during
        // the run, or later cars would be missed.
        std::vector<float> times;
        size_t seen = route.itemList.size();
        for (int f = 0; f < static_cast<int>(std::lround(seconds / kDt)); ++f) {
            Frames(1, kDt);
            // A loop rather than a single test, so two cars added in one frame would give two
            // entries.
            for (; seen < route.itemList.size(); ++seen) times.push_back(static_cast<float>(Time::GameTime()));
        }
        return times;
    }
};

} // namespace

TEST_F(RouteTest, FillsItsQuotaOnePauseApartAndThenStops) {
    WaypointRoute& route = Load(TrafficScene(3, 5.0f));
    // The quota is full at about 10 s, which leaves 20 s in which a fourth car would show up.
    const auto times = SpawnTimes(route, 30.0f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0f, 2 * kDt);
    EXPECT_NEAR(times[1], 5.0f, 2 * kDt);
    EXPECT_NEAR(times[2], 10.0f, 2 * kDt);

    // Each car stands at a spawn point, at the top level, following the route's circuit.
    auto* circuit = Find("Traffic/Routes/North")->GetComponent<WaypointCircuit>();
    for (auto& car : route.itemList) {
        ASSERT_TRUE(car);
        // Cars are not children of the route, so they have no parent at all.
        EXPECT_EQ(car->GetTransform().Parent(), nullptr);
        EXPECT_EQ(car->Tag(), "AICars");
        EXPECT_EQ(car->GetComponent<WaypointFollower>()->circuit.Get(), circuit);
        const Vector3 p = car->GetTransform().Position();
        // Either spawn point is accepted, as the test does not fix which one a car gets.
        const bool atA = glm::length(p - Vector3(0, 0, 10)) < 1e-3f, atB = glm::length(p - Vector3(50, 0, 40)) < 1e-3f;
        EXPECT_TRUE(atA || atB);
        // Point B is turned by 180 degrees, and the car has to take over that rotation. Point A
        // has none to check.
        if (atB) {
            EXPECT_NEAR(car->GetTransform().EulerAngles().y, 180.0f, 1e-3f);
        }
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RouteTest, ZeroDelayFillsOneAFrameAndZeroQuotaNever) {
    struct Case { int perRoute; std::vector<size_t> sizes; };
    // Sizes after each of five frames: a quota of 3 fills as 1, 2, 3 and then stays, and a quota
    // of 0 stays empty.
    for (const Case& c : {Case{3, {1, 2, 3, 3, 3}}, Case{0, {0, 0, 0, 0, 0}}}) {
        WaypointRoute& route = Load(TrafficScene(c.perRoute, 0.0f));
        for (size_t f = 0; f < c.sizes.size(); ++f) {
            Frames(1);
            EXPECT_EQ(route.itemList.size(), c.sizes[f]) << "quota " << c.perRoute << " frame " << f;
        }
        engine->ClearScene();
    }
}

TEST_F(RouteTest, MasterSwitchOffFreezesThePauseWithoutLosingIt) {
    WaypointRoute& route = Load(TrafficScene(3, 5.0f, false));
    // Two seconds with the switch off: no car may appear, not even the first one, which otherwise
    // comes at once.
    Frames(120);
    EXPECT_TRUE(route.itemList.empty());

    Traffic& traffic = *Traffic::Instance;
    traffic.isEnable = true;
    SpawnTimes(route, 2.0f);   // first car, then 2 s into the pause
    ASSERT_EQ(route.itemList.size(), 1u);
    const float counted = route.currentTimer;
    EXPECT_TRUE(route.startTimer);

    traffic.isEnable = false;
    // Ten seconds, twice the whole pause, so a timer that still ran would certainly have ended.
    // The comparison below is exact because the value must not change at all.
    Frames(600);
    EXPECT_EQ(route.currentTimer, counted);
    EXPECT_TRUE(route.startTimer);
    EXPECT_EQ(route.itemList.size(), 1u);

    traffic.isEnable = true;
    const float resumed = static_cast<float>(Time::GameTime());
    const auto times = SpawnTimes(route, 4.0f);
    ASSERT_EQ(times.size(), 1u);
    // With about 2 s already counted, the next car is due about 3 s after switching on. A
    // restarted pause would take 5 s and fall outside the 4 s window.
    EXPECT_NEAR(times[0] - resumed, 5.0f - counted, 2 * kDt);   // the rest of the pause, not a new one
}

TEST_F(RouteTest, AtTimeScaleZeroAPauseNeverEnds) {
    WaypointRoute& route = Load(TrafficScene(3, 5.0f));
    Frames(10);
    const float counted = route.currentTimer;
    Time::SetTimeScale(0.0f);
    // At this step 3000 frames would be 50 s, ten times the pause, if game time were moving.
    Frames(3000);
    EXPECT_EQ(route.itemList.size(), 1u);
    EXPECT_EQ(route.currentTimer, counted);
    EXPECT_TRUE(route.startTimer);
}

TEST_F(RouteTest, RemovedCarIsReplacedAfterThePauseAndACarDestroyedOtherwiseKeepsItsPlace) {
    WaypointRoute& route = Load(TrafficScene(2, 5.0f));
    // The cars came at about 0 and 5 s and the clock is now near 6 s, so the running pause ends at
    // about 10 s.
    SpawnTimes(route, 6.0f);   // two cars; the pause after the second has 4 s to go
    ASSERT_EQ(route.itemList.size(), 2u);

    // Removed while the pause still runs: the new car comes when it ends.
    SceneObject* first = route.itemList[0].Get();
    route.RemoveItem(first);
    EXPECT_EQ(route.itemList.size(), 1u);
    Frames(1);
    // The former second car has moved up to index 0, and after one frame it is the only Bot left
    // to find.
    EXPECT_EQ(Find("Bot"), route.itemList[0].Get());   // the first one is gone
    auto times = SpawnTimes(route, 6.0f);
    ASSERT_EQ(times.size(), 1u);
    // Removing a car neither shortens nor restarts the pause; the replacement comes at 10 s as
    // already due.
    EXPECT_NEAR(times[0], 10.0f, 2 * kDt);

    // Removed long after the pause ran out: replaced on the next frame.
    SpawnTimes(route, 10.0f);
    route.RemoveItem(route.itemList[1].Get());
    Frames(1);
    EXPECT_EQ(route.itemList.size(), 2u);

    // Destroyed by anything else: its entry stays and the route does not refill.
    engine->Destroy(route.itemList[0].Get());
    times = SpawnTimes(route, 20.0f);
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(route.itemList.size(), 2u);
    EXPECT_FALSE(route.itemList[0]);
}

TEST_F(RouteTest, DesignerFaultsAreReportedOnceAndTheLevelGoesOn) {
    struct Case {
        const char* what;
        Json patch;
        const char* line;
    };
    // Each case changes one field of a sound scene and names the single error line it must cause.
    const std::vector<Case> cases = {
        {"route without spawn points",
         {{"op", "replace"}, {"path", "/objects/0/children/0/children/0/components/1/spawnPoints"}, {"value", Json::array()}},
         "WaypointRoute.Start on 'Traffic/Routes/North': field 'spawnPoints' is empty"},
        {"holder without templates",
         {{"op", "replace"}, {"path", "/objects/0/components/0/botsPrefabs"}, {"value", Json::array()}},
         "Traffic.OnCreate on 'Traffic': field 'botsPrefabs' is empty"},
        {"template without a follower",
         {{"op", "replace"}, {"path", "/objects/0/components/0/botsPrefabs"}, {"value", {"$Bare"}}},
         "WaypointRoute.SpawnItem on 'Traffic/Routes/North': template '$Bare' of Traffic.botsPrefabs has no WaypointFollower"},
        {"routes but no holder",
         {{"op", "replace"}, {"path", "/objects/0/components"}, {"value", Json::array()}},
         "WaypointRoute.Start on 'Traffic/Routes/North': no Traffic holder in the scene"},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, as the counts below would otherwise include the errors
        // of earlier ones.
        Log::Clear();
        Json scene = TrafficScene(3, 0.0f).patch(Json::array({c.patch}));
        WaypointRoute& route = Load(scene);
        // With no delay, a route that tried again each frame could report the fault hundreds of
        // times here; one line is allowed.
        Frames(300);
        EXPECT_EQ(Errors(), 1) << c.what;
        EXPECT_EQ(Log::Count(LogLevel::Error, c.line), 1) << c.what;
        EXPECT_TRUE(route.itemList.empty()) << c.what;
        // No car may be left behind in the scene either, even where the template was found but
        // could not be used.
        EXPECT_EQ(Find("Bare"), nullptr) << c.what;
        EXPECT_EQ(Find("Bot"), nullptr) << c.what;
        engine->ClearScene();
    }
}

TEST_F(RouteTest, MarkersAreHiddenButActiveUnlessDebugModeIsOn) {
    for (bool debug : {false, true}) {
        LoadScene(Json{{"format", 1},
                       {"objects",
                        {{{"name", "Traffic"},
                          {"components", {{{"type", "Traffic"}, {"debugModeWaypoint", debug}, {"botsPrefabs", {"$Bot"}}}}}},
                         {{"name", "Marker"}, {"components", {{{"type", "MeshRenderer"}}, {{"type", "Waypoint"}}}}}}},
                       {"templates", {{"Bot", {{"name", "Bot"}}}}}}
                      .dump());
        Frames(2);
        SceneObject* marker = Find("Marker");
        EXPECT_TRUE(marker->ActiveInHierarchy());
        // Only the renderer follows the debug setting. The object itself stays active in both
        // cases.
        EXPECT_EQ(marker->GetComponent<MeshRenderer>()->Enabled(), debug);
        engine->ClearScene();
    }
}

// ----------------------------------------------------------------------------- ground scatter

namespace {

// A Spawner over a ground box that covers x in [0, 55] (so only part of the grid finds it).
Json ScatterScene(int sizeX, int sizeZ, int step, int positionY = 50) {
    // The ground box is 55 wide around x = 27.5 and 1 high around y = -0.5, so it covers x from 0
    // to 55 with its top at y = 0. In z it runs from -50 to 150, past the whole grid. Scatter
    // stands far away at (500, 500) to show that its own position does not shift the probes, and
    // the coin's 45 degree turn shows whether items keep the template's rotation.
    return Json{{"format", 1},
                {"objects",
                 {{{"name", "Ground"},
                   {"position", {27.5, -0.5, 50}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {55, 1, 200}}}}}},
                  {{"name", "Items"}},
                  {{"name", "Scatter"},
                   {"position", {500, 0, 500}},
                   {"components",
                    {{{"type", "Spawner"}, {"parent", "@Items"}, {"prefabPickUpItem", "$Coin"}, {"sizeX", sizeX},
                      {"sizeZ", sizeZ}, {"step", step}, {"positionY", positionY}}}}}}},
                {"templates", {{"Coin", {{"name", "Coin"}, {"rotation", {0, 45, 0}}}}}}};
}

} // namespace

TEST_F(RouteTest, ScatterProbesTheInnerGridFromTheOriginAndDropsItemsAboveTheGround) {
    LoadScene(ScatterScene(100, 100, 10).dump());
    Frames(1);
    auto items = Find("Items")->GetTransform().Children();
    // 7 x 7 probes at 20..80; ground under x <= 55 only: x in 20..50 (4 columns) x 7 rows.
    ASSERT_EQ(items.size(), 28u);
    std::set<std::pair<int, int>> cells;
    for (Transform* t : items) {
        const Vector3 p = t->Position();
        // The ground's top is at 0, so items hang 2 above it.
        EXPECT_NEAR(p.y, 2.0f, 1e-4f);
        // The template's 45 degree turn is not kept.
        EXPECT_NEAR(t->EulerAngles().y, 0.0f, 1e-3f);
        // Rounding to whole numbers makes the positions usable as set keys. With 28 items and all
        // 28 expected cells found below, no cell can hold two.
        cells.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))});
    }
    for (int x = 20; x <= 50; x += 10)
        for (int z = 20; z <= 80; z += 10) EXPECT_TRUE(cells.count({x, z})) << x << "," << z;
    auto& spawner = *Find("Scatter")->GetComponent<Spawner>();
    EXPECT_EQ(spawner.countStepsX, 10);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RouteTest, ScatterCreatesNothingForASmallGridOrGroundOutOfReach) {
    struct Case { int sizeX, sizeZ, step, positionY; };
    // Sizes 30 and 39 with step 10 give only 3 whole steps, too few for an inner grid; with 10
    // steps it runs from the 2nd to the 8th. The last case has a large enough grid, but at height
    // 101 the ground at y = 0 is out of reach, while 50 reaches it.
    for (const Case& c : {Case{30, 100, 10, 50}, Case{100, 39, 10, 50}, Case{100, 100, 10, 101}}) {
        LoadScene(ScatterScene(c.sizeX, c.sizeZ, c.step, c.positionY).dump());
        Frames(2);
        EXPECT_TRUE(Find("Items")->GetTransform().Children().empty()) << c.sizeX << " " << c.sizeZ << " " << c.positionY;
        engine->ClearScene();
    }
    // Finding nothing to place is not an error; the count covers all three cases.
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RouteTest, ScatterWithAStepOfZeroOrNegativeSizesReportsTheFieldOnce) {
    struct Case { int sizeX, sizeZ, step; const char* line; };
    // Step 0 would mean dividing by zero, so such values are reported by field name and nothing is
    // created.
    for (const Case& c : {Case{100, 100, 0, "field 'step' must be positive"}, Case{100, 100, -10, "field 'step' must be positive"},
                          Case{-100, 100, 10, "field 'sizeX' must not be negative"},
                          Case{100, -100, 10, "field 'sizeZ' must not be negative"}}) {
        Log::Clear();
        LoadScene(ScatterScene(c.sizeX, c.sizeZ, c.step).dump());
        // Several frames are run so that a report repeated every frame would push the count above
        // one.
        Frames(3);
        EXPECT_TRUE(Find("Items")->GetTransform().Children().empty());
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, std::string("Spawner.Start on 'Scatter': ") + c.line), 1) << c.line;
        engine->ClearScene();
    }
}

// Waypoint circuits, the follower, the car AI, the follow camera and the tutorial controller.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/stock/CarAI.h"
#include "engine/stock/FollowCamera.h"
#include "engine/stock/FollowPosition.h"
#include "engine/stock/RoadLanes.h"
#include "engine/stock/TutorialController.h"
#include "engine/stock/RouteProgress.h"
#include "engine/stock/WaypointCircuit.h"
#include "engine/stock/WaypointFollower.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "tests/engine/vehicle/VehicleTestScenes.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

// A circuit object whose children are the points.
std::string CircuitJson(const std::string& name, const std::vector<Vector3>& points, bool smooth) {
    std::string children;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        // The comma goes before each point but the first, which keeps the array valid JSON for any
        // number of points.
        children += (i ? "," : "") + std::string(R"({"name": "P)") + std::to_string(i) + R"(", "position": [)" +
                    std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]}";
    }
    // No "waypoints" are written, so the circuit takes its points from the children, in the order
    // given.
    return R"({"name": ")" + name + R"(", "components": [{"type": "WaypointCircuit", "smoothRoute": )" +
           (smooth ? "true" : "false") + R"(}], "children": [)" + children + "]}";
}

// A stadium-shaped loop: straights along z at x = 0 and x = 60, half circles of radius 30.
std::vector<Vector3> Stadium() {
    std::vector<Vector3> pts;
    for (float z : {0.0f, 40.0f, 80.0f}) pts.push_back({0, 0, z});
    // Centred on (30, 80). The angles 180 and 0 are left out because the straights already end
    // there, at (0, 80) and (60, 80); adding them would repeat a point. 150 degrees gives about
    // (4, 95).
    for (float a : {150.0f, 120.0f, 90.0f, 60.0f, 30.0f}) pts.push_back({30 + 30 * std::cos(a * math::Deg2Rad), 0, 80 + 30 * std::sin(a * math::Deg2Rad)});
    for (float z : {80.0f, 40.0f, 0.0f}) pts.push_back({60, 0, z});
    // The same around (30, 0), on the negative side of z. The last point, about (4, -15), joins
    // back to the first, so the start is not repeated.
    for (float a : {-30.0f, -60.0f, -90.0f, -120.0f, -150.0f}) pts.push_back({30 + 30 * std::cos(a * math::Deg2Rad), 0, 30 * std::sin(a * math::Deg2Rad)});
    return pts;
}

class StockTest : public test::EngineTest {
protected:
    // One step is 0.02 s, so 800 steps are 16 seconds of driving.
    void Steps(int n) { Frames(n, 0.02f); }
    template <class T>
    T& Get(const std::string& path) {
        // The object and the component must both exist, as neither pointer is tested. The
        // reference is good only until the object is destroyed, by ClearScene for example.
        return *Find(path)->GetComponent<T>();
    }
};

// Lanes are a flat list of points taken in pairs, start then end. The seventh point, (7, 0, 7),
// has no partner and makes no lane; the last case below would otherwise find it, being closer to
// it than to x = 3.
TEST_F(StockTest, RoadLanesFindTheNearestLanePointAndItsDirection) {
    // A two-lane road along Z at x = 0 (northbound at x = 3, southbound at x = -3), and a
    // zero-length lane that must be skipped.
    LoadScene(R"([{"name": "Roads", "components": [{"type": "RoadLanes", "lanes": [
        [3, 0, -50], [3, 0, 50], [-3, 0, 50], [-3, 0, -50], [9, 0, 9], [9, 0, 9], [7, 0, 7]]}]}])");
    const RoadLanes& roads = *Find("Roads")->GetComponent<RoadLanes>();
    struct Case {
        Vector3 from, at;
        float yaw;
    };
    // A yaw of 0 runs toward +Z and 180 toward -Z. The first point is 7 from the lane at x = 3 and
    // 13 from the one at x = -3, and its height of 2 is not carried into the result.
    const Case cases[] = {{{10, 2, 5}, {3, 0, 5}, 0},       // beside the road: onto the nearer lane
                          {{-20, 0, -10}, {-3, 0, -10}, 180},
                          {{3, 0, 80}, {3, 0, 50}, 0},      // past the end: the end point
                          {{8.9f, 0, 9}, {3, 0, 9}, 0}};    // next to the empty lane
    for (const Case& c : cases) {
        RoadLanes::Spot spot;
        ASSERT_TRUE(roads.Nearest(c.from, spot));
        EXPECT_LT(glm::length(spot.position - c.at), 1e-4f) << c.from.x << "," << c.from.z;
        // Adding 360 before the remainder turns -180 into 180, so either way of writing south
        // passes.
        EXPECT_NEAR(std::fmod(spot.yaw + 360.0f, 360.0f), c.yaw, 1e-3f) << c.from.x << "," << c.from.z;
    }
    // Without any lanes there is no nearest point, and Nearest says so by returning false.
    RoadLanes none;
    RoadLanes::Spot spot;
    EXPECT_FALSE(none.Nearest(Vector3(0.0f), spot));
}

TEST_F(StockTest, CircuitMeasuresItsLoopAndWrapsDistances) {
    LoadScene("[" + CircuitJson("Square", {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}, false) + "]");
    WaypointCircuit& c = Get<WaypointCircuit>("Square");
    EXPECT_EQ(c.PointCount(), 4);
    // Four sides of 100: the leg from the last point back to the first counts.
    EXPECT_FLOAT_EQ(c.Length(), 400.0f);
    struct Case {
        float distance;
        Vector3 position;
        Vector3 direction;
    };
    // Distances outside one lap wrap both ways: 450 - 400 is 50, and -50 + 400 is 350, so those
    // rows repeat the results of 50 and 350.
    const Case cases[] = {
        {0, {0, 0, 0}, {0, 0, 1}},      {50, {0, 0, 50}, {0, 0, 1}},   {150, {50, 0, 100}, {1, 0, 0}},
        {250, {100, 0, 50}, {0, 0, -1}}, {350, {50, 0, 0}, {-1, 0, 0}}, {450, {0, 0, 50}, {0, 0, 1}},
        {-50, {50, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& k : cases) {
        auto p = c.GetRoutePoint(k.distance);
        EXPECT_LT(glm::length(p.position - k.position), 1e-3f) << k.distance;
        EXPECT_LT(glm::length(p.direction - k.direction), 1e-3f) << k.distance;
    }
    // The third side starts at distance 200 at z = 100 and runs toward z = 0, so z = 60 is 40
    // along it. Being 3 to the side makes no difference.
    EXPECT_NEAR(c.NearestDistance({103, 0, 60}), 240.0f, 1.0f);
}

// Reading the points again with one of the listed waypoints gone stops that read (one error
// line) and keeps the route as it was, rather than half of it with no distances.
TEST_F(StockTest, CircuitKeepsItsRouteWhenAWaypointIsGoneAtARead) {
    LoadScene(R"([{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 100]},
                  {"name": "C", "position": [100, 0, 100]},
                  {"name": "Loop", "components": [{"type": "WaypointCircuit", "smoothRoute": false,
                                                   "waypoints": ["@A", "@B", "@C"]}]}])");
    WaypointCircuit& c = Get<WaypointCircuit>("Loop");
    ASSERT_EQ(c.PointCount(), 3);
    const float length = c.Length();
    // The circuit still lists B after this, but the reference no longer leads to an object.
    engine->DestroyImmediate(Find("B"));
    // Runs the operation by name; false means that it was stopped by an error.
    EXPECT_FALSE(Engine::CallOperation(c, "CachePositions"));
    EXPECT_EQ(c.PointCount(), 3);
    EXPECT_FLOAT_EQ(c.Length(), length);
    // 100 from A to where B stood, then 50 toward C. The answer needs B's old position, so it can
    // only come from the points read before.
    EXPECT_LT(glm::length(c.GetRoutePosition(150.0f) - Vector3(50, 0, 100)), 1e-3f);
}

// Progress set far past the loop (laps away, or not a number at all) comes back onto one lap in
// one step instead of subtracting a lap that is too short to change it, for ever.
TEST(RouteProgressTest, ADistanceFarPastTheLoopComesBackOntoOneLap) {
    // The curve and the progress are used directly, with no scene or engine. One lap is 400.
    const RouteCurve square({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}});
    // Near 1e12 neighbouring floats are 65536 apart, so taking away 400 rounds back to the same
    // number; infinity does not change either.
    for (const float distance : {450.0f, 1.0e12f, std::numeric_limits<float>::infinity()}) {
        RouteProgress p;
        p.distance = distance;
        p.Advance(square, false, {0, 0, 0}, 0.0f, {});
        // A NaN fails both this check and the next, so together they also prove that the result is
        // a number.
        EXPECT_GE(p.distance, 0.0f) << distance;
        EXPECT_LT(p.distance, square.Length()) << distance;
        EXPECT_GE(p.laps, 1) << distance;
    }
    // For one lap too many the result is exact: 450 - 400 leaves 50 and counts one lap. The loop
    // above asks only for at least one.
    RouteProgress once;
    once.distance = 450.0f;
    once.Advance(square, false, {0, 0, 0}, 0.0f, {});
    EXPECT_FLOAT_EQ(once.distance, 50.0f);
    EXPECT_EQ(once.laps, 1);
}

TEST_F(StockTest, SmoothRoutePassesThroughItsPoints) {
    const auto pts = Stadium();
    LoadScene("[" + CircuitJson("Loop", pts, true) + "]");
    WaypointCircuit& c = Get<WaypointCircuit>("Loop");
    float along = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_LT(glm::length(c.GetRoutePosition(along) - pts[i]), 1e-3f) << i;
        // Adds up straight distances between points, although the route is curved: that is the
        // scale on which the circuit measures distance. The remainder brings the last leg back to
        // the first point.
        along += glm::length(pts[(i + 1) % pts.size()] - pts[i]);
    }
    EXPECT_NEAR(along, c.Length(), 1e-2f);
    // Between points on a bend the curve bulges outward from the chords, toward the true arc.
    Vector3 mid = c.GetRoutePosition(c.NearestDistance({30, 0, 110}));
    EXPECT_GT(glm::length(Vector3(mid.x - 30, 0, mid.z - 80)), 29.0f);
}

TEST_F(StockTest, AICarCompletesALapWithoutLeavingTheRoad) {
    // The car starts on the first straight, facing along the route, so it has no turn to make
    // before it can follow.
    LoadScene(std::string("[") + test::GroundJson() + "," + CircuitJson("Loop", Stadium(), true) + "," +
              test::CarJson("AI", "AICars", "[0, 0, 10]", "[0, 0, 0]",
                            R"(, {"type": "WaypointFollower", "circuit": "@Loop:WaypointCircuit"}, {"type": "CarAI"})") +
              "]");
    WaypointCircuit& loop = Get<WaypointCircuit>("Loop");
    WaypointFollower& follower = Get<WaypointFollower>("AI");
    Transform& car = Find("AI")->GetTransform();
    float worst = 0.0f;
    float fastest = 0.0f;
    int steps = 0;
    // At most 4000 steps, or 80 seconds, for a loop of about 346 m: 160 of straights and twelve
    // chords of 15.5. A car that gets stuck ends the loop with no lap counted and fails below.
    for (; steps < 4000 && follower.laps < 1; ++steps) {
        Steps(1);
        const Vector3 p = car.Position();
        const Vector3 onRoute = loop.GetRoutePosition(loop.NearestDistance(p));
        // Height is left out, so only sideways distance from the route counts. Keeping the maximum
        // catches a short excursion that a check at the end would miss.
        worst = std::max(worst, glm::length(Vector3(p.x - onRoute.x, 0, p.z - onRoute.z)));
        fastest = std::max(fastest, Get<VehicleController>("AI").ForwardSpeed());
    }
    EXPECT_EQ(follower.laps, 1) << "after " << steps << " steps";
    EXPECT_LT(worst, 3.5f);   // inside a two-lane road around the route
    // Rules out a car that stays on the road only by crawling.
    EXPECT_GT(fastest, 10.0f);
    // The car's up axis is within about 18 degrees of vertical at the end, so it has not rolled
    // over.
    EXPECT_GT(car.Up().y, 0.95f);
}

// The wall stands across the outward leg, 1 thick and centred on z = 60, so its near face is at
// 59.5. The route itself runs on through it to z = 200, which leaves stopping to the obstacle
// sensor.
TEST_F(StockTest, AICarStopsShortOfAnObstacleAhead) {
    LoadScene(std::string("[") + test::GroundJson() + "," +
              CircuitJson("Line", {{0, 0, 0}, {0, 0, 200}, {2, 0, 200}, {2, 0, 0}}, false) + "," +
              R"({"name": "Wall", "position": [0, 1, 60], "components": [{"type": "BoxCollider", "size": [8, 2, 1]}]},)" +
              test::CarJson("AI", "AICars", "[0, 0, 5]", "[0, 0, 0]",
                            R"(, {"type": "WaypointFollower", "circuit": "@Line:WaypointCircuit"}, {"type": "CarAI"})") +
              "]");
    Steps(800);
    CarAI& ai = Get<CarAI>("AI");
    EXPECT_TRUE(ai.obstacleAhead);
    // 2.1 is the reach from the car's origin to its nose, which is what must not touch the wall.
    const float nose = Find("AI")->GetTransform().Position().z + 2.1f;
    EXPECT_LT(nose, 59.5f);   // it did not touch the wall
    EXPECT_GT(nose, 50.0f);   // but came up to it
    EXPECT_NEAR(Get<VehicleController>("AI").ForwardSpeed(), 0.0f, 0.3f);
}

TEST_F(StockTest, AICarLookingAlongTheRouteSeesWhatStandsRoundTheBend) {
    // North, a right turn of radius 12 taken without slowing, then east: something stands in the
    // lane 2 m past the bend, out of sight straight ahead until the car has nearly turned.
    std::vector<Vector3> route{{0, 0, 0}, {0, 0, 40}};
    // Centred on (12, 40): from (0, 40), already in the list and so not added again, to (12, 52)
    // at 90 degrees. The box is 1 thick around x = 14.5, so its near face is at x = 14.
    for (float a : {15.0f, 30.0f, 45.0f, 60.0f, 75.0f, 90.0f})
        route.push_back({12 - 12 * std::cos(a * math::Deg2Rad), 0, 40 + 12 * std::sin(a * math::Deg2Rad)});
    for (Vector3 p : {Vector3(40, 0, 52), Vector3(80, 0, 52), Vector3(80, 0, 0)}) route.push_back(p);
    // Indexed by the bool of the loop below: [0] looks straight ahead, [1] along the route.
    float clearance[2] = {0, 0};
    for (bool along : {false, true}) {
        LoadScene(std::string("[") + test::GroundJson() + "," + CircuitJson("Bend", route, false) + "," +
                  R"({"name": "Stop", "position": [14.5, 1, 52], "components": [{"type": "BoxCollider", "size": [1, 2, 4]}]},)" +
                  test::CarJson("AI", "AICars", "[0, 0, 5]", "[0, 0, 0]",
                                std::string(R"(, {"type": "WaypointFollower", "circuit": "@Bend:WaypointCircuit"}, {"type": "CarAI", "cautiousSpeedFactor": 1.0, "speedFactor": 0.5, "sensorAlongRoute": )") +
                                    (along ? "true" : "false") + "}") +
                  "]");
        float nearest = 1e9f;
        for (int i = 0; i < 1500; ++i) {
            Steps(1);
            const Vector3 p = Find("AI")->GetTransform().Position();
            // Counted only above z = 48, late in the bend; earlier the car points too far north
            // for its nose to lie 2.1 further along x. A value below zero would mean that it went
            // past the face.
            if (p.z > 48.0f) nearest = std::min(nearest, 14.0f - (p.x + 2.1f));   // nose to the near face
        }
        clearance[along] = nearest;
        if (along) {
            EXPECT_TRUE(Get<CarAI>("AI").obstacleAhead);
            EXPECT_NEAR(Get<VehicleController>("AI").ForwardSpeed(), 0.0f, 0.3f);
        }
        // Both passes use the same object names, so the first scene has to go before the second is
        // loaded.
        engine->ClearScene();
    }
    EXPECT_GT(clearance[1], 3.0f) << "looking along the route, it stands about stopDistance short";
    // Compared with the other run rather than with a fixed distance: what matters is that looking
    // straight ahead leaves at least 1 m less room.
    EXPECT_LT(clearance[0], clearance[1] - 1.0f) << "looking straight ahead, it sees it late";
}

TEST_F(StockTest, FollowerTakesACircuitSetAtRunTime) {
    LoadScene(std::string("[") + test::GroundJson() + "," +
              CircuitJson("Square", {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}, false) + "," +
              R"({"name": "Car", "position": [100, 0, 30], "components": [{"type": "WaypointFollower"}]})" + "]");
    WaypointFollower& f = Get<WaypointFollower>("Car");
    // Lets the follower run without a circuit first; it has to cope with that and simply have no
    // target.
    Steps(2);
    EXPECT_FALSE(f.HasTarget());
    // Takes effect at once: the checks below run without another step. The car is matched to the
    // nearest part of the route instead of starting at distance 0.
    f.SetCircuit(&Get<WaypointCircuit>("Square"));
    EXPECT_TRUE(f.HasTarget());
    // 200 for the first two sides, plus 70 from z = 100 down to the car at z = 30. The target lies
    // 5 further along, at z = 25.
    EXPECT_NEAR(f.progressDistance, 270.0f, 1.0f);   // the right-hand leg runs back toward z = 0
    EXPECT_LT(glm::length(f.targetPoint - Vector3(100, 0, 25)), 0.5f);
}

TEST_F(StockTest, MissingCarOrFollowerFaultsOnlyTheAI) {
    LoadScene(R"([{"name": "Lonely", "components": [{"type": "CarAI"}]}])");
    Steps(3);
    // One error for each of the three steps: the fault ends that call, but the component is called
    // again on the next step and the engine runs on.
    EXPECT_EQ(Errors("CarAI.FixedUpdate"), 3);
}

TEST_F(StockTest, FollowCameraTrailsItsTargetAndSwitchesTargets) {
    LoadScene(R"([
      {"name": "A", "position": [10, 0, 0], "rotation": [0, 90, 0]},
      {"name": "B", "position": [0, 0, 50]},
      {"name": "Cam", "components": [{"type": "FollowCamera", "target": "@A", "distance": 6, "height": 2, "smoothing": 4}]}
    ])");
    Frames(1);
    Transform& cam = Find("Cam")->GetTransform();
    // First frame: straight to its place behind A (A faces +X), looking at A.
    EXPECT_LT(glm::length(cam.Position() - Vector3(4, 2, 0)), 1e-3f);
    // The aim is 1 above A's origin: from (4, 2, 0) the direction (6, -1, 0) leads to (10, 1, 0).
    // Aiming at the origin would give about 0.988 here and fail.
    EXPECT_GT(glm::dot(cam.Forward(), glm::normalize(Vector3(6, -1, 0))), 0.999f);

    // A new target is taken up without easing: one frame later the camera is already 6 behind B,
    // at z = 44.
    Get<FollowCamera>("Cam").SetTarget(&Find("B")->GetTransform());
    Frames(1);
    EXPECT_LT(glm::length(cam.Position() - Vector3(0, 2, 44)), 1e-3f);
    // A moving target is followed with easing: part of the way each frame, all the way in time.
    Find("B")->GetTransform().SetPosition({0, 0, 60});
    Frames(1);
    // The goal moved from 44 to 54, so anything strictly between shows that the camera has set off
    // but has not jumped.
    EXPECT_GT(cam.Position().z, 44.0f);
    EXPECT_LT(cam.Position().z, 54.0f);
    Frames(120);
    EXPECT_NEAR(cam.Position().z, 54.0f, 0.01f);
}

TEST_F(StockTest, FollowPositionKeepsItsOffsetAndLeavesTheTurnAlone) {
    LoadScene(R"([
      {"name": "Car", "position": [10, 0, 0], "rotation": [0, 90, 0]},
      {"name": "Marker", "rotation": [0, 45, 0],
       "components": [{"type": "FollowPosition", "target": "@Car", "offset": [0, 3, 0]}]}
    ])");
    Transform& marker = Find("Marker")->GetTransform();
    // The first position is where the car already stands and the second is a real move. One frame
    // is enough for both, so the marker follows without easing.
    for (const Vector3& carAt : {Vector3(10, 0, 0), Vector3(-4, 1, 25)}) {
        Find("Car")->GetTransform().SetPosition(carAt);
        Frames(1);
        EXPECT_LT(glm::length(marker.Position() - (carAt + Vector3(0, 3, 0))), 1e-4f);
        EXPECT_NEAR(marker.EulerAngles().y, 45.0f, 1e-3f);   // the car's heading is not copied
    }
}

TEST_F(StockTest, TutorialShowsItsStepsInTurnAndEnds) {
    // Exists follows the life of the component: false before one is made, true once it is added,
    // and false again after its object is destroyed at the end.
    EXPECT_FALSE(TutorialController::Exists());
    SceneObject* hud = engine->CreateObject("Hud");
    TextLabel* label = hud->AddComponent<TextLabel>();
    SceneObject* panel = engine->CreateObject("Panel");
    // Hidden first, so that finding it active later proves that starting the tutorial showed it.
    panel->SetActive(false);
    SceneObject* host = engine->CreateObject("Tutorials");
    auto* tutorial = host->AddComponent<TutorialController>();
    tutorial->label = label;
    tutorial->panel = panel;
    tutorial->stepSeconds = 1.0f;
    // The ids are not positions in the list: id 0 is the second entry. Starting number 0 by
    // position would show "other".
    tutorial->tutorials = {{3, {"other"}}, {0, {"Hold W to drive", "Steer with A and D"}}};
    EXPECT_TRUE(TutorialController::Exists());

    tutorial->StartTutorial(0);
    // Checked before any frame has run, so the first step must be shown by StartTutorial itself.
    EXPECT_EQ(label->Text(), "Hold W to drive");
    EXPECT_TRUE(panel->ActiveSelf());
    // 0.6 s of the 1 s step has passed, so the text stays; the next 30 frames bring it to 1.2 s
    // and the second step.
    Frames(30, 0.02f);
    EXPECT_EQ(label->Text(), "Hold W to drive");
    Frames(30, 0.02f);
    EXPECT_EQ(label->Text(), "Steer with A and D");
    EXPECT_EQ(tutorial->currentStep, 1);
    // 2.2 s in all, past the end of the second and last step, so the tutorial stops, empties the
    // label and hides the panel.
    Frames(50, 0.02f);
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(label->Text(), "");
    EXPECT_FALSE(panel->ActiveSelf());

    // An unknown id gives one warning and starts nothing.
    tutorial->StartTutorial(9);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no tutorial with id 9"), 1);
    EXPECT_FALSE(tutorial->IsRunning());

    engine->DestroyImmediate(host);
    EXPECT_FALSE(TutorialController::Exists());
}

} // namespace
} // namespace dt

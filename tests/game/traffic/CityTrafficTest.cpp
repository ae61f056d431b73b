// The city's traffic over ten minutes of game time (one in the sanitizer build): every AI car stays on a road, upright, and
// keeps moving. Runs on the driving levels (or the scene file named by DT_TRAFFIC_SCENE, for
// tuning routes).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "engine/core/Time.h"
#include "engine/vehicle/VehicleController.h"
#include "game/traffic/Traffic.h"
#include "game/traffic/WaypointRoute.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

constexpr float kBlock = 40.0f, kHalfRoad = 6.0f, kCityEdge = 140.0f;
#ifdef __SANITIZE_ADDRESS__
constexpr float kSeconds = 60.0f;    // the sanitizer build runs some thirty times slower
#else
constexpr float kSeconds = 600.0f;
#endif

// Distance from the nearest road's centre line (roads run along x and z every 40 m).
float FromRoad(const Vector3& p) {
    float best = 1e9f;
    for (int i = -3; i <= 3; ++i) {
        const float c = static_cast<float>(i) * kBlock;
        best = std::min({best, std::fabs(p.x - c), std::fabs(p.z - c)});
    }
    return best;
}

class CityTrafficTest : public EngineTest, public ::testing::WithParamInterface<std::string> {};

} // namespace

TEST_P(CityTrafficTest, TenMinutesWithoutACarOffTheRoadOrOverturned) {
    const char* override = std::getenv("DT_TRAFFIC_SCENE");
    const std::string file = override ? override : "assets/scenes/" + GetParam() + ".json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    LoadScene(Json::parse(in).dump());
    Frames(1);
    Time::SetTimeScale(1.0f);   // the level waits behind its selection screen otherwise

    int expected = 0;
    for (SceneObject* o : engine->Objects())
        if (auto* r = o->GetComponent<WaypointRoute>()) expected += r->itemPerRoute;
    ASSERT_GE(expected, 20);

    float worstRoad = 0.0f, lowestUp = 1.0f, longestStop = 0.0f;
    std::map<const SceneObject*, float> stopped;   // seconds each car has stood
    const float sample = 0.5f;
    for (float t = 0.0f; t < kSeconds; t += sample) {
        Frames(static_cast<int>(std::lround(sample * 60.0f)));
        for (SceneObject* car : engine->FindWithTag("AICars")) {
            const Transform& tr = car->GetTransform();
            const Vector3 p = tr.Position();
            const float off = FromRoad(p);
            worstRoad = std::max(worstRoad, off);
            lowestUp = std::min(lowestUp, tr.Up().y);
            EXPECT_LT(off, kHalfRoad - 0.5f) << car->Name() << " off the road at " << p.x << "," << p.z << " t=" << t;
            EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.z)), kCityEdge) << car->Name();
            EXPECT_GT(tr.Up().y, 0.9f) << car->Name() << " tipped at " << p.x << "," << p.z << " t=" << t;
            float& still = stopped[car];
            still = std::fabs(car->GetComponent<VehicleController>()->ForwardSpeed()) < 0.3f ? still + sample : 0.0f;
            longestStop = std::max(longestStop, still);
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(static_cast<int>(engine->FindWithTag("AICars").size()), expected);
    EXPECT_LT(longestStop, 30.0f) << "a car stood still for half a minute";
    EXPECT_EQ(Errors(), 0);
    std::printf("%s: %d cars, furthest from a road's centre %.2f m, lowest up %.3f, longest stop %.1f s\n",
                file.c_str(), expected, worstRoad, lowestUp, longestStop);
}

INSTANTIATE_TEST_SUITE_P(Levels, CityTrafficTest,
                         ::testing::Values("DriveCollect", "DriveFuel", "DriveCheckpoints", "DriveFree"));

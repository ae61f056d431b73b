// Driving the real city level headless: a fixed input sequence takes the car round a block at
// city speed without leaving the road; a car nosed into a building backs out; the reset puts a
// car that faces a wall back on the nearest lane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

constexpr float kBlock = 40.0f, kHalfRoad = 6.0f;

// Distance from a point to the nearest road centre line (roads run every 40 m both ways).
float OffRoad(const Vector3& p) {
    auto toLine = [](float v) { return std::fabs(v - kBlock * std::round(v / kBlock)); };
    return std::min(toLine(p.x), toLine(p.z));
}

class DrivingFeelTest : public test::EngineTest {
protected:
    void Drive() {
        ASSERT_TRUE(SceneManager::Get().LoadNow("DriveFree"));
        Frames(1);
        Engine::CallOperation(*Find("Game")->FindComponent("VRSelect"), "Load");
        engine->RunFrames(5 * 50, 0.02f);   // past the countdown
        car = Find("Car")->GetComponent<VehicleController>();
        ASSERT_NE(car, nullptr);
    }
    Transform& T() { return car->GetTransform(); }
    float Yaw() { return std::atan2(T().Forward().x, T().Forward().z) * math::Rad2Deg; }
    VehicleController* car = nullptr;
};

TEST_F(DrivingFeelTest, AFixedInputSequenceTakesTheCarRoundABlockOnTheRoad) {
    Drive();
    // Each leg holds its inputs until the car has gone `until` metres, slowed to `until` km/h,
    // or turned `until` degrees since the leg began.
    enum Until { Metres, SlowerThan, Turned };
    struct Leg {
        float throttle, brake, steer;
        Until kind;
        float until;
    };
    // From far down the northbound lane, up to 60 km/h, brake for the corner and turn right;
    // then the same along three sides of the block, back onto the road it started on.
    const Leg first[] = {{1, 0, 0, Metres, 68}, {0, 1, 0, SlowerThan, 30}, {0.5f, 0, 1, Turned, 76}};
    std::vector<Leg> legs(std::begin(first), std::end(first));
    for (float straight : {18.0f, 24.0f, 22.0f}) {
        const Leg side[] = {{1, 0, 0, Metres, straight}, {0, 1, 0, SlowerThan, 25}, {0.5f, 0, 1, Turned, 78}};
        legs.insert(legs.end(), std::begin(side), std::end(side));
    }
    legs.push_back({1, 0, 0, Metres, 10});

    car->ResetOnto(Vector3(3, 0, -125), 0);
    Frames(25, 0.02f);
    float top = 0, worst = 0, turned = 0;
    for (const Leg& leg : legs) {
        Input::SetAxis("throttle", leg.throttle);
        Input::SetAxis("brake", leg.brake);
        Input::SetAxis("steer", leg.steer);
        const Vector3 from = T().Position();
        const float yaw0 = Yaw();
        for (int f = 0; f < 500; ++f) {
            Frames(1, 0.02f);
            top = std::max(top, car->ForwardSpeed());
            worst = std::max(worst, OffRoad(T().Position()));
            const float turn = std::fmod(Yaw() - yaw0 + 540.0f, 360.0f) - 180.0f;
            if (leg.kind == Metres && glm::length(T().Position() - from) >= leg.until) break;
            if (leg.kind == SlowerThan && car->ForwardSpeed() * 3.6f <= leg.until) break;
            if (leg.kind == Turned && turn >= leg.until) {
                turned += turn;
                break;
            }
        }
    }
    EXPECT_GT(top * 3.6f, 55.0f);
    EXPECT_GT(turned, 4 * 75.0f);              // all the way round
    EXPECT_LT(worst, kHalfRoad - 1.0f);        // the whole car stays on the tarmac
    EXPECT_GT(T().Up().y, 0.95f);
    EXPECT_LT(std::fabs(T().Position().x), 4.0f);   // back on the road it started on, heading north
    EXPECT_LT(std::fabs(Yaw()), 15.0f);
}

TEST_F(DrivingFeelTest, ACarThatHitABuildingAt40KmhBacksOut) {
    Drive();
    // East across the road at x = 0, at 40 km/h, into the building whose west wall is at x = 8.75.
    car->ResetOnto(Vector3(-6, 0, -54), 90);
    Frames(25, 0.02f);
    car->Body()->SetVelocity(Vector3(40.0f / 3.6f, 0, 0));
    Input::SetAxis("throttle", 0.3f);
    float fastest = 0;
    for (int f = 0; f < 500 && T().Position().x < 5.0f; ++f) {
        Frames(1, 0.02f);
        fastest = std::max(fastest, car->ForwardSpeed());
    }
    Frames(50, 0.02f);   // into the wall, throttle still on
    EXPECT_GT(fastest * 3.6f, 38.0f);
    EXPECT_LT(car->ForwardSpeed(), 1.0f);
    const float stuckAt = T().Position().x;
    EXPECT_GT(stuckAt, 5.0f);
    EXPECT_LT(stuckAt, 8.75f);

    // Holding the brake (Down/S, the pedal or the trigger) backs it out.
    Input::SetAxis("throttle", 0);
    Input::SetAxis("brake", 1);
    Frames(100, 0.02f);
    EXPECT_LT(car->ForwardSpeed(), -2.0f);
    EXPECT_LT(T().Position().x, stuckAt - 3.0f);
    EXPECT_GT(T().Up().y, 0.95f);
    EXPECT_EQ(Find("UI/HUD/Speedo/Gear")->GetComponent<TextLabel>()->text, "R");
}

TEST_F(DrivingFeelTest, ResetPutsTheCarOnTheNearestLaneFacingAlongIt) {
    Drive();
    // Nose against the building east of the road, across the lane.
    car->ResetOnto(Vector3(7.5f, 0, -60), 90);
    Frames(25, 0.02f);
    Input::SetButton("reset", true);
    Frames(2, 0.02f);
    Input::SetButton("reset", false);
    Frames(50, 0.02f);
    EXPECT_NEAR(T().Position().x, 3.0f, 0.2f);   // the northbound lane, not the southbound one
    EXPECT_NEAR(T().Position().z, -60.0f, 0.5f);
    EXPECT_NEAR(Yaw(), 0.0f, 2.0f);
    EXPECT_GT(T().Up().y, 0.99f);
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.1f);
    EXPECT_EQ(Errors(), 0);
}

} // namespace
} // namespace dt

// Speedometer and Rudder on a real car.
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/VehicleController.h"
#include "game/drive/GameUIController.h"
#include "game/drive/VRGame.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

const char* kCar = R"({"name": "Car", "tag": "Player", "position": [0, 0.1, 0], "components": [
      {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [1.8, 0.8, 4.2]},
      {"type": "VehicleController", "mass": 1200, "centreOfMass": [0, 0.4, 0], "topSpeed": 25, "maxSteerAngle": 30,
       "wheels": [{"position": [-0.8, 0.35, 1.35], "steer": true}, {"position": [0.8, 0.35, 1.35], "steer": true},
                  {"position": [-0.8, 0.35, -1.35], "drive": true}, {"position": [0.8, 0.35, -1.35], "drive": true}]},
      {"type": "EngineSound", "gearCount": 5}]})";

float ZDegrees(const Quaternion& q) {
    float z = math::ToEuler(q).z;
    return z > 180.0f ? z - 360.0f : z;
}

class GaugeTest : public EngineTest {
protected:
    void LoadWith(const std::string& more) {
        LoadScene(std::string("[") + R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]}, )" + kCar +
                  ", " + more + "]");
        Time::SetTimeScale(1);   // a VRGame in the scene freezes time on creation
    }
    VehicleController& Car() { return *Find("Car")->GetComponent<VehicleController>(); }
};

} // namespace

TEST_F(GaugeTest, SpeedometerShowsItsOwnCarWithoutADrivingGame) {
    LoadWith(R"({"name": "Gauge", "components": [{"type": "Speedometer", "Car": "@Car", "speedometerAngles": [132, -132],
                   "SpeedometerArrow": "@Gauge/Needle", "Gear": "@Gauge/Gear:TextLabel"}],
                 "children": [{"name": "Needle"}, {"name": "Gear", "components": [{"type": "TextLabel"}]}]})");
    Frames(30);   // settled on the ground
    auto gear = [&] { return Find("Gauge/Gear")->GetComponent<TextLabel>()->text; };
    auto needle = [&] { return ZDegrees(Find("Gauge/Needle")->GetTransform().LocalRotation()); };
    EXPECT_EQ(gear(), "P");
    EXPECT_NEAR(needle(), 132.0f, 0.01f);

    // Rolling forward at about 12 m/s: third band of five over a top speed of 25.
    Car().Body()->SetVelocity({0, 0, 12});
    Frames(1);
    const float v = Car().ForwardSpeed();
    ASSERT_GT(v, 10.5f);
    EXPECT_EQ(gear(), "3");
    EXPECT_NEAR(needle(), 132.0f - 3.0f * v, 0.05f);

    Car().Body()->SetVelocity({0, 0, -4});
    Frames(1);
    EXPECT_EQ(gear(), "R");
    EXPECT_NEAR(needle(), 132.0f, 0.01f);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GaugeTest, RudderTurnsAgainstTheWheelTwiceAsFarAndEases) {
    // "Wheel" carries its own picture and eases; "Snap" eases so fast it lands on the target.
    LoadWith(R"({"name": "Wheel", "components": [{"type": "SpriteImage"},
                   {"type": "Rudder", "rudder": "@Wheel:SpriteImage", "smooth": 30, "Car": "@Car"}]},
                {"name": "Snap", "components": [{"type": "SpriteImage"},
                   {"type": "Rudder", "rudder": "@Snap:SpriteImage", "smooth": 1000, "Car": "@Car"}]})");
    Frames(5);
    Car().Move(1, 0, 0, 0);   // full right
    Frames(1);
    const float steer = Car().SteerAngle(0);
    ASSERT_NEAR(steer, 30.0f, 0.01f);
    EXPECT_NEAR(ZDegrees(Find("Snap")->GetTransform().Rotation()), -60.0f, 0.05f);
    // Half of the remaining turn per frame (1/60 s x 30): well short of the target after one frame.
    const float eased = ZDegrees(Find("Wheel")->GetTransform().Rotation());
    EXPECT_LT(eased, 0.0f);
    EXPECT_GT(eased, -60.0f);
    Frames(30);
    EXPECT_NEAR(ZDegrees(Find("Wheel")->GetTransform().Rotation()), -60.0f, 0.05f);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GaugeTest, RudderFollowsTheDrivingGameCarOnlyWhileItIsLive) {
    LoadWith(R"({"name": "Game", "components": [{"type": "VRGame", "isOneCarController": true, "carDummy": "@Car"}]},
                {"name": "Wheel", "components": [{"type": "SpriteImage"},
                   {"type": "Rudder", "rudder": "@Wheel:SpriteImage", "smooth": 1000}]})");
    auto wheel = [&] { return ZDegrees(Find("Wheel")->GetTransform().Rotation()); };
    Car().Move(-1, 0, 0, 0);   // full left
    Frames(3);
    EXPECT_NEAR(wheel(), 0.0f, 0.01f);   // no controller chosen yet (before Open): not live

    VRGame::Instance->carController = &Car();
    Frames(1);
    EXPECT_NEAR(wheel(), 60.0f, 0.05f);

    Car().Move(1, 0, 0, 0);
    Car().SetEnabled(false);   // a disabled controller is not live: the wheel stays
    Frames(2);
    EXPECT_NEAR(wheel(), 60.0f, 0.05f);
    EXPECT_EQ(Errors(), 0);
}

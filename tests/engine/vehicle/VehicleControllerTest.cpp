// VehicleController, VehicleInput and EngineSound on the real Bullet world.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneLoader.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleInput.h"
#include "tests/engine/vehicle/VehicleTestScenes.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

class VehicleControllerTest : public test::EngineTest {
protected:
    void LoadCar(const std::string& position = "[0, 0, 0]", const std::string& rotation = "[0, 0, 0]") {
        LoadScene(std::string("[") + test::GroundJson() + "," +
                  test::CarJson("Car", "Player", position, rotation,
                                R"(, {"type": "VehicleInput"}, {"type": "EngineSound"})") +
                  "]");
    }
    void Steps(int n) { Frames(n, 0.02f); }
    VehicleController& Car() { return *Find("Car")->GetComponent<VehicleController>(); }
    Transform& CarTransform() { return Find("Car")->GetTransform(); }
};

TEST_F(VehicleControllerTest, FullThrottleGainsSpeedAndReverseReadsNegative) {
    LoadCar();
    Steps(50);   // settle on the springs
    EXPECT_NEAR(Car().ForwardSpeed(), 0.0f, 0.05f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Car().WheelGrounded(i)) << i;
    EXPECT_NEAR(Find("Car")->GetComponent<Rigidbody>()->mass, 1200.0f, 1e-3f);

    Input::SetAxis("throttle", 1.0f);
    Steps(100);
    const float fast = Car().ForwardSpeed();
    EXPECT_GT(fast, 5.0f);
    EXPECT_FLOAT_EQ(Car().speed, fast);   // the field the runner reads
    EXPECT_GT(CarTransform().Position().z, 5.0f);
    EXPECT_NEAR(CarTransform().Position().x, 0.0f, 0.2f);
    Steps(500);
    EXPECT_LE(Car().ForwardSpeed(), Car().TopSpeed() + 0.5f);

    // Throttle back: it brakes first, then reverses.
    Input::SetAxis("throttle", -1.0f);
    Steps(400);
    EXPECT_LT(Car().ForwardSpeed(), -2.0f);
    EXPECT_GE(Car().ForwardSpeed(), -Car().maxReverseSpeed - 0.5f);
}

TEST_F(VehicleControllerTest, DisabledControllerDoesNotDriveOrSteer) {
    LoadCar();
    Steps(50);
    Car().SetEnabled(false);
    Input::SetAxis("throttle", 1.0f);
    Input::SetAxis("steer", 1.0f);
    Steps(100);
    EXPECT_NEAR(Car().ForwardSpeed(), 0.0f, 0.05f);
    EXPECT_NEAR(CarTransform().Position().z, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(Car().SteerAngle(0), 0.0f);

    Car().SetEnabled(true);
    Steps(50);
    EXPECT_GT(Car().ForwardSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(Car().SteerAngle(0), 30.0f);   // full right at the default maximum
    EXPECT_FLOAT_EQ(Car().SteerAngle(2), 0.0f);    // rear wheels do not steer
    EXPECT_FLOAT_EQ(Car().SteerAngle(7), 0.0f);    // no such wheel
    EXPECT_GT(CarTransform().Position().x, 0.1f);  // turning right

    // Switching the input off lets go of the controls.
    Find("Car")->GetComponent<VehicleInput>()->SetEnabled(false);
    Steps(2);
    EXPECT_FLOAT_EQ(Car().SteerAngle(0), 0.0f);
}

TEST_F(VehicleControllerTest, ResetVehicleRightsACarOnItsRoof) {
    LoadCar("[5, 3, 2]", "[0, 40, 180]");   // upside down, heading 40 degrees
    Steps(150);
    ASSERT_LT(CarTransform().Up().y, -0.9f);   // resting on its roof
    Car().ResetVehicle();
    EXPECT_LT(glm::length(Find("Car")->GetComponent<Rigidbody>()->Velocity()), 1e-3f);
    Steps(100);
    EXPECT_GT(CarTransform().Up().y, 0.99f);
    // The heading is kept (an upside-down car at yaw 40 faces the same way on its wheels).
    Vector3 f = CarTransform().Forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * math::Rad2Deg, 40.0f, 1.0f);
    EXPECT_NEAR(CarTransform().Position().x, 5.0f, 0.2f);
    EXPECT_NEAR(Car().ForwardSpeed(), 0.0f, 0.05f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Car().WheelGrounded(i)) << i;
}

TEST_F(VehicleControllerTest, EngineSoundGearFollowsSpeedBands) {
    struct Case {
        float speed;
        int gear;
        float revs;
    };
    // Five gears over 25 m/s: 5 m/s bands; reverse counts by its size.
    const Case cases[] = {{0, 0, 0}, {2.5f, 0, 0.5f}, {5, 1, 0}, {12.5f, 2, 0.5f}, {24.9f, 4, 0.98f},
                          {25, 4, 1}, {40, 4, 1}, {-7.5f, 1, 0.5f}};
    for (const Case& c : cases) {
        int gear = -1;
        float revs = -1;
        EngineSound::GearFor(c.speed, 25.0f, 5, gear, revs);
        EXPECT_EQ(gear, c.gear) << c.speed;
        EXPECT_NEAR(revs, c.revs, 1e-4f) << c.speed;
    }
    int gear = -1;
    float revs = -1;
    EngineSound::GearFor(10.0f, 0.0f, 0, gear, revs);   // no top speed, no gears: first gear
    EXPECT_EQ(gear, 0);

    LoadCar();
    Input::SetAxis("throttle", 1.0f);
    Steps(400);
    EngineSound& sound = *Find("Car")->GetComponent<EngineSound>();
    EXPECT_GE(sound.CurrentGear(), 2);
    EXPECT_GT(sound.pitch, sound.lowPitch);
}

TEST_F(VehicleControllerTest, EngineLoopPitchFollowsTheRevs) {
    LoadCar();
    EngineSound& sound = *Find("Car")->GetComponent<EngineSound>();
    std::vector<float> tone(4410, 0.1f);
    sound.engineClip = SoundClip::FromSamples("engine", tone, 1, 44100);
    Steps(1);
    AudioSource* source = Find("Car")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->IsPlaying());
    const float idle = source->pitch;
    Input::SetAxis("throttle", 1.0f);
    Steps(60);
    EXPECT_GT(source->pitch, idle);
    EXPECT_FLOAT_EQ(source->pitch, sound.pitch);
}

TEST_F(VehicleControllerTest, BrakeHeldAtStandstillReversesAndThrottleStopsIt) {
    LoadCar();
    Steps(50);
    Input::SetAxis("throttle", 1.0f);
    Steps(100);
    ASSERT_GT(Car().ForwardSpeed(), 5.0f);
    // Moving forward, the brake only brakes: the car slows down without going backwards yet.
    Input::SetAxis("throttle", 0.0f);
    Input::SetAxis("brake", 1.0f);
    Steps(10);
    EXPECT_GT(Car().ForwardSpeed(), 1.0f);
    const float stopAt = CarTransform().Position().z;
    // Held on past standstill, it reverses, up to the reverse top speed.
    Steps(400);
    EXPECT_LT(Car().ForwardSpeed(), -3.0f);
    EXPECT_GE(Car().ForwardSpeed(), -Car().maxReverseSpeed - 0.5f);
    EXPECT_LT(CarTransform().Position().z, stopAt - 5.0f);
    // Throttle while reversing brakes first, then drives forward again.
    Input::SetAxis("brake", 0.0f);
    Input::SetAxis("throttle", 1.0f);
    Steps(150);
    EXPECT_GT(Car().ForwardSpeed(), 1.0f);

    // With brakeReverses off the brake holds the car at rest.
    Input::SetAxis("throttle", 0.0f);
    Find("Car")->GetComponent<VehicleInput>()->brakeReverses = false;
    Input::SetAxis("brake", 1.0f);
    Steps(300);
    EXPECT_NEAR(Car().ForwardSpeed(), 0.0f, 0.1f);
}

TEST_F(VehicleControllerTest, KeyboardSteeringRampsInAndOutAndLockShrinksWithSpeed) {
    struct Case {
        float current, target, time, dt, want;
    };
    const Case ramp[] = {{0, 1, 0.2f, 0.02f, 0.1f},   {0.95f, 1, 0.2f, 0.02f, 1},  {1, 0, 0.2f, 0.02f, 0.9f},
                         {0.5f, -1, 0.2f, 0.02f, 0.4f}, {0, 1, 0, 0.02f, 1},         {0, 3, 0.2f, 1, 1},
                         {NAN, 0.5f, 0.2f, 0.02f, 0.1f}};
    for (const Case& c : ramp)
        EXPECT_NEAR(VehicleInput::RampSteer(c.current, c.target, c.time, c.dt), c.want, 1e-5f) << c.current << "->" << c.target;

    LoadCar();
    VehicleController& car = Car();
    car.maxSteerAngle = 30;
    car.fullLockSpeed = 2;
    car.topSpeed = 22;
    car.steerAtTopSpeed = 0.25f;
    const float locks[][2] = {{0, 30}, {-2, 30}, {12, 18.75f}, {-12, 18.75f}, {22, 7.5f}, {40, 7.5f}, {NAN, 30}};
    for (const auto& l : locks) EXPECT_NEAR(car.SteerLock(l[0]), l[1], 1e-4f) << l[0];

    Steps(50);
    Input::SetAxis("steer", 1.0f);
    Steps(5);   // 0.1 s: half way to full lock
    EXPECT_NEAR(car.SteerAngle(0), 15.0f, 0.5f);
    Steps(10);
    EXPECT_NEAR(car.SteerAngle(0), 30.0f, 1e-3f);
    Input::SetAxis("steer", 0.0f);
    Steps(5);
    EXPECT_NEAR(car.SteerAngle(0), 15.0f, 0.5f);
    Steps(10);
    EXPECT_NEAR(car.SteerAngle(0), 0.0f, 1e-3f);
}

// A building ahead: hit it head-on at 40 km/h, then the brake backs the car out; a glancing
// slide along it keeps most of the speed.
TEST_F(VehicleControllerTest, ACarBacksOutOfAWallAndSlidesAlongOne) {
    auto load = [this](const std::string& position, const std::string& rotation) {
        engine.reset();
        Statics::ResetAll();
        Input::Reset();
        engine = std::make_unique<Engine>();
        LoadScene(std::string("[") + test::GroundJson() + "," +
                  R"({"name": "Wall", "position": [0, 3, 40], "components": [{"type": "BoxCollider", "size": [200, 6, 2]}]},)" +
                  test::CarJson("Car", "Player", position, rotation,
                                R"(, {"type": "VehicleInput"}, {"type": "EngineSound"})") +
                  "]");
        Car().topSpeed = 11.1f;   // 40 km/h
        Steps(50);
    };
    load("[0, 0, 0]", "[0, 0, 0]");
    Input::SetAxis("throttle", 1.0f);
    float fastest = 0;
    for (int i = 0; i < 400 && CarTransform().Position().z < 36.0f; ++i) {
        Steps(1);
        fastest = std::max(fastest, Car().ForwardSpeed());
    }
    EXPECT_GT(fastest, 10.0f);
    Steps(100);   // pressed against the wall
    EXPECT_NEAR(Car().ForwardSpeed(), 0.0f, 0.5f);
    EXPECT_GT(CarTransform().Position().z, 35.0f);
    Input::SetAxis("throttle", 0.0f);
    Input::SetAxis("brake", 1.0f);
    Steps(150);
    EXPECT_LT(Car().ForwardSpeed(), -2.0f);
    EXPECT_LT(CarTransform().Position().z, 33.0f);
    EXPECT_GT(CarTransform().Up().y, 0.95f);

    // At 20 degrees to the wall the car scrapes along it and keeps most of its speed.
    load("[-40, 0, 26]", "[0, 70, 0]");
    Input::SetAxis("brake", 0.0f);
    Input::SetAxis("throttle", 1.0f);
    for (int i = 0; i < 400 && CarTransform().Position().z < 36.0f; ++i) Steps(1);
    Steps(25);   // half a second after the hit
    EXPECT_GT(Car().ForwardSpeed(), 0.6f * 11.1f);
    EXPECT_GT(CarTransform().Position().z, 33.0f);   // still at the wall, not bounced away
    EXPECT_GT(CarTransform().Up().y, 0.95f);

}

TEST_F(VehicleControllerTest, BadWheelDataIsAnErrorOfTheScene) {
    LoadScene(R"([{"name": "Car", "components": [{"type": "VehicleController", "wheels": [{"positon": [0, 0, 0]}]}]}])",
              true);
    ASSERT_FALSE(lastErrors.empty());
    EXPECT_NE(lastErrors[0].message.find("positon"), std::string::npos);
}

// The same scene, seed and input give the same car position after 3,000 steps.
TEST_F(VehicleControllerTest, SameSceneAndInputGiveTheSamePositionAfterThreeThousandSteps) {
    auto run = [this] {
        engine.reset();
        Log::Clear();
        Statics::ResetAll();
        Input::Reset();
        Random::Seed(7);
        engine = std::make_unique<Engine>();
        std::vector<DataError> errors;
        auto doc = SceneLoader::ReadJson(std::string(DRIVETOWN_ASSET_DIR) + "/scenes/PhysicsTest.json", errors);
        EXPECT_TRUE(doc);
        if (!doc) return Vector3(0.0f);
        SceneLoader::BuildScene(*engine, *doc, "PhysicsTest.json", errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        Input::SetAxis("throttle", 1.0f);
        for (int i = 0; i < 3000; ++i) {
            if (i == 400) Input::SetAxis("steer", 0.3f);
            if (i == 700) Input::SetAxis("steer", 0.0f);
            if (i == 1500) Input::SetAxis("throttle", -1.0f);
            engine->Frame(0.02f);
        }
        SceneObject* car = engine->Find("Car");
        return car ? car->GetTransform().Position() : Vector3(0.0f);
    };
    const Vector3 a = run();
    const Vector3 b = run();
    EXPECT_GT(glm::length(a), 10.0f);   // it did drive
    EXPECT_LT(glm::length(a - b), 1e-3f) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

} // namespace
} // namespace dt

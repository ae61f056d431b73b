// The raycast car on a real Bullet world, without the component layer.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/RaycastVehicle.h"

namespace dt {
namespace {

// Drops a 1200 kg box with four sprung wheels onto a plane, lets it settle, then drives it by
// setting controls and stepping the physics world directly. The fixture's tests start from that
// resting car and read speed from the car and position from the world. At the start heading
// forward is +Z and right is +X. The last test builds its own world, because it must destroy it
// before the car.
class RaycastVehicleTest : public ::testing::Test {
protected:
    PhysicsWorld world;
    BodyId chassis = 0;
    // Declared after world so that it is destroyed first: members go in reverse order, and the car
    // works on a world it does not own.
    std::unique_ptr<RaycastVehicle> car;

    void SetUp() override {
        BodyId ground = world.CreateBody({});
        ColliderDesc plane;
        plane.shape.kind = ShapeKind::Plane;
        world.AddCollider(ground, plane);

        BodyDesc body;
        body.kind = BodyKind::Dynamic;
        body.position = {0, 1, 0};
        body.mass = 1200.0f;
        body.centreOfMass = {0, -0.3f, 0};
        chassis = world.CreateBody(body);
        ColliderDesc box;
        box.shape.halfExtents = {0.9f, 0.4f, 2.0f};
        world.AddCollider(chassis, box);

        VehicleDesc desc;
        // Push order fixes the wheel numbers used below: 0 and 1 are the front, steered pair, 2
        // and 3 the rear pair with drive and handbrake.
        for (float z : {1.4f, -1.4f})
            for (float x : {-0.8f, 0.8f}) {
                WheelDesc w;
                w.position = {x, -0.2f, z};
                w.steer = z > 0;
                w.drive = z < 0;
                w.handbrake = z < 0;
                desc.wheels.push_back(w);
            }
        car = std::make_unique<RaycastVehicle>(world, chassis, desc);
        Steps(100);  // settle on the springs
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

TEST_F(RaycastVehicleTest, SettlesOnItsWheels) {
    ASSERT_TRUE(car->Attached());
    ASSERT_EQ(car->WheelCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(car->WheelInContact(i)) << i;
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.05f);
    // Resting on the springs, well above the chassis touching the ground (0.4 m).
    float y = world.Position(chassis).y;
    EXPECT_GT(y, 0.5f);
    EXPECT_LT(y, 1.0f);
    EXPECT_NEAR(car->WheelPosition(0).y, 0.35f, 0.02f);
}

TEST_F(RaycastVehicleTest, ThrottleGainsSpeedAndReverseReadsNegative) {
    car->SetEngineForce(4000.0f);
    Steps(150);
    float forward = car->ForwardSpeed();
    EXPECT_GT(forward, 5.0f);
    EXPECT_GT(world.Position(chassis).z, 5.0f);
    EXPECT_NEAR(world.Position(chassis).x, 0.0f, 0.1f);

    // Controls keep their value from step to step, so each phase clears the one before; otherwise
    // engine and brake would work against each other.
    car->SetEngineForce(0.0f);
    car->SetBrake(8000.0f);
    Steps(150);
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.1f);

    car->SetBrake(0.0f);
    car->SetEngineForce(-3000.0f);
    Steps(100);
    EXPECT_LT(car->ForwardSpeed(), -2.0f);
}

TEST_F(RaycastVehicleTest, SpeedIsAlongTheChassisHeading) {
    // Turned to face +X: driving forward moves it along +X, and the reading stays positive.
    world.SetPose(chassis, world.Position(chassis), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    car->ResetSuspension();
    car->SetEngineForce(4000.0f);
    Steps(100);
    EXPECT_GT(car->ForwardSpeed(), 3.0f);
    EXPECT_GT(world.Position(chassis).x, 3.0f);
}

TEST_F(RaycastVehicleTest, PositiveSteeringTurnsRight) {
    car->SetSteering(20.0f);
    EXPECT_FLOAT_EQ(car->SteeringDegrees(0), 20.0f);
    // Wheel 2 is at the rear and does not steer; index 9 does not exist and reads zero as well.
    EXPECT_FLOAT_EQ(car->SteeringDegrees(2), 0.0f);
    EXPECT_FLOAT_EQ(car->SteeringDegrees(9), 0.0f);
    car->SetEngineForce(3000.0f);
    Steps(150);
    EXPECT_GT(world.Position(chassis).x, 1.0f);
}

TEST_F(RaycastVehicleTest, HandbrakeHoldsTheCarAgainstASmallPush) {
    car->SetHandbrake(20000.0f);
    world.SetLinearVelocity(chassis, {0, 0, 3});
    Steps(100);
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.1f);
    // Stopping from 3 m/s within 1.5 m takes an average of at least 9 / (2 * 1.5) = 3 m/s² of
    // braking.
    EXPECT_LT(world.Position(chassis).z, 1.5f);
}

TEST_F(RaycastVehicleTest, DestroyingTheChassisDetachesTheCar) {
    world.DestroyBody(chassis);
    EXPECT_FALSE(car->Attached());
    car->SetEngineForce(1000.0f);
    EXPECT_EQ(car->ForwardSpeed(), 0.0f);
    Steps(5);
}

TEST(RaycastVehicleLifetime, CarOutlivingItsWorldIsHarmless) {
    auto world = std::make_unique<PhysicsWorld>();
    BodyDesc body;
    body.kind = BodyKind::Dynamic;
    BodyId chassis = world->CreateBody(body);
    VehicleDesc desc;
    desc.wheels.resize(4);
    RaycastVehicle car(*world, chassis, desc);
    EXPECT_TRUE(car.Attached());
    // Ends the world while the car is still in scope, so the calls below and the car's destructor
    // run without it.
    world.reset();
    EXPECT_FALSE(car.Attached());
    car.SetSteering(10.0f);
}

} // namespace
} // namespace dt

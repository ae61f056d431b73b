// The Bullet world behind the physics components, driven directly step by step.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace dt {
namespace {

// Takes half sizes, so glm::vec3(0.5f) is a box with sides of 1 m. The centre is an offset from
// the origin of the body it is added to.
ColliderDesc Box(glm::vec3 half, glm::vec3 centre = glm::vec3(0.0f), bool trigger = false) {
    ColliderDesc d;
    d.shape.kind = ShapeKind::Box;
    d.shape.halfExtents = half;
    d.shape.centre = centre;
    d.trigger = trigger;
    return d;
}

// The radius is passed on unchecked, which lets the test of bad input ask for a negative one.
ColliderDesc Sphere(float radius, bool trigger = false) {
    ColliderDesc d;
    d.shape.kind = ShapeKind::Sphere;
    d.shape.radius = radius;
    d.trigger = trigger;
    return d;
}

ColliderDesc Plane() {
    ColliderDesc d;
    d.shape.kind = ShapeKind::Plane;
    return d;
}

// Makes a body without a shape; callers add colliders to it afterwards. The mass is stored for
// kinematic bodies too and counts once they are switched to dynamic.
BodyId Body(PhysicsWorld& w, BodyKind kind, glm::vec3 at, float mass = 1.0f) {
    BodyDesc d;
    d.kind = kind;
    d.position = at;
    d.mass = mass;
    return w.CreateBody(d);
}

// Running totals for one pair of colliders, carried from step to step.
struct Counts {
    int enter = 0, stay = 0, exit = 0;
};

// Adds the events of the latest step to the totals passed in and returns them. Call it exactly
// once after each Step: a step left out loses its events, and a second call counts them twice.
Counts CountFor(const PhysicsWorld& w, ColliderId trigger, ColliderId other, Counts c) {
    for (const TriggerEvent& e : w.TriggerEvents()) {
        if (e.trigger != trigger || e.other != other) continue;
        if (e.phase == TriggerPhase::Enter) ++c.enter;
        if (e.phase == TriggerPhase::Stay) ++c.stay;
        if (e.phase == TriggerPhase::Exit) ++c.exit;
    }
    return c;
}

class PhysicsWorldTest : public ::testing::Test {
protected:
    PhysicsWorld world;
    BodyId ground = 0;
    // 0 is what AddCollider returns for a refused collider, so it can't be taken for a real one.
    ColliderId groundCollider = 0;
    // Each test starts with a ground plane at height 0 as the first body in the world.
    void SetUp() override {
        ground = Body(world, BodyKind::Static, glm::vec3(0.0f));
        groundCollider = world.AddCollider(ground, Plane());
    }
    void Steps(int n) {
        // Events are not looked at in between, so tests that count them call Step themselves.
        for (int i = 0; i < n; ++i) world.Step();
    }
};

TEST_F(PhysicsWorldTest, SphereFallsAndRestsOnThePlane) {
    BodyId ball = Body(world, BodyKind::Dynamic, {0, 5, 0});
    world.AddCollider(ball, Sphere(0.5f));
    Steps(200);
    EXPECT_NEAR(world.Position(ball).y, 0.5f, 0.02f);
    // The height alone could be caught in mid-bounce; the low speed shows that the ball lies
    // still.
    EXPECT_LT(glm::length(world.LinearVelocity(ball)), 0.05f);
}

// Static boxes keep their bounds between moves: one moved after the world has stepped is met at
// its new place (by a falling ball and by rays) and no longer at its old one.
TEST_F(PhysicsWorldTest, StaticBoxMovedAfterStepsIsMetOnlyAtItsNewPlace) {
    BodyId block = Body(world, BodyKind::Static, {0, 1, 0});
    world.AddCollider(block, Box({1, 1, 1}));
    // Lets the world take in the box at its first place, so that the move has old bounds to
    // replace.
    Steps(10);
    world.SetPose(block, {10, 1, 0}, glm::quat(1, 0, 0, 0));
    BodyId ball = Body(world, BodyKind::Dynamic, {10, 4, 0});
    world.AddCollider(ball, Sphere(0.5f));
    Steps(150);
    // The box now reaches up to 2, and the ball's radius adds 0.5. Had the box been missed, the
    // ball would lie on the ground at 0.5.
    EXPECT_NEAR(world.Position(ball).y, 2.5f, 0.05f);
    auto old = world.Raycast({0, 10, 0}, {0, -1, 0}, 20.0f);
    ASSERT_TRUE(old);
    EXPECT_NEAR(old->point.y, 0.0f, 1e-3f);   // the ground, where the box stood
    // Aimed beside the centre: at x 10.8 the ray still meets the box, which ends at 11, but passes
    // the ball, which ends at 10.5.
    auto moved = world.Raycast({10.8f, 10, 0}, {0, -1, 0}, 20.0f);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->point.y, 2.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, CentreOffsetMovesTheShapeNotTheOrigin) {
    BodyId b = Body(world, BodyKind::Dynamic, {0, 5, 0});
    // Only the offset box can touch the ground. It rests with its centre at 0.5, so the origin, 1
    // m lower, ends up at -0.5, below the plane.
    world.AddCollider(b, Box(glm::vec3(0.5f), {0, 1, 0}));
    Steps(250);
    // The box's bottom face rests on the ground, one metre below the origin... of the box centre.
    EXPECT_NEAR(world.Position(b).y, -0.5f, 0.03f);
}

TEST_F(PhysicsWorldTest, KinematicBodyHangsUntilSwitchedToDynamic) {
    BodyId box = Body(world, BodyKind::Kinematic, {0, 3, 0}, 2.0f);
    world.AddCollider(box, Box(glm::vec3(0.5f)));
    Steps(50);
    EXPECT_FLOAT_EQ(world.Position(box).y, 3.0f);

    world.SetKinematic(box, false);
    EXPECT_EQ(world.Kind(box), BodyKind::Dynamic);
    // The mass given at creation survives the time spent as a kinematic body.
    EXPECT_FLOAT_EQ(world.Mass(box), 2.0f);
    Steps(10);
    EXPECT_LT(world.Position(box).y, 2.9f);
    // After 0.2 s of falling the speed is about 2 m/s, so the body really moves under gravity.
    EXPECT_LT(world.LinearVelocity(box).y, -1.0f);
    Steps(200);
    EXPECT_NEAR(world.Position(box).y, 0.5f, 0.03f);
}

TEST_F(PhysicsWorldTest, MovingKinematicBodyPushesADynamicOne) {
    BodyId pusher = Body(world, BodyKind::Kinematic, {-3, 0.5f, 0});
    world.AddCollider(pusher, Box(glm::vec3(0.5f)));
    BodyId crate = Body(world, BodyKind::Dynamic, {0, 0.5f, 0});
    world.AddCollider(crate, Box(glm::vec3(0.5f)));
    Steps(20);
    for (int i = 0; i < 100; ++i) {
        // Moves 5 cm a step, which is 2.5 m/s. The gap of 2 m closes after 40 steps, and the last
        // position is 1.95, so the pusher's front ends at 2.45, well past the crate's first place.
        world.SetPose(pusher, {-3.0f + 0.05f * static_cast<float>(i), 0.5f, 0}, glm::quat(1, 0, 0, 0), false);
        world.Step();
    }
    EXPECT_GT(world.Position(crate).x, 1.0f);
}

TEST_F(PhysicsWorldTest, BodyThroughTriggerEntersOnceStaysEveryStepInsideExitsOnce) {
    BodyId gateBody = Body(world, BodyKind::Static, {0, 1, 10});
    ColliderId gate = world.AddCollider(gateBody, Box({5, 1, 0.5f}, glm::vec3(0.0f), true));
    // Without gravity the ball flies level at constant speed and the time in the gate can be
    // worked out.
    world.SetGravity(glm::vec3(0.0f));
    BodyId ball = Body(world, BodyKind::Dynamic, {0, 1, 0});
    ColliderId ballCol = world.AddCollider(ball, Sphere(0.5f));
    world.SetLinearVelocity(ball, {0, 0, 10});   // 0.2 m a step

    Counts c;
    int stepsInside = 0;
    for (int i = 0; i < 150; ++i) {
        world.Step();
        Counts before = c;
        c = CountFor(world, gate, ballCol, c);
        // A step counts as inside when it brought an enter or a stay; the exit belongs to the
        // first step outside.
        if (c.enter + c.stay > before.enter + before.stay) ++stepsInside;
    }
    EXPECT_EQ(c.enter, 1);
    EXPECT_EQ(c.exit, 1);
    // The ball (1 m) crosses the gate (1 m deep) at 0.2 m a step: about ten steps of overlap.
    EXPECT_GE(stepsInside, 8);
    EXPECT_LE(stepsInside, 12);
    // The first step inside reports the enter alone, and each later one a stay, so the stays are
    // one fewer than the steps.
    EXPECT_EQ(c.stay, stepsInside - 1);
    // Static geometry never reports to a static trigger, and the ground never to anyone.
    for (const TriggerEvent& e : world.TriggerEvents()) EXPECT_NE(e.other, groundCollider);
}

TEST_F(PhysicsWorldTest, TriggerAddedAtRunTimeFiresAndOnceRemovedFiresNoMore) {
    // A resting kinematic prop that grows a proximity sphere, as knock-over props do.
    BodyId prop = Body(world, BodyKind::Kinematic, {0, 0.5f, 0});
    // The id is kept to check that this box stays out of the trigger's reports.
    ColliderId propBox = world.AddCollider(prop, Box(glm::vec3(0.5f)));
    world.SetGravity(glm::vec3(0.0f));
    BodyId car = Body(world, BodyKind::Dynamic, {0, 0.5f, -6});
    ColliderId carBox = world.AddCollider(car, Box(glm::vec3(0.5f)));
    Steps(5);
    // Added after the world has already stepped. Its edge is at z -3 and the car's front at z
    // -5.5, so the car is still outside and arrives after about 25 steps at 0.1 m.
    ColliderId sphere = world.AddCollider(prop, Sphere(3.0f, true));
    ASSERT_NE(sphere, 0u);
    EXPECT_TRUE(world.IsTrigger(sphere));
    world.SetLinearVelocity(car, {0, 0, 5});

    Counts c;
    int step = 0;
    // Stops at the first enter, so the car is still inside when the sphere is removed below.
    for (; step < 100 && c.enter == 0; ++step) {
        world.Step();
        c = CountFor(world, sphere, carBox, c);
        // The prop's own box is inside its sphere and never reports.
        for (const TriggerEvent& e : world.TriggerEvents()) EXPECT_NE(e.other, propBox);
    }
    ASSERT_EQ(c.enter, 1);
    world.RemoveCollider(sphere);
    EXPECT_FALSE(world.HasCollider(sphere));
    for (int i = 0; i < 50; ++i) {
        world.Step();
        // Checks all phases: removing a trigger with a body inside brings no late exit either.
        for (const TriggerEvent& e : world.TriggerEvents()) EXPECT_NE(e.trigger, sphere);
    }
}

TEST_F(PhysicsWorldTest, TriggerCarriedByAMovingBodyFollowsIt) {
    world.SetGravity(glm::vec3(0.0f));
    BodyId car = Body(world, BodyKind::Dynamic, {0, 1, 0});
    world.AddCollider(car, Box(glm::vec3(0.5f)));
    // The trigger's front is 2.5 m ahead of the car's origin and the solid box's only 0.5 m, so
    // the trigger meets the wall well before the car could bump into it.
    ColliderId nose = world.AddCollider(car, Box(glm::vec3(0.5f), {0, 0, 2}, true));
    BodyId wall = Body(world, BodyKind::Static, {0, 1, 6});
    ColliderId wallBox = world.AddCollider(wall, Box({3, 1, 0.2f}));
    world.SetLinearVelocity(car, {0, 0, 4});
    // -1 means no enter yet; the loop ends as soon as a step number is stored.
    int firstEnter = -1;
    for (int i = 0; i < 60 && firstEnter < 0; ++i) {
        world.Step();
        for (const TriggerEvent& e : world.TriggerEvents())
            if (e.trigger == nose && e.other == wallBox && e.phase == TriggerPhase::Enter) firstEnter = i;
    }
    // The nose reaches the wall when the car is about 3.3 m on: 41 steps at 8 cm a step.
    EXPECT_GE(firstEnter, 38);
    EXPECT_LE(firstEnter, 44);
}

TEST_F(PhysicsWorldTest, CollisionEnterOnceWhileResting) {
    BodyId box = Body(world, BodyKind::Dynamic, {0, 2, 0});
    ColliderId boxCol = world.AddCollider(box, Box(glm::vec3(0.5f)));
    int enters = 0;
    for (int i = 0; i < 200; ++i) {
        world.Step();
        for (const ContactEvent& e : world.ContactEvents()) {
            ++enters;
            // The order of the two colliders in an event is not fixed, so both ways round must be
            // accepted.
            EXPECT_TRUE((e.a == boxCol && e.b == groundCollider) || (e.b == boxCol && e.a == groundCollider));
            EXPECT_NEAR(e.point.y, 0.0f, 0.05f);
        }
    }
    EXPECT_EQ(enters, 1);
}

// Touching pairs are compared with the last step's: a landing is reported once while the box
// rests, each box for itself, and again after it was lifted off and landed anew.
TEST_F(PhysicsWorldTest, EachLandingIsReportedOnceAndAgainAfterLiftingOff) {
    std::vector<BodyId> boxes;
    std::vector<ColliderId> colliders;
    for (int i = 0; i < 3; ++i) {
        // The boxes are 3 m apart, so they never touch each other, and start at heights 1, 2 and
        // 3, so that they land in different steps.
        boxes.push_back(Body(world, BodyKind::Dynamic, {3.0f * static_cast<float>(i), 1.0f + static_cast<float>(i), 0}));
        colliders.push_back(world.AddCollider(boxes.back(), Box(glm::vec3(0.5f))));
    }
    std::vector<int> enters(3, 0);
    // Adds to the same totals on each call, so the second check below includes the landings of the
    // first.
    auto run = [&](int steps) {
        for (int s = 0; s < steps; ++s) {
            world.Step();
            for (const ContactEvent& e : world.ContactEvents())
                for (int i = 0; i < 3; ++i)
                    if ((e.a == colliders[i] && e.b == groundCollider) || (e.b == colliders[i] && e.a == groundCollider))
                        ++enters[i];
        }
    };
    run(200);
    EXPECT_EQ(enters, (std::vector<int>{1, 1, 1}));
    // Lifting the middle box ends its contact with the ground. It has to fall again from rest, and
    // only its own count may grow; its neighbours lie still.
    world.SetPose(boxes[1], {3, 3, 0}, glm::quat(1, 0, 0, 0), true);
    run(200);
    EXPECT_EQ(enters, (std::vector<int>{1, 2, 1}));
}

TEST_F(PhysicsWorldTest, CollisionReportsTheCompoundChildThatTouched) {
    world.SetGravity(glm::vec3(0.0f));
    BodyId two = Body(world, BodyKind::Dynamic, {0, 1, 0});
    world.AddCollider(two, Box(glm::vec3(0.5f), {-2, 0, 0}));
    // This child is in line with the post at x 2, while the other one passes 4 m to the side, so
    // the event must name this one. The gap of 4 m takes 40 of the 60 steps.
    ColliderId right = world.AddCollider(two, Box(glm::vec3(0.5f), {2, 0, 0}));
    BodyId post = Body(world, BodyKind::Static, {2, 1, 5});
    ColliderId postCol = world.AddCollider(post, Box(glm::vec3(0.5f)));
    world.SetLinearVelocity(two, {0, 0, 5});
    std::vector<ContactEvent> seen;
    for (int i = 0; i < 60; ++i) {
        world.Step();
        for (const ContactEvent& e : world.ContactEvents()) seen.push_back(e);
    }
    // The pair is reported once, not once for each point where the two boxes touch.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE((seen[0].a == right && seen[0].b == postCol) || (seen[0].a == postCol && seen[0].b == right));
}

TEST_F(PhysicsWorldTest, RayDownFromFiftyMetresHitsGroundAndMissesOverAHole) {
    auto hit = world.Raycast({3, 50, 3}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 50.0f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit->collider, groundCollider);
    EXPECT_EQ(hit->body, ground);
    // The ground is 50 m away, so a limit of 49 must give no hit.
    EXPECT_FALSE(world.Raycast({3, 50, 3}, {0, -1, 0}, 49.0f));

    // A separate world with two slabs and a gap between them.
    PhysicsWorld holed;
    // One body carries both slabs, moved aside by their centre offsets: they cover x from -22 to
    // -2 and from 2 to 22. The fixture's world can't serve here, because its ground plane has no
    // hole.
    BodyId slabs = Body(holed, BodyKind::Static, {0, 0, 0});
    holed.AddCollider(slabs, Box({10, 0.5f, 10}, {-12, -0.5f, 0}));
    holed.AddCollider(slabs, Box({10, 0.5f, 10}, {12, -0.5f, 0}));
    EXPECT_FALSE(holed.Raycast({0, 50, 0}, {0, -1, 0}, 1000.0f));
    auto side = holed.Raycast({12, 50, 0}, {0, -2, 0}, 1000.0f);
    ASSERT_TRUE(side);
    // The direction has length 2, yet the distance comes out in metres and not in multiples of the
    // direction.
    EXPECT_NEAR(side->distance, 50.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, RaySkipsTriggersAndTheIgnoredBodyAndNamesTheChildHit) {
    BodyId zone = Body(world, BodyKind::Static, {0, 10, 0});
    ColliderId zoneCol = world.AddCollider(zone, Box(glm::vec3(2.0f), glm::vec3(0.0f), true));
    BodyId crate = Body(world, BodyKind::Kinematic, {0, 5, 0});
    // This child is off the ray's path, so a hit that named the first child instead of the one
    // touched would fail below.
    world.AddCollider(crate, Box(glm::vec3(0.5f), {-3, 0, 0}));
    ColliderId second = world.AddCollider(crate, Box(glm::vec3(0.5f), {0, 0, 0}));

    auto hit = world.Raycast({0, 20, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, second);
    EXPECT_EQ(hit->body, crate);
    // From height 20 down to the crate's top at 5.5; the trigger, which spans 8 to 12, was passed
    // through.
    EXPECT_NEAR(hit->distance, 14.5f, 1e-3f);

    auto withTriggers = world.Raycast({0, 20, 0}, {0, -1, 0}, 100.0f, true);
    ASSERT_TRUE(withTriggers);
    // With triggers included, the zone's top at 12 comes before the crate.
    EXPECT_EQ(withTriggers->collider, zoneCol);

    // The last argument names a body to ignore, with all its colliders, so the ray goes on to the
    // ground.
    auto past = world.Raycast({0, 20, 0}, {0, -1, 0}, 100.0f, false, crate);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->collider, groundCollider);
}

TEST_F(PhysicsWorldTest, BadInputIsRefusedAndGoneHandlesAreHarmless) {
    BodyId moving = Body(world, BodyKind::Dynamic, {0, 1, 0});
    // In turn: a plane on a moving body, a box with no width, a negative radius and a body that
    // does not exist. Each returns 0 and adds nothing.
    EXPECT_EQ(world.AddCollider(moving, Plane()), 0u);
    EXPECT_EQ(world.AddCollider(moving, Box({0, 1, 1})), 0u);
    EXPECT_EQ(world.AddCollider(moving, Sphere(-1.0f)), 0u);
    EXPECT_EQ(world.AddCollider(12345, Sphere(1.0f)), 0u);
    // The ground is 1 m below the start, so these rays miss because of the zero direction and the
    // negative length.
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}, 10.0f));
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, -1, 0}, -1.0f));

    ColliderId c = world.AddCollider(moving, Sphere(0.5f));
    // Destroying a body takes its colliders with it, so their ids are gone as well.
    world.DestroyBody(moving);
    EXPECT_FALSE(world.HasBody(moving));
    EXPECT_FALSE(world.HasCollider(c));
    world.SetPose(moving, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    world.SetKinematic(moving, true);
    world.RemoveCollider(c);
    // A gone body reads as the zero vector and not as the pose that was just set.
    EXPECT_EQ(world.Position(moving), glm::vec3(0.0f));
    // Stepping on shows that the calls above left nothing broken behind.
    Steps(3);
}

TEST_F(PhysicsWorldTest, RemovingACompoundChildKeepsTheRestSimulated) {
    BodyId b = Body(world, BodyKind::Dynamic, {0, 3, 0});
    ColliderId low = world.AddCollider(b, Box(glm::vec3(0.5f), {0, -1, 0}));
    world.AddCollider(b, Box(glm::vec3(0.5f), {0, 1, 0}));
    Steps(150);
    // The lower box rests with its centre at 0.5, and the origin is 1 m above that.
    EXPECT_NEAR(world.Position(b).y, 1.5f, 0.05f);
    world.RemoveCollider(low);
    Steps(150);
    // Now the upper box carries the body. Its centre comes down to 0.5, so the origin is 1 m
    // lower. The body was at rest before, so the removal must set it falling again.
    EXPECT_NEAR(world.Position(b).y, -0.5f, 0.05f);
}

TEST(PhysicsDeterminism, SameSetupGivesTheSamePosesAfterManySteps) {
    // Builds a world of its own on each call, so that the two runs share nothing.
    auto run = [] {
        PhysicsWorld w;
        BodyId g = Body(w, BodyKind::Static, glm::vec3(0.0f));
        w.AddCollider(g, Plane());
        std::vector<BodyId> boxes;
        for (int i = 0; i < 20; ++i) {
            // Steps of 1.1 m in height keep the 1 m shapes from overlapping at the start. The
            // small shifts sideways make the stack uneven, so that the bodies knock against each
            // other.
            BodyId b = Body(w, BodyKind::Dynamic, {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
            w.AddCollider(b, i % 2 ? Sphere(0.5f) : Box(glm::vec3(0.5f)));
            boxes.push_back(b);
        }
        // A minute of simulated time, in which even a tiny difference between the runs could grow
        // until it shows.
        for (int i = 0; i < 3000; ++i) w.Step();
        std::vector<glm::vec3> out;
        for (BodyId b : boxes) out.push_back(w.Position(b));
        return out;
    };
    auto a = run();
    auto b = run();
    ASSERT_EQ(a.size(), b.size());
    // Compared without tolerance: the poses must be equal to the last bit, not just close.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "body " << i;
}

} // namespace
} // namespace dt

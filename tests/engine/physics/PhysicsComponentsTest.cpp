// Rigidbody, colliders, contact callbacks and Physics::Raycast on a real engine and Bullet world.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

// Writes every contact callback it gets as "<callback>:<other object>:<other tag>".
class ContactLog : public Behaviour {
public:
    // Entries stand in the order the callbacks came; tests clear the list to look only at what
    // follows.
    std::vector<std::string> seen;
    // No fields are described, so a scene gives just the type name.
    static void Describe(TypeBuilder<ContactLog>&) {}
    void OnTriggerEnter(Collider& other) override { Add("enter", other); }
    void OnTriggerStay(Collider& other) override { Add("stay", other); }
    void OnTriggerExit(Collider& other) override { Add("exit", other); }
    void OnCollisionEnter(Collision& c) override {
        // The fourth part tells whether the other side has a rigidbody, as in
        // "collision:Pad:Untagged:static" for a crate landing on a bare collider.
        seen.push_back("collision:" + c.Object().Name() + ":" + c.Object().Tag() + (c.rigidbody ? ":body" : ":static"));
        // A copy, so that tests can read the normal and velocity after the steps are over. A later
        // collision overwrites it.
        lastCollision = c;
    }
    // Compares whole entries, so name and tag must both match.
    int Count(const std::string& entry) const { return static_cast<int>(std::count(seen.begin(), seen.end(), entry)); }
    Collision lastCollision;

private:
    void Add(const char* what, Collider& other) {
        seen.push_back(std::string(what) + ":" + other.Object().Name() + ":" + other.Object().Tag());
    }
};
// Registration lets the scenes below create the log by writing "ContactLog" as a component type.
DT_REGISTER_COMPONENT(ContactLog)

class PhysicsComponentsTest : public test::EngineTest {
protected:
    // One fixed step per frame.
    void Steps(int n) { Frames(n, 0.02f); }
    // Neither this nor Body checks for null, so the path must name an object that has the
    // component.
    ContactLog& LogOn(const std::string& path) { return *Find(path)->GetComponent<ContactLog>(); }
    Rigidbody& Body(const std::string& path) { return *Find(path)->GetComponent<Rigidbody>(); }
};

// A bare object without list brackets: each test opens the array in front of it and goes on with a
// comma. The plane lies at height 0, which the resting heights below count on.
constexpr const char* kGround = R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})";

TEST_F(PhysicsComponentsTest, BodiesThroughATriggerReportEnterStayExitToBothSides) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Gate", "position": [0, 1, 10], "components": [
        {"type": "BoxCollider", "size": [10, 2, 1], "isTrigger": true}, {"type": "ContactLog"}]},
      {"name": "Ball", "tag": "Player", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}, {"type": "ContactLog"}]},
      {"name": "Stranger", "tag": "Other", "position": [3, 1, 0], "components": [
        {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}
    ])");
    // Without gravity the balls stay at height 1 and keep their speed, so the step counts below
    // can be worked out.
    Physics::SetGravity({0, 0, 0});
    Steps(1);
    Body("Ball").SetVelocity({0, 0, 10});
    Body("Stranger").SetVelocity({0, 0, 10});
    Steps(150);

    const ContactLog& gate = LogOn("Gate");
    EXPECT_EQ(gate.Count("enter:Ball:Player"), 1);
    EXPECT_EQ(gate.Count("exit:Ball:Player"), 1);
    int stays = gate.Count("stay:Ball:Player");
    // The overlap lasts for the gate's depth plus the ball's diameter, 2 m, or ten steps at 0.2 m.
    // The first of them is the enter, which leaves about nine stays; the bounds allow for rounding
    // at both ends.
    EXPECT_GE(stays, 7);
    EXPECT_LE(stays, 11);
    // The other tag reaches the behaviour too; deciding on tags is the behaviour's business.
    EXPECT_EQ(gate.Count("enter:Stranger:Other"), 1);
    EXPECT_EQ(gate.Count("exit:Stranger:Other"), 1);
    // The body's side hears the same story about the gate, in order.
    const ContactLog& ball = LogOn("Ball");
    ASSERT_FALSE(ball.seen.empty());
    EXPECT_EQ(ball.seen.front(), "enter:Gate:Untagged");
    EXPECT_EQ(ball.seen.back(), "exit:Gate:Untagged");
    // Both sides are told of the same steps, so the counts must agree exactly.
    EXPECT_EQ(ball.Count("stay:Gate:Untagged"), stays);
    EXPECT_NEAR(Find("Ball")->GetTransform().Position().z, 30.0f, 0.5f);   // 150 steps at 0.2 m
}

TEST_F(PhysicsComponentsTest, KinematicBoxSwitchedToDynamicFalls) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "ByField", "position": [0, 5, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true, "mass": 3}, {"type": "BoxCollider"}]},
      {"name": "ByCall", "position": [4, 5, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}
    ])");
    Steps(30);
    // Half a second of gravity leaves a kinematic body exactly where it was.
    EXPECT_FLOAT_EQ(Find("ByField")->GetTransform().Position().y, 5.0f);
    // A plain write to the field and a call to the setter must both release the body.
    Body("ByField").isKinematic = false;
    Body("ByCall").SetKinematic(false);
    Steps(10);
    // Ten steps are 0.2 s, a fall of about 0.2 m at 9.8 m/s², enough to pass 4.9.
    EXPECT_LT(Find("ByField")->GetTransform().Position().y, 4.9f);
    EXPECT_LT(Find("ByCall")->GetTransform().Position().y, 4.9f);
    Steps(200);
    // A box without a given size has sides of 1 m, so its centre comes to rest at 0.5.
    EXPECT_NEAR(Find("ByField")->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(Find("ByCall")->GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponentsTest, SphereTriggerAddedAtRunTimeFiresAndOnceDestroyedFiresNoMore) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Prop", "position": [0, 0.5, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}, {"type": "ContactLog"}]},
      {"name": "Car", "tag": "AICars", "position": [0, 0.5, -8], "components": [
        {"type": "Rigidbody"}, {"type": "BoxCollider"}]}
    ])");
    Steps(2);
    auto* sphere = Find("Prop")->AddComponent<SphereCollider>();
    // The flag and radius are set after the component was added but before the next step, and that
    // step has to use them.
    sphere->isTrigger = true;
    sphere->radius = 3.0f;
    Body("Car").SetVelocity({0, 0, 6});
    ContactLog& prop = LogOn("Prop");
    // The car's front starts at z -7.5 and the sphere's edge is at z -3. That is 4.5 m, at least
    // 37 steps at 0.12 m; the limit of 100 leaves room for friction and ends the loop if no enter
    // comes.
    for (int i = 0; i < 100 && prop.Count("enter:Car:AICars") == 0; ++i) Steps(1);
    ASSERT_EQ(prop.Count("enter:Car:AICars"), 1);
    // The prop's own box never reports against its own sphere; the ground is reported to a
    // trigger carried by a body and the behaviour may ignore it.
    EXPECT_EQ(prop.Count("enter:Prop:Untagged"), 0);

    // The car is still inside at this point, so a trigger left behind would go on reporting stays,
    // or an exit.
    engine->DestroyImmediate(sphere);
    // Drops the enter and stays reported so far, so that the checks see only what comes after the
    // removal.
    prop.seen.clear();
    Steps(3);
    // rfind with position 0 tests whether the entry begins with "stay".
    for (const std::string& s : prop.seen) EXPECT_EQ(s.rfind("stay", 0), std::string::npos) << s;
    EXPECT_EQ(prop.Count("exit:Car:AICars"), 0);
}

TEST_F(PhysicsComponentsTest, CollisionEnterReachesBothObjectsWithTheOtherSide) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Crate", "tag": "Prop", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "ContactLog"}]},
      {"name": "Pad", "position": [0, 0.25, 0], "components": [
        {"type": "BoxCollider", "size": [4, 0.5, 4]}, {"type": "ContactLog"}]}
    ])");
    Steps(150);
    // Comparing the whole list proves more than a count: the landing is reported once, resting
    // adds nothing, and the crate touched nothing but the pad.
    EXPECT_EQ(LogOn("Crate").seen, std::vector<std::string>{"collision:Pad:Untagged:static"});
    EXPECT_EQ(LogOn("Pad").seen, std::vector<std::string>{"collision:Crate:Prop:body"});
    const Collision& c = LogOn("Crate").lastCollision;
    EXPECT_GT(c.normal.y, 0.9f);                 // pushes the crate up
    // The crate's bottom falls 2 m, from 2.5 to the pad's top at 0.5, and arrives at about 6 m/s,
    // so 3 leaves a wide margin.
    EXPECT_GT(c.relativeVelocity.y, 3.0f);       // the pad rose toward the falling crate
    // Pad top at 0.5 plus half the crate's side.
    EXPECT_NEAR(Find("Crate")->GetTransform().Position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsComponentsTest, RaycastHitsGroundFromFiftyMetresAndMissesOverAHole) {
    // The slabs cover x from -22 to -2 and from 2 to 22 with their tops at height 0, which leaves
    // a hole around x 0. The trigger Zone hangs in the path of the rays at x 12.
    LoadScene(R"([
      {"name": "West", "position": [-12, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "East", "position": [12, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Zone", "position": [12, 10, 0], "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]}
    ])");
    auto hit = Physics::Raycast({12, 50, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit);
    // The full 50 m shows that the ray went through Zone, whose upper side is already met at
    // height 12.
    EXPECT_NEAR(hit->distance, 50.0f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_EQ(&hit->collider->Object(), Find("East"));
    // East has no rigidbody, so the hit carries a null pointer here and callers must check it.
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, 100.0f));
    RaycastHit out;
    // The ground is 50 m away, out of reach of a 40 m ray.
    EXPECT_FALSE(Physics::Raycast({12, 50, 0}, {0, -1, 0}, out, 40.0f));
    // With no length given, the ray still reaches at least these 50 m.
    EXPECT_TRUE(Physics::Raycast({-12, 50, 0}, {0, -1, 0}, out));
    EXPECT_EQ(out.GetTransform(), &Find("West")->GetTransform());
}

TEST_F(PhysicsComponentsTest, InactiveObjectsLeaveTheWorldAtOnceWithoutReports) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Zone", "position": [0, 1, 0], "components": [
        {"type": "BoxCollider", "size": [4, 2, 4], "isTrigger": true}, {"type": "ContactLog"}]},
      {"name": "Ball", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}]},
      {"name": "Roof", "position": [0, 10, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]}
    ])");
    Steps(3);
    ContactLog& zone = LogOn("Zone");
    // A kinematic body that starts inside a static trigger is reported as entering, once.
    EXPECT_EQ(zone.Count("enter:Ball:Untagged"), 1);
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30.0f));

    Find("Roof")->SetActive(false);
    Find("Ball")->SetActive(false);
    // No step runs between SetActive and this ray. The roof at height 10 and the ball at height 1
    // both stood in its way, so hitting the ground proves that both left at once.
    auto hit = Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->Object(), Find("Ground"));
    zone.seen.clear();
    Steps(3);
    // The ball was inside when it was switched off, yet the zone gets no exit; a behaviour that
    // counts visitors can't rely on one.
    EXPECT_TRUE(zone.seen.empty());

    Find("Ball")->SetActive(true);
    Steps(1);
    // The list was cleared before, so this is a fresh enter: coming back counts as a new visit.
    EXPECT_EQ(zone.Count("enter:Ball:Untagged"), 1);
}

TEST_F(PhysicsComponentsTest, MovingATransformPlacesTheBodyAtRest) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Ball", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]}
    ])");
    Steps(2);
    Body("Ball").velocity = {5, 0, 0};   // as a script's "set" step writes it
    Steps(10);
    // Ten steps at 5 m/s are 1 m; half of that allows for what the ground takes away.
    EXPECT_GT(Find("Ball")->GetTransform().Position().x, 0.5f);
    // The field is kept up to date from the body, so it can be read as well as written.
    EXPECT_NEAR(Body("Ball").velocity.x, 5.0f, 0.5f);
    // A move through the transform is taken as a placement: the body goes there and loses the
    // speed it had.
    Find("Ball")->GetTransform().SetPosition({20, 0.5f, 20});
    Steps(1);
    // Not exactly zero, because the step that follows the move may add its own share of gravity,
    // about 0.2 m/s.
    EXPECT_LT(glm::length(Body("Ball").Velocity()), 0.3f);
    EXPECT_LT(glm::length(Body("Ball").velocity), 0.3f);
    Steps(20);
    glm::vec3 p = Find("Ball")->GetTransform().Position();
    // Had the speed survived, these 20 steps would have carried the ball about 2 m away.
    EXPECT_NEAR(p.x, 20.0f, 0.05f);
    EXPECT_NEAR(p.z, 20.0f, 0.05f);
}

TEST_F(PhysicsComponentsTest, ChildCollidersJoinTheParentsBody) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Cart", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "ContactLog"}],
       "children": [{"name": "Hull", "position": [0, -1, 0], "components": [{"type": "BoxCollider"}]}]}
    ])");
    Steps(200);
    // The hull (one metre below the origin) rests on the ground, carried by the parent's body.
    EXPECT_NEAR(Find("Cart")->GetTransform().Position().y, 1.5f, 0.05f);
    Collider* hull = Find("Cart/Hull")->GetComponent<Collider>();
    // The hull has no rigidbody of its own and finds the one on its parent.
    EXPECT_EQ(hull->AttachedRigidbody(), &Body("Cart"));
    // The collider that touched belongs to Hull, but the callback reaches the log on the object
    // that holds the body.
    EXPECT_EQ(LogOn("Cart").Count("collision:Ground:Untagged:static"), 1);
}

// Static colliders are re-placed only when something tells the physics: their own transform, an
// ancestor's, or edited fields. Each case is checked by a ray straight down on the box's spot.
TEST_F(PhysicsComponentsTest, StaticCollidersFollowMovesOfThemselvesAndTheirParentsAndEditedFields) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "A", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"name": "B", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"name": "C", "position": [20, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"name": "P", "position": [30, 0, 0], "children": [
        {"name": "D", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]}
    ])");
    auto topAt = [](float x, float z) {
        auto hit = Physics::Raycast({x, 50, z}, {0, -1, 0}, 100.0f);
        // -1 lies below the ground plane, so a ray that misses can't be mistaken for a hit on
        // anything in this scene.
        return hit ? hit->point.y : -1.0f;
    };
    Steps(1);
    EXPECT_NEAR(topAt(20, 0), 2.0f, 0.01f);
    // D stands at height 1 under a parent at height 0, so its top is at 2 like that of the others.
    EXPECT_NEAR(topAt(30, 0), 2.0f, 0.01f);

    // B leaves the world from the middle of the list; the colliders after it still follow.
    Find("B")->SetActive(false);
    Find("C")->GetTransform().SetPosition({20, 1, 40});
    // Only the parent is touched; D's own local position stays as it was.
    Find("P")->GetTransform().SetPosition({30, 3, 0});
    Steps(1);
    EXPECT_NEAR(topAt(10, 0), 0.0f, 0.01f);
    EXPECT_NEAR(topAt(20, 0), 0.0f, 0.01f);
    EXPECT_NEAR(topAt(20, 40), 2.0f, 0.01f);
    // Parent at 3, D one metre above it, half its height on top: 3 + 1 + 1.
    EXPECT_NEAR(topAt(30, 0), 5.0f, 0.01f);

    // A size written into the field takes effect once the edit is announced, as a "set" step does.
    auto* a = Find("A")->GetComponent<BoxCollider>();
    a->size = {2, 6, 2};
    a->FieldsEdited();
    Steps(1);
    // The centre stays at 1 and half of the new height is 3, so the top is at 4.
    EXPECT_NEAR(topAt(0, 0), 4.0f, 0.01f);

    // Back in the world, B is where it was.
    Find("B")->SetActive(true);
    Steps(1);
    EXPECT_NEAR(topAt(10, 0), 2.0f, 0.01f);
}

// A body asleep on the ground leaves its transform alone step after step (nothing to write),
// yet the step still writes its pose back over a move made during the step, as for any body.
TEST_F(PhysicsComponentsTest, ASleepingBodyKeepsItsTransformUntilItIsMovedDuringAStep) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Shelf", "position": [0, 0, 0], "children": [
        {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]}
    ])");
    // Six seconds, enough for the crate to settle and fall asleep, which the test needs before it
    // goes on.
    Steps(300);
    Rigidbody& crate = Body("Shelf/Crate");
    Transform& t = crate.GetTransform();
    ASSERT_TRUE(crate.IsSleeping());
    const Vector3 rest = t.Position();
    // The version shows a write even where the position would come out the same, so it proves that
    // the steps wrote nothing.
    const std::uint32_t version = t.Version();
    Steps(3);
    EXPECT_EQ(t.Version(), version);

    // Moved by something that acts during the step, after the sync: the body's pose wins.
    struct Mover : PhysicsStepListener {
        Transform* target = nullptr;
        // Runs inside the step, so this move comes too late to be taken as a placement like the
        // ones in the tests above.
        void BeforePhysicsStep() override { target->SetPosition({7, 0.5f, 0}); }
    } mover;
    mover.target = &t;
    PhysicsSystem& physics = PhysicsSystem::Of(*engine);
    // The system is given the address of a local object, so the listener must be removed before
    // this test returns.
    physics.AddListener(&mover);
    Steps(1);
    physics.RemoveListener(&mover);
    // Exact equality: the pose comes back unchanged, not merely close.
    EXPECT_EQ(t.Position(), rest);
}

TEST_F(PhysicsComponentsTest, BadSizeLogsOneErrorAndTheRestRuns) {
    LoadScene(std::string("[") + kGround + R"(,
      {"name": "Flat", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]},
      {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]}
    ])");
    Steps(100);
    // A hundred steps but one error: the bad size is not reported again step after step.
    EXPECT_EQ(Errors("BoxCollider"), 1);
    // The ball falls through the spot where Flat stands and reaches the ground, so the refused box
    // left no shape behind.
    EXPECT_NEAR(Find("Ball")->GetTransform().Position().y, 0.5f, 0.05f);
}

} // namespace
} // namespace dt

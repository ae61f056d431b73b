/*
 * Pins down the conventions of the engine's transforms and the edge cases of its safe number
 * conversions. Each transform test builds a small hierarchy, changes it through local or world
 * setters and compares the resulting world values with ones worked out by hand. Two tests also
 * watch Version, which must move when a transform or one above it changes and stay put on reads.
 * Expected values are compared with a tolerance, except where two ways of placing a transform must
 * agree exactly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/SafeMath.h"

using namespace dt;

namespace {
// Compares each component by itself, so a failure shows which axis is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(TransformTest, EulerAnglesTurnTheEngineWayAndReadBackInRange) {
    // A positive turn about Y swings +Z toward +X.
    ExpectNear(math::Euler(0, 90, 0) * math::Forward(), {1, 0, 0});
    // Positive X pitches the nose down.
    ExpectNear(math::Euler(90, 0, 0) * math::Forward(), {0, -1, 0});
    // Z is applied first, then X, then Y.
    const Quaternion q = math::Euler(30, 40, 50);
    // The rightmost factor acts on the vector first, which makes this product Z, then X, then Y.
    const Quaternion manual = math::Euler(0, 40, 0) * math::Euler(30, 0, 0) * math::Euler(0, 0, 50);
    ExpectNear(q * Vector3(1, 2, 3), manual * Vector3(1, 2, 3));
    // Angles come back between 0 and 360: -10 reads as 350, -90 as 270, 360 as 0, and 765 as 45
    // after two full turns are dropped.
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{30, 40, 50}, {30, 40, 50}},   {{-10, -90, 0}, {350, 270, 0}}, {{0, 360, 0}, {0, 0, 0}},
        {{0, 720 + 45, 0}, {0, 45, 0}}, {{10, 200, 300}, {10, 200, 300}},
    };
    // The tolerance is in degrees here and wider than the default, as the angles pass through a
    // quaternion and back.
    for (const auto& c : cases) ExpectNear(math::ToEuler(math::Euler(c.in)), c.out, 1e-3f);
}

TEST(TransformTest, HierarchyLookAtRotateTranslate) {
    Engine engine;
    auto* parent = engine.CreateObject("P");
    auto* child = engine.CreateObject("C", &parent->GetTransform());
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetLocalEulerAngles({0, 90, 0});
    c.SetLocalPosition({0, 0, 2});   // 2 m ahead of the parent, which faces +X
    // The parent's turn carries the local offset (0, 0, 2) to (2, 0, 0), and its position adds 10.
    ExpectNear(c.Position(), {12, 0, 0});
    c.SetPosition({10, 5, 0});
    // The parent's position is subtracted, leaving 5 along Y, an axis the yaw does not move.
    ExpectNear(c.LocalPosition(), {0, 5, 0});
    // Setting the position left the rotation alone, so the child still faces the way its parent
    // does.
    ExpectNear(c.Forward(), {1, 0, 0});

    c.SetParent(nullptr);   // world placement kept
    ExpectNear(c.Position(), {10, 5, 0});
    // The target is 10 units away along -Z at the same height, so the forward vector is exactly -Z
    // and up stays vertical.
    c.LookAt(Vector3{10, 5, -10});
    ExpectNear(c.Forward(), {0, 0, -1});
    ExpectNear(c.Up(), {0, 1, 0});

    Transform& t = engine.CreateObject("T")->GetTransform();
    t.Rotate({0, 90, 0});
    t.Translate({0, 0, 3});   // along its own forward, now +X
    ExpectNear(t.Position(), {3, 0, 0});
    // World space ignores the object's turn: the step goes along the world's Z, not along +X as
    // before.
    t.Translate({0, 0, 1}, Space::World);
    ExpectNear(t.Position(), {3, 0, 1});

    const Quaternion half = math::Slerp(math::Euler(0, 0, 0), math::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(math::ToEuler(half).y, 45.0f, 1e-3f);
}

// World values are kept between reads: every kind of change above a transform must reach it,
// and its version must move once for each change after a read.
TEST(TransformTest, KeptWorldValuesFollowEveryChangeAboveThem) {
    Engine engine;
    Transform& root = engine.CreateObject("root")->GetTransform();
    Transform& mid = engine.CreateObject("mid", &root)->GetTransform();
    Transform& leaf = engine.CreateObject("leaf", &mid)->GetTransform();
    Transform& other = engine.CreateObject("other")->GetTransform();
    // The only offset in the chain, so each expected position below shows what the transforms
    // above do to it.
    leaf.SetLocalPosition({0, 0, 1});
    // The expected position and scale are the leaf's world values after the change.
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 position;
        Vector3 scale;
    };
    // The steps build on each other and must keep their order. The leaf goes to (10, 0, 1), then
    // to (11, 0, 0) as mid turns its offset to +X, then to (12, 0, 0) as the root doubles it.
    // Under the new parent mid keeps its local turn, because of the false, and loses the root's
    // move and scale: (1, 0, 0).
    const std::vector<Step> steps = {
        {"root moves", [&] { root.SetPosition({10, 0, 0}); }, {10, 0, 1}, {1, 1, 1}},
        {"mid turns", [&] { mid.SetLocalEulerAngles({0, 90, 0}); }, {11, 0, 0}, {1, 1, 1}},
        {"root scales", [&] { root.SetLocalScale({2, 2, 2}); }, {12, 0, 0}, {2, 2, 2}},
        {"mid to another parent", [&] { mid.SetParent(&other, false); }, {1, 0, 0}, {1, 1, 1}},
        {"the new parent moves", [&] { other.Translate({0, 5, 0}); }, {1, 5, 0}, {1, 1, 1}},
        {"leaf itself moves", [&] { leaf.SetPosition({3, 3, 3}); }, {3, 3, 3}, {1, 1, 1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Taken before a read whose purpose is to leave a kept value behind, so that the change
        // has something to make stale.
        const std::uint32_t before = leaf.Version();
        (void)leaf.Position();
        s.change();
        EXPECT_NE(leaf.Version(), before);
        ExpectNear(leaf.Position(), s.position);
        ExpectNear(leaf.LossyScale(), s.scale);
        // Covers the world-to-local direction as well: a stale inverse would not bring the leaf's
        // own position to its origin.
        ExpectNear(leaf.InverseTransformPoint(leaf.Position()), {0, 0, 0});
        const std::uint32_t read = leaf.Version();
        (void)leaf.Rotation();
        EXPECT_EQ(leaf.Version(), read);   // reads change nothing
    }
}

TEST(SafeMathTest, SaturatesAndClamps) {
    // One past either end of the range stays at that end instead of wrapping round.
    EXPECT_EQ(SaturatingAdd(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(SaturatingAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(SaturatingAdd(2, 3), 5);
    // Truncation drops the fraction toward zero on both sides. Values beyond the int range, such
    // as 1e12, stop at its limits, and NaN becomes 0.
    EXPECT_EQ(TruncToInt(3.9), 3);
    EXPECT_EQ(TruncToInt(-3.9), -3);
    EXPECT_EQ(TruncToInt(1e12), INT32_MAX);
    EXPECT_EQ(TruncToInt(-1e12), INT32_MIN);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    // Halves round away from zero, not to the nearest even number, which would give 2 and -2.
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
}

// Placing a transform in one call gives bit for bit what SetPosition then SetRotation give (the
// physics write-back relies on it), moves the version and reaches the children.
TEST(TransformTest, SetPositionAndRotationEqualsTheTwoCalls) {
    Engine engine;
    Transform& parent = engine.CreateObject("parent")->GetTransform();
    // Turned on three axes and scaled unevenly, so the conversion from world to local takes real
    // arithmetic and a different order of operations could show in the last bits.
    parent.SetPosition({3, -2, 7});
    parent.SetLocalEulerAngles({10, 75, -20});
    parent.SetLocalScale({2, 0.5f, 1.5f});
    struct Case {
        const char* what;
        // Null places the objects at the top level.
        Transform* parent;
        Vector3 position;
        Quaternion rotation;
    } cases[] = {
        {"root", nullptr, {1.25f, 0.5f, -9.75f}, math::Euler(3, 200, 1)},
        {"under a turned, scaled parent", &parent, {-4.1f, 2.2f, 13.3f}, math::Euler(-30, 45, 170)},
        {"unnormalised rotation", &parent, {0.1f, 0.2f, 0.3f}, Quaternion(2.0f, 0.3f, -0.4f, 0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both objects get the same parent and start alike, so the way they are placed is the only
        // difference between them.
        Transform& one = engine.CreateObject("one", c.parent)->GetTransform();
        Transform& two = engine.CreateObject("two", c.parent)->GetTransform();
        Transform& child = engine.CreateObject("child", &one)->GetTransform();
        // Reading the child's position after this gives it a kept world value, which the placement
        // of its parent must then replace.
        child.SetLocalPosition({0, 0, 1});
        (void)child.Position();
        const std::uint32_t before = one.Version();
        const std::uint32_t childBefore = child.Version();
        one.SetPositionAndRotation(c.position, c.rotation);
        two.SetPosition(c.position);
        two.SetRotation(c.rotation);
        EXPECT_NE(one.Version(), before);
        EXPECT_NE(child.Version(), childBefore);
        // Exact equality on purpose: a tolerance would hide the small rounding differences this
        // test is there to catch.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(one.LocalPosition()[i], two.LocalPosition()[i]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(one.LocalRotation()[i], two.LocalRotation()[i]);
        // The child sits at local (0, 0, 1), so its world position must match that point taken
        // through its parent's new placement.
        ExpectNear(child.Position(), one.TransformPoint({0, 0, 1}));
    }
}

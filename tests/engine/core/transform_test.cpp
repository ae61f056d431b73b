#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/SafeMath.h"

using namespace dt;

namespace {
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
    const Quaternion manual = math::Euler(0, 40, 0) * math::Euler(30, 0, 0) * math::Euler(0, 0, 50);
    ExpectNear(q * Vector3(1, 2, 3), manual * Vector3(1, 2, 3));
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{30, 40, 50}, {30, 40, 50}},   {{-10, -90, 0}, {350, 270, 0}}, {{0, 360, 0}, {0, 0, 0}},
        {{0, 720 + 45, 0}, {0, 45, 0}}, {{10, 200, 300}, {10, 200, 300}},
    };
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
    ExpectNear(c.Position(), {12, 0, 0});
    c.SetPosition({10, 5, 0});
    ExpectNear(c.LocalPosition(), {0, 5, 0});
    ExpectNear(c.Forward(), {1, 0, 0});

    c.SetParent(nullptr);   // world placement kept
    ExpectNear(c.Position(), {10, 5, 0});
    c.LookAt(Vector3{10, 5, -10});
    ExpectNear(c.Forward(), {0, 0, -1});
    ExpectNear(c.Up(), {0, 1, 0});

    Transform& t = engine.CreateObject("T")->GetTransform();
    t.Rotate({0, 90, 0});
    t.Translate({0, 0, 3});   // along its own forward, now +X
    ExpectNear(t.Position(), {3, 0, 0});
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
    leaf.SetLocalPosition({0, 0, 1});
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 position;
        Vector3 scale;
    };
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
        const std::uint32_t before = leaf.Version();
        (void)leaf.Position();
        s.change();
        EXPECT_NE(leaf.Version(), before);
        ExpectNear(leaf.Position(), s.position);
        ExpectNear(leaf.LossyScale(), s.scale);
        ExpectNear(leaf.InverseTransformPoint(leaf.Position()), {0, 0, 0});
        const std::uint32_t read = leaf.Version();
        (void)leaf.Rotation();
        EXPECT_EQ(leaf.Version(), read);   // reads change nothing
    }
}

TEST(SafeMathTest, SaturatesAndClamps) {
    EXPECT_EQ(SaturatingAdd(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(SaturatingAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(SaturatingAdd(2, 3), 5);
    EXPECT_EQ(TruncToInt(3.9), 3);
    EXPECT_EQ(TruncToInt(-3.9), -3);
    EXPECT_EQ(TruncToInt(1e12), INT32_MAX);
    EXPECT_EQ(TruncToInt(-1e12), INT32_MIN);
    EXPECT_EQ(TruncToInt(std::nan("")), 0);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
}

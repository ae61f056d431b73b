/*
 * Checks a recorded run of timed poses: adding poses, sampling between them, and the trip through
 * text and back. Poses go in by rising time, Encode turns them into a "ghost1:" prefix with a
 * base64 body, and Decode returns either a run or nothing plus a reason.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "game/ghost/GhostRun.h"

namespace dt {
namespace {

Quaternion Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0, 1, 0)); }

TEST(GhostRun, KeptTextGivesBackThePosesToTheirPrecision) {
    GhostRun run;
    // Ten seconds at 60 frames a second, 601 poses, with the yaw passing 180 degrees on its way to
    // 310.
    for (int i = 0; i <= 600; ++i) {
        const float t = static_cast<float>(i) / 60.0f;
        run.Add(t, {-120.0f + t * 17.3f, 0.35f, 88.8f - t}, Yaw(t * 31.0f));
    }
    std::string why;
    const auto back = GhostRun::Decode(run.Encode(), why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->Poses().size(), run.Poses().size());
    for (size_t i = 0; i < run.Poses().size(); ++i) {
        const GhostPose &a = run.Poses()[i], &b = back->Poses()[i];
        EXPECT_NEAR(a.time, b.time, 0.0006f);   // no drift: each time is whole milliseconds from the start
        EXPECT_LT(glm::length(a.position - b.position), 0.01f);
        // A quaternion and its negative are the same turn, hence the absolute value; the limit
        // allows about half a degree.
        EXPECT_GT(std::abs(glm::dot(a.rotation, b.rotation)), 0.99999f);
    }
    // A pose takes 18 bytes, which is 24 base64 characters, so 601 poses need 14424 plus the
    // prefix, under the limit of 15025.
    EXPECT_LT(run.Encode().size(), run.Poses().size() * 25);   // compact: about 24 characters a frame
}

TEST(GhostRun, PoseBetweenFramesIsInterpolatedAndHeldAtTheEnds) {
    GhostRun run;
    run.Add(1.0f, {0, 0, 0}, Yaw(0));
    run.Add(3.0f, {10, 0, -4}, Yaw(90));
    run.Add(2.0f, {99, 99, 99}, Yaw(0));   // earlier than the last: dropped
    EXPECT_EQ(run.Poses().size(), 2u);
    // 2.5 lies three quarters of the way from 1 to 3, giving x 7.5, z -3 and a yaw of 67.5
    // degrees.
    const GhostPose mid = run.At(2.5f);
    EXPECT_LT(glm::length(mid.position - Vector3(7.5f, 0, -3)), 1e-4f);
    EXPECT_NEAR(glm::degrees(glm::angle(mid.rotation)), 67.5f, 0.01f);
    EXPECT_EQ(run.At(0.0f).position, Vector3(0, 0, 0));
    EXPECT_EQ(run.At(50.0f).position, Vector3(10, 0, -4));
    // The duration is the time of the last pose, not the span of 2 between the first and last.
    EXPECT_FLOAT_EQ(run.Duration(), 3.0f);
}

TEST(GhostRun, DamagedTextIsRefusedWithWhy) {
    GhostRun one;
    one.Add(0.0f, {1, 2, 3}, Yaw(10));
    one.Add(0.5f, {2, 2, 3}, Yaw(20));
    const std::string good = one.Encode();
    // Drops the seven characters of "ghost1:" so the cases can pair the body with other prefixes.
    const std::string body = good.substr(7);
    const struct {
        std::string text, why;
    } cases[] = {
        {"", "does not start"},
        {"ghost2:" + body, "does not start"},
        {"ghost1:" + body.substr(0, body.size() - 1), "not base64"},
        {"ghost1:@@@@", "not base64"},
        {"ghost1:AAAA", "not whole poses"},
        {"ghost1:", "not whole poses"},
        {"ghost1:AAAAAAAAAAAAAAAAAAAAAAAA", "has no rotation"},   // 18 zero bytes: a pose without a rotation
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(GhostRun::Decode(c.text, why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    }
    std::string why;
    // The undamaged text still decodes, so the refusals above come from the damage.
    EXPECT_TRUE(GhostRun::Decode(good, why)) << why;
}

} // namespace
} // namespace dt

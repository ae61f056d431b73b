// Culling volumes: what the camera's frustum and the sun's shadow box keep and drop.
#include <gtest/gtest.h>

#include "engine/render/CameraMath.h"
#include "engine/render/ViewVolume.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace dt {
namespace {

TEST(ViewVolume, TheFrustumKeepsWhatTouchesTheViewAndDropsTheRest) {
    CameraView camera; // at the origin looking along +Z, 60 degrees high, 0.3 to 1000 m
    camera.farClip = 100.0f;
    const Frustum f = FrustumOf(ProjectionMatrix(camera, 16.0f / 9.0f) * ViewMatrix(camera));
    const struct {
        glm::vec4 sphere;
        bool seen;
    } cases[] = {
            {{0, 0, 10, 1}, true},          // ahead
            {{0, 0, -10, 1}, false},        // behind
            {{0, 0, -1.0f, 1.5f}, true},    // behind, but reaching past the near plane
            {{0, 0, 150, 10}, false},       // past the far plane
            {{0, 0, 105, 10}, true},        // straddling it
            {{40, 0, 10, 1}, false},        // far off to the right
            {{13, 0, 10, 3}, true},         // its edge pokes into the right side
            {{0, 20, 10, 1}, false},        // above
            {{NAN, 0, 0, 1}, true},         // unknown bounds are always drawn
    };
    for (const auto& c : cases)
        EXPECT_EQ(Touches(f, c.sphere), c.seen) << c.sphere.x << "," << c.sphere.y << "," << c.sphere.z << " r " << c.sphere.w;
}

TEST(ViewVolume, BoundsFollowTheMeshAndTheModelMatrix) {
    MeshData box = BuildMesh(MeshKind::Box);
    const glm::vec4 local = BoundOf(box);
    EXPECT_NEAR(glm::length(glm::vec3(local)), 0.0f, 1e-6f);
    EXPECT_NEAR(local.w, std::sqrt(3.0f) / 2.0f, 1e-5f);
    for (MeshVertex& v : box.vertices) v.position += glm::vec3(5, 0, 0);
    EXPECT_NEAR(BoundOf(box).x, 5.0f, 1e-5f);
    EXPECT_EQ(BoundOf(MeshData{}), glm::vec4(0));
    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), {1, 2, 3}), {1, 4, 2});
    const glm::vec4 world = WorldBound(model, {0, 0.5f, 0, 1});
    EXPECT_NEAR(world.y, 4.0f, 1e-5f);
    EXPECT_NEAR(world.w, 4.0f, 1e-5f); // the largest axis scale
}

TEST(ViewVolume, TheShadowBoxCoversTheGroundAheadOfTheCameraAndSnapsToTexels) {
    CameraView camera;
    camera.position = {10, 2, 20};
    const glm::vec3 sun{0.3f, -1.0f, 0.5f};
    const glm::mat4 clip = ShadowClip(camera, sun, 80.0f, 1024);
    const Frustum box = FrustumOf(clip);
    EXPECT_TRUE(Touches(box, {10, 0, 40, 1}));    // ahead of the camera
    EXPECT_TRUE(Touches(box, {10, 40, 40, 1}));   // a roof above it still casts
    EXPECT_FALSE(Touches(box, {10, 0, 200, 1}));  // far down the road
    EXPECT_FALSE(Touches(box, {-150, 0, 20, 1}));
    // A point along the light lands where its foot does: the box looks along the light.
    const glm::vec4 foot = clip * glm::vec4(10, 0, 40, 1), high = clip * glm::vec4(glm::vec3(10, 0, 40) - glm::normalize(sun) * 20.0f, 1);
    EXPECT_NEAR(foot.x, high.x, 1e-4f);
    EXPECT_NEAR(foot.y, high.y, 1e-4f);
    EXPECT_LT(high.z, foot.z); // nearer the sun
    // Moving the camera less than a texel across leaves the ground where it was in the map.
    camera.position.x += 0.01f;
    const glm::vec4 moved = ShadowClip(camera, sun, 80.0f, 1024) * glm::vec4(10, 0, 40, 1);
    EXPECT_NEAR(moved.x * 512.0f, std::round(moved.x * 512.0f - foot.x * 512.0f) + foot.x * 512.0f, 1e-2f);
}

} // namespace
} // namespace dt

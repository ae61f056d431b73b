// The GL renderer drawn for real and read back: conventions, lighting, fog, batching, overlay.
#include "GuiFixture.h"

#include "engine/render/CameraMath.h"
#include "engine/render/MeshFile.h"
#include "engine/render/ParticleEmitter.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <filesystem>
#include "tests/support/Scratch.h"

namespace dt {
namespace {

constexpr glm::vec4 kSky{0.1f, 0.2f, 0.8f, 1.0f};

class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { renderer = test::OpenTestRenderer(); }
    static void TearDownTestSuite() { renderer.reset(); }
    void SetUp() override { ASSERT_TRUE(renderer); }

    // A camera at the origin looking along +Z, lit from behind it, no fog.
    static FrameSettings Settings() {
        FrameSettings s;
        s.camera.background = kSky;
        s.camera.fieldOfView = 60.0f;
        s.light.direction = {0, 0, 1};
        s.light.colour = {1, 1, 1};
        s.light.ambientSky = s.light.ambientGround = {0.1f, 0.1f, 0.1f};
        return s;
    }
    static MeshInstance Box(glm::vec3 at, glm::vec4 colour, float size = 1.0f) {
        MeshInstance m;
        m.mesh = MeshKind::Box;
        m.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(size));
        m.colour = colour;
        return m;
    }
    template <class Draw>
    static Image Render(const FrameSettings& settings, Draw&& draw) {
        renderer->BeginFrame(settings);
        draw();
        renderer->EndFrame();
        Image image = renderer->ReadPixels();
        renderer->Present();
        return image;
    }
    static OverlayQuad Rect(glm::vec2 at, glm::vec2 size, glm::vec4 colour, TextureHandle texture = {}) {
        OverlayQuad q;
        q.position = at;
        q.size = size;
        q.colour = colour;
        q.texture = texture;
        return q;
    }
    static glm::vec3 Centre(const Image& image) { return test::MeanColour(image, image.width / 2, image.height / 2); }

    static inline std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, RedBoxInFrontOfTheCameraReadsRedAtTheCentreAndSkyAround) {
    const Image image = Render(Settings(), [] { renderer->DrawMesh(Box({0, 0, 5}, {1, 0, 0, 1})); });
    ASSERT_EQ(image.width, renderer->DrawableSize().x);
    const glm::vec3 c = Centre(image);
    EXPECT_GT(c.x, 200.0f);
    EXPECT_LT(c.y, 40.0f);
    EXPECT_LT(c.z, 40.0f);
    const glm::vec3 corner = test::MeanColour(image, 3, 3);
    EXPECT_NEAR(corner.x, 0.1f * 255, 3);
    EXPECT_NEAR(corner.z, 0.8f * 255, 3);
}

// A square from a mesh file, wound like the built-in meshes, showing the bottom half of a picture
// whose top half is red and bottom half green; the uv offset moves it up a row of the atlas.
TEST_F(RendererTest, MeshFilesDrawWithTheirTextureRowsAndStopWhenDestroyed) {
    MeshData data;
    std::string error;
    ASSERT_TRUE(ParseObj("v -1 -1 0\nv -1 1 0\nv 1 1 0\nv 1 -1 0\nvt 0 0\nvt 0 0.5\nvt 1 0.5\nvt 1 0\nvn 0 0 -1\n"
                         "f 1/1/1 2/2/1 3/3/1 4/4/1\n", data, error)) << error;
    const MeshHandle square = renderer->CreateMesh(data);
    ASSERT_TRUE(square);
    Image atlas(8, 8, {255, 0, 0, 255});
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x) atlas.Set(x, y, {0, 255, 0, 255});
    const TextureHandle texture = renderer->CreateTexture(atlas, false, false);
    auto draw = [&](glm::vec2 offset) {
        MeshInstance m = Box({0, 0, 5}, {1, 1, 1, 1});
        m.file = square;
        m.material.texture = texture;
        m.uvRect = {offset.x, -offset.y, 1, 1};
        return Render(Settings(), [&] { renderer->DrawMesh(m); });
    };
    const glm::vec3 bottomRow = Centre(draw({0, 0}));
    EXPECT_GT(bottomRow.y, 200.0f);
    EXPECT_LT(bottomRow.x, 40.0f);
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    EXPECT_EQ(renderer->Stats().triangles, 2);
    const glm::vec3 topRow = Centre(draw({0, 0.5f}));
    EXPECT_GT(topRow.x, 200.0f);
    EXPECT_LT(topRow.y, 40.0f);
    renderer->DestroyMesh(square);
    const glm::vec3 gone = Centre(draw({0, 0}));
    EXPECT_NEAR(gone.z, kSky.z * 255, 3);
    renderer->DestroyTexture(texture);
}

// The sky: zenith colour up high, the horizon colour at eye level, the sun where the light comes
// from; and the sun's shadow map darkens the ground under a box but not beside it.
TEST_F(RendererTest, SkyGradientWithTheSunAndTheShadowOfABox) {
    FrameSettings s = Settings();
    s.sky = {true, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 6.0f};
    s.camera.rotation = glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0)); // looking up a little
    s.light.direction = {0, -0.5f, -1};                                              // shining back at the camera: the sun ahead, low
    const Image sky = Render(s, [] {});
    const int w = sky.width, h = sky.height;
    const glm::vec3 top = test::MeanColour(sky, w / 4, 3), low = test::MeanColour(sky, w / 4, h - 4);
    EXPECT_GT(top.z - top.x, low.z - low.x + 40.0f) << "bluer toward the zenith";
    EXPECT_GT(low.x, 150.0f);
    // The sun is 26.6 degrees up, the camera 30: a little below the centre of the screen.
    const glm::vec3 sun = test::MeanColour(sky, w / 2, h / 2 + h / 25);
    EXPECT_GT(sun.x, 240.0f);
    EXPECT_GT(sun.y, 240.0f);

    FrameSettings lit = Settings();
    lit.camera.position = {0, 6, -6};
    lit.camera.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0)); // down at the ground
    lit.light.direction = {0, -1, 0};
    lit.shadows = {true, 40.0f};
    const Image shadowed = Render(lit, [] {
        MeshInstance ground = Box({0, -0.5f, 0}, {1, 1, 1, 1});
        ground.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, -0.5f, 0}), {30, 1, 30});
        renderer->DrawMesh(ground);
        renderer->DrawMesh(Box({3, 2, 0}, {1, 1, 1, 1}, 1.0f)); // floating right of the centre
    });
    EXPECT_GT(renderer->Stats().shadowCasters, 0);
    // Ground straight below the box (x 3) against ground on the other side (x -3), both at z 0.
    auto at = [&](glm::vec3 world) {
        const glm::vec4 clip = ProjectionMatrix(lit.camera, static_cast<float>(w) / h) * ViewMatrix(lit.camera) * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return test::MeanColour(shadowed, static_cast<int>((ndc.x * 0.5f + 0.5f) * w), static_cast<int>((0.5f - ndc.y * 0.5f) * h));
    };
    const glm::vec3 under = at({3, 0, 0}), open = at({-3, 0, 0});
    EXPECT_LT(under.x, open.x * 0.7f) << under.x << " vs " << open.x;
}

// +X is right and +Y up on screen; a positive turn about Y brings +X to the front.
TEST_F(RendererTest, WorldAxesLandWhereTheConventionsSay) {
    struct Case { glm::vec3 boxAt; float yaw, pitch; int expectX, expectY; };
    const int w = renderer->DrawableSize().x, h = renderer->DrawableSize().y;
    const Case cases[] = {
        {{2, 0, 5}, 0, 0, w * 3 / 4, h / 2},    // right of the view
        {{0, 1.5f, 5}, 0, 0, w / 2, h / 4},     // above the centre
        {{5, 0, 0}, 90, 0, w / 2, h / 2},       // turned right, +X is ahead
        {{0, -5, 0.01f}, 0, 90, w / 2, h / 2},  // pitched down 90 degrees, the ground is ahead
    };
    for (const Case& c : cases) {
        FrameSettings s = Settings();
        s.camera.rotation = glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0)) *
                            glm::angleAxis(glm::radians(c.pitch), glm::vec3(1, 0, 0));
        s.light.ambientSky = s.light.ambientGround = {1, 1, 1};
        const Image image = Render(s, [&] { renderer->DrawMesh(Box(c.boxAt, {0, 1, 0, 1}, 0.6f)); });
        const glm::vec3 at = test::MeanColour(image, c.expectX, c.expectY, 1);
        EXPECT_GT(at.y, 200.0f) << "box at " << c.boxAt.x << "," << c.boxAt.y << "," << c.boxAt.z << " yaw " << c.yaw;
        // Mirror image position must show sky, so a flipped axis is caught.
        const glm::vec3 mirror = test::MeanColour(image, w - 1 - c.expectX, h - 1 - c.expectY, 1);
        if (c.expectX != w / 2 || c.expectY != h / 2) {
            EXPECT_LT(mirror.y, 100.0f);
        }
    }
}

// Light travelling away from the camera hits the faces the camera sees; with wrong winding or
// normals the visible faces would be the unlit back ones.
TEST_F(RendererTest, FacesTowardTheLightAreLitAndOthersGetAmbientOnly) {
    const Image front = Render(Settings(), [] { renderer->DrawMesh(Box({0, 0, 4}, {1, 1, 1, 1})); });
    FrameSettings back = Settings();
    back.light.direction = {0, 0, -1};
    const Image unlit = Render(back, [] { renderer->DrawMesh(Box({0, 0, 4}, {1, 1, 1, 1})); });
    EXPECT_GT(Centre(front).x, 240.0f);
    EXPECT_NEAR(Centre(unlit).x, 0.1f * 255, 4);

    // The same holds for the other meshes (seen from outside, so culled correctly).
    for (MeshKind kind : {MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Quad}) {
        MeshInstance m = Box({0, 0, 4}, {1, 1, 1, 1});
        m.mesh = kind;
        const Image lit = Render(Settings(), [&] { renderer->DrawMesh(m); });
        EXPECT_GT(Centre(lit).x, 200.0f) << static_cast<int>(kind);
    }
    // A plane faces up: seen from above it is drawn, from below it is culled.
    MeshInstance plane = Box({0, -1, 0}, {1, 1, 1, 1});
    plane.mesh = MeshKind::Plane;
    FrameSettings above = Settings();
    above.camera.position = {0, 3, 0};
    above.camera.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    EXPECT_GT(Centre(Render(above, [&] { renderer->DrawMesh(plane); })).x, 20.0f);
    FrameSettings below = above;
    below.camera.position = {0, -3, 0};
    below.camera.rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(Centre(Render(below, [&] { renderer->DrawMesh(plane); })).z, 0.8f * 255, 3);
}

TEST_F(RendererTest, FogTurnsADistantBoxTowardTheFogColourAndLeavesANearOneAlone) {
    FrameSettings s = Settings();
    s.fog = {true, {0.9f, 0.9f, 0.9f, 1.0f}, 0.02f};
    s.camera.farClip = 500.0f;
    const Image nearImage = Render(s, [] { renderer->DrawMesh(Box({0, 0, 3}, {1, 0, 0, 1})); });
    const Image farImage = Render(s, [] { renderer->DrawMesh(Box({0, 0, 150}, {1, 0, 0, 1}, 40.0f)); });
    FrameSettings noFog = s;
    noFog.fog.enabled = false;
    const Image farClear = Render(noFog, [] { renderer->DrawMesh(Box({0, 0, 150}, {1, 0, 0, 1}, 40.0f)); });

    EXPECT_LT(Centre(nearImage).y, 20.0f);             // hardly any fog at 2.5 m
    EXPECT_GT(Centre(farImage).y, 0.8f * 0.9f * 255);  // at 130 m, (0.02*130)^2 = 6.8: all fog
    EXPECT_LT(Centre(farClear).y, 10.0f);              // the same box without fog stays red
    // The sky is not fogged: the camera background shows where nothing is drawn.
    EXPECT_NEAR(test::MeanColour(farImage, 2, 2).z, 0.8f * 255, 3);
}

TEST_F(RendererTest, InstancesOfOneMaterialShareADrawCall) {
    Image stripes(8, 8, {255, 255, 255, 255});
    const TextureHandle tex = renderer->CreateTexture(stripes);
    Render(Settings(), [&] {
        for (int i = 0; i < 500; ++i) renderer->DrawMesh(Box({i % 20 - 10.0f, i / 20 - 12.0f, 30.0f}, {0.5f, 0.5f, 0.5f, 1}, 0.5f));
        for (int i = 0; i < 30; ++i) {
            MeshInstance m = Box({i - 15.0f, 5, 20}, {1, 1, 1, 1});
            m.material.texture = tex;
            renderer->DrawMesh(m);
        }
        MeshInstance glass = Box({0, 0, 10}, {0, 0, 1, 0.5f});
        glass.material.blend = BlendMode::Transparent;
        renderer->DrawMesh(glass);
        renderer->DrawOverlay(Rect({10, 10}, {50, 20}, {1, 0, 0, 1}));
        renderer->DrawText("Speed 120", {10, 40}, {});
    });
    const RenderStats& stats = renderer->Stats();
    EXPECT_EQ(stats.instances, 531);
    // plain boxes, textured boxes, the glass, and one overlay batch (rectangle and text share
    // the font atlas).
    EXPECT_EQ(stats.drawCalls, 4);
    renderer->DestroyTexture(tex);
}

TEST_F(RendererTest, TransparentDrawsBlendOverWhatIsBehind) {
    const Image image = Render(Settings(), [] {
        MeshInstance glass = Box({0, 0, 3}, {0, 0, 1, 0.5f});
        glass.material.blend = BlendMode::Transparent;
        glass.material.unlit = true;
        renderer->DrawMesh(glass); // submitted first, still drawn after the opaque box
        MeshInstance red = Box({0, 0, 6}, {1, 0, 0, 1}, 2.0f);
        red.material.unlit = true;
        renderer->DrawMesh(red);
    });
    const glm::vec3 c = Centre(image);
    EXPECT_NEAR(c.x, 127, 6);
    EXPECT_NEAR(c.z, 127, 6);
}

TEST_F(RendererTest, CutoutSpriteShowsTheSkyThroughTransparentTexels) {
    // Left half opaque yellow, right half fully transparent.
    Image picture(16, 16, {0, 0, 0, 0});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) picture.Set(x, y, {255, 255, 0, 255});
    const TextureHandle tex = renderer->CreateTexture(picture, false);
    MeshInstance sprite;
    sprite.mesh = MeshKind::Quad;
    sprite.material = {tex, BlendMode::Cutout, true, true};
    sprite.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 2}), glm::vec3(2.0f));
    const Image image = Render(Settings(), [&] { renderer->DrawMesh(sprite); });
    const int w = image.width, h = image.height;
    const glm::vec3 left = test::MeanColour(image, w / 2 - w / 10, h / 2), right = test::MeanColour(image, w / 2 + w / 10, h / 2);
    EXPECT_GT(left.x, 240.0f);
    EXPECT_GT(left.y, 240.0f);
    EXPECT_NEAR(right.z, 0.8f * 255, 3);
    // Double-sided: seen from behind, the picture is mirrored (yellow on the right).
    FrameSettings behind = Settings();
    behind.camera.position = {0, 0, 4};
    behind.camera.rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    const Image back = Render(behind, [&] { renderer->DrawMesh(sprite); });
    EXPECT_GT(test::MeanColour(back, w / 2 + w / 10, h / 2).y, 240.0f);
    renderer->DestroyTexture(tex);
}

TEST_F(RendererTest, ParticlesDrawAsCameraFacingSpots) {
    ParticleEmitter emitter(7);
    emitter.settings.rate = 200;
    emitter.settings.speed = 0.5f;
    emitter.settings.startColour = {1, 0.5f, 0, 1};
    emitter.settings.endColour = {1, 0.5f, 0, 1};
    emitter.settings.startSize = emitter.settings.endSize = 1.0f;
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), {0, 0, 5});
    for (int i = 0; i < 30; ++i) emitter.Simulate(1.0f / 60.0f, at);
    std::vector<Particle> particles;
    emitter.Collect(particles);
    ASSERT_GT(particles.size(), 50u);
    Material m;
    m.blend = BlendMode::Transparent;
    m.unlit = true;
    const Image image = Render(Settings(), [&] { renderer->DrawParticles(particles, m); });
    EXPECT_GT(Centre(image).x, 150.0f);
    EXPECT_EQ(renderer->Stats().instances, static_cast<int>(particles.size()));
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
}

TEST_F(RendererTest, OverlayRectanglesFillsAndTextLandOnTheirPixels) {
    const glm::vec2 size = renderer->DrawableSize();
    Image half(2, 1, {0, 255, 0, 255});
    half.Set(1, 0, {255, 0, 255, 255}); // left texel green, right magenta
    const TextureHandle tex = renderer->CreateTexture(half, false);
    const Image image = Render(Settings(), [&] {
        renderer->DrawOverlay(Rect({0, 0}, {40, 40}, {1, 1, 0, 1}));             // yellow square
        OverlayQuad bar = Rect({0, 50}, {100, 20}, {1, 0, 0, 1});                // red bar, half filled
        bar.fill = FillMethod::Horizontal;
        bar.fillAmount = 0.5f;
        renderer->DrawOverlay(bar);
        OverlayQuad flipped = Rect({0, 80}, {40, 20}, {1, 1, 1, 1}, tex);        // mirrored picture
        flipped.flipX = true;
        renderer->DrawOverlay(flipped);
        OverlayQuad turned = Rect({200, 20}, {80, 10}, {1, 1, 1, 1});            // a needle turned upright
        turned.rotation = 90.0f;
        renderer->DrawOverlay(turned);
        renderer->DrawText("HUD 88", {size.x - 10, size.y - 60}, {40.0f, {1, 1, 1, 1}, TextJustify::Right});
        renderer->DrawText("hidden", {10, size.y - 60}, {40.0f, {1, 1, 1, 0}});  // opacity 0
    });
    EXPECT_GT(test::MeanColour(image, 20, 20).y, 250.0f);
    EXPECT_GT(test::MeanColour(image, 25, 60, 1).x, 250.0f);
    EXPECT_NEAR(test::MeanColour(image, 75, 60, 1).z, 0.8f * 255, 3);   // past the fill: sky
    EXPECT_GT(test::MeanColour(image, 5, 90, 1).x, 250.0f);             // magenta on the left now
    EXPECT_GT(test::MeanColour(image, 35, 90, 1).y, 250.0f);
    EXPECT_GT(test::MeanColour(image, 240, 55, 1).x, 250.0f);          // turned bar spans y -15..65
    EXPECT_NEAR(test::MeanColour(image, 275, 25, 1).z, 0.8f * 255, 3);  // its old right end is empty

    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto p = image.At(x, y);
                if (p.x > 200 && p.y > 200 && p.z > 200) ++n;
            }
        return n;
    };
    const glm::vec2 box = renderer->MeasureText("HUD 88", 40.0f);
    EXPECT_GT(box.x, 80.0f);
    const int tx0 = static_cast<int>(size.x - 10 - box.x), ty0 = static_cast<int>(size.y - 60);
    EXPECT_GT(whiteIn(tx0, ty0, static_cast<int>(size.x) - 10, ty0 + static_cast<int>(box.y)), 150);
    EXPECT_EQ(whiteIn(0, ty0, tx0 - 2, ty0 + static_cast<int>(box.y)), 0); // "hidden" left nothing
    renderer->DestroyTexture(tex);
}

TEST_F(RendererTest, ScreenshotWritesAPngThatReadsBackTheSame) {
    const Image image = Render(Settings(), [] { renderer->DrawMesh(Box({0, 0, 5}, {1, 0, 0, 1})); });
    const auto path = dt::test::ScratchDir("renderer") / "gui_shot.png";
    ASSERT_TRUE(WritePng(path.string(), image));
    const Image back = LoadImage(path.string());
    std::filesystem::remove(path);
    ASSERT_EQ(back.width, image.width);
    ASSERT_EQ(back.height, image.height);
    EXPECT_EQ(back.pixels, image.pixels);
}

} // namespace
} // namespace dt

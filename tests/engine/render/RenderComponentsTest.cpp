// Render components in a headless engine: the main camera, designer data, global fog, particle
// timing, and what the render service hands a renderer.
#include "../../support/EngineFixture.h"
#include "../../support/Scratch.h"

#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/WorldSprite.h"

namespace dt {
namespace {

// Records what the render service submits.
class RecordingRenderer : public Renderer {
public:
    glm::ivec2 DrawableSize() const override { return {640, 360}; }
    // Counting up before use makes the first handle 1, so a created texture never has the id 0.
    // Render targets draw from the same counter, so the two kinds cannot share an id.
    TextureHandle CreateTexture(const Image&, bool, bool) override { return {++nextTexture}; }
    void UpdateTexture(TextureHandle, const Image&) override { ++updates; }
    void DestroyTexture(TextureHandle) override {}
    // Every texture claims to be twice as wide as high; the WorldSprite test derives its expected
    // height from this.
    glm::ivec2 TextureSize(TextureHandle) const override { return {200, 100}; }
    MeshHandle CreateMesh(const MeshData& d) override {
        // Adds up over the recorder's whole life and is not reset by BeginFrame, so a mesh
        // uploaded twice shows up as a doubled total.
        uploadedTriangles += d.indices.size() / 3;
        return {++nextMesh};
    }
    void BeginFrame(const FrameSettings& s) override {
        // A frame drawn into a target only leaves its settings behind. The lists and counters are
        // cleared when a main frame begins, so after a frame they still hold what was submitted
        // since then, and tests can read them once Frames returns.
        if (s.target) {
            targetSettings = s;
            return;
        }
        settings = s;
        meshes.clear();
        particles = 0;
        overlays = 0;
    }
    void DrawMesh(const MeshInstance& m) override { meshes.push_back(m); }
    void DrawParticles(std::span<const Particle> p, const Material&) override { particles += static_cast<int>(p.size()); }
    void DrawOverlay(const OverlayQuad&) override { ++overlays; }
    glm::vec2 DrawText(std::string_view, glm::vec2, const TextStyle&) override { return {}; }
    glm::vec2 MeasureText(std::string_view, float) const override { return {}; }
    void EndFrame() override { ++frames; }
    Image ReadPixels() override { return {}; }
    void Present() override {}
    const RenderStats& Stats() const override { return stats; }
    std::string Description() const override { return "recording"; }

    TextureHandle CreateRenderTarget(glm::ivec2) override { return {++nextTexture}; }
    FrameSettings settings, targetSettings;
    std::vector<MeshInstance> meshes;
    int particles = 0, overlays = 0, frames = 0, updates = 0;
    std::uint32_t nextTexture = 0, nextMesh = 100;
    std::size_t uploadedTriangles = 0;
    RenderStats stats;
};

// Runs scenes in a headless engine. A test calls Attach when it wants to see what is submitted,
// and until then the engine runs without a renderer. Frames has to run after Attach before the
// recorder holds anything to check.
class RenderComponents : public test::EngineTest {
protected:
    // The recorder goes before the engine: the render service lets go of it first.
    ~RenderComponents() override {
        // Must be done in the destructor body: the recorder is destroyed right after it, while the
        // engine belongs to the base class and is still alive.
        if (auto* rs = engine->FindService<RenderSystem>()) rs->SetRenderer(nullptr);
    }
    void Attach() { RenderSystem::Of(*engine).SetRenderer(&recorder); }
    // Asks for the picture of the camera "Card", as a widget showing it would.
    void TargetOfCard() { RenderSystem::Of(*engine).TargetOf(*Find("Card")->GetComponent<Camera>()); }
    RecordingRenderer recorder;
};

TEST_F(RenderComponents, MainCameraIsTheLiveCameraTaggedMainCamera) {
    // Three cameras carry the tag, but Cam1's object is inactive and Cam2's component is disabled,
    // so Cam3 is the one candidate. Side is live but has no tag.
    LoadScene(R"([
      {"name": "Side", "components": [{"type": "Camera", "fieldOfView": 40}]},
      {"name": "Cam1", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
      {"name": "Cam2", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
      {"name": "Cam3", "tag": "MainCamera", "position": [0, 2, -5],
       "components": [{"type": "Camera", "fieldOfView": 75, "nearClipPlane": 0.1, "farClipPlane": 300,
                       "backgroundColor": [0.1, 0.2, 0.3, 1]}]}
    ])");
    Ref<Camera> main = Camera::Main();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Object().Name(), "Cam3");
    const CameraView v = main->View();
    EXPECT_EQ(v.position, Vector3(0, 2, -5));
    EXPECT_FLOAT_EQ(v.fieldOfView, 75.0f);
    EXPECT_FLOAT_EQ(v.farClip, 300.0f);
    EXPECT_FLOAT_EQ(v.background.z, 0.3f);

    Find("Cam1")->SetActive(true); // became live later: still behind Cam3
    EXPECT_EQ(Camera::Main()->Object().Name(), "Cam3");
    Find("Cam3")->SetActive(false);
    // Cam1 takes over as the next live tagged camera; Cam2 is still disabled.
    EXPECT_EQ(Camera::Main()->Object().Name(), "Cam1");
    Find("Cam1")->SetActive(false);
    // Main does not fall back to the untagged Side, although it is live. That fallback belongs to
    // the render service, as the frame below shows with Side's field of view of 40.
    EXPECT_FALSE(Camera::Main());
    // An untagged camera still draws when there is no main camera.
    Attach();
    Frames(1);
    EXPECT_FLOAT_EQ(recorder.settings.camera.fieldOfView, 40.0f);
}

TEST_F(RenderComponents, RenderSettingsSetTheGlobalFogAndALoadStartsFromTheDefaults) {
    LoadScene(R"([{"name": "Env", "components": [{"type": "RenderSettings", "fog": true,
                   "fogColor": [0, 0.4, 0.7, 1], "fogDensity": 0.04}]}])");
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.04f);
    EXPECT_FLOAT_EQ(RenderSettings::FogColor().y, 0.4f);
    Attach();
    Frames(1);
    EXPECT_TRUE(recorder.settings.fog.enabled);
    EXPECT_FLOAT_EQ(recorder.settings.fog.density, 0.04f);
    // A negative density is held at zero.
    RenderSettings::SetFogDensity(-3.0f);
    EXPECT_EQ(RenderSettings::FogDensity(), 0.0f);

    // The settings are read through static functions and so are not tied to the component;
    // clearing the scene has to put them back to fog off and density 0.01, or they would leak into
    // the next scene.
    engine->ClearScene();
    EXPECT_FALSE(RenderSettings::Fog());
    EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.01f);
}

TEST_F(RenderComponents, TheSkyMeetsTheFogAtTheHorizonAndCameraPicturesKeepTheirBackground) {
    LoadScene(R"([
      {"name": "Env", "components": [{"type": "RenderSettings", "fog": true, "fogColor": [0.7, 0.8, 0.9, 1],
                   "sky": true, "skyColor": [0.2, 0.4, 0.8, 1], "horizonColor": [1, 0, 0, 1], "sunSize": 99,
                   "shadows": true, "shadowDistance": -5}]},
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]}
    ])");
    Attach();
    Frames(1);
    // This refers to the recorder's own member, so the next frame changes what it shows.
    const FrameSettings& s = recorder.settings;
    EXPECT_TRUE(s.sky.enabled);
    EXPECT_EQ(s.sky.zenith, glm::vec3(0.2f, 0.4f, 0.8f));
    EXPECT_EQ(s.sky.horizon, glm::vec3(0.7f, 0.8f, 0.9f)); // the fog's colour, not horizonColor
    EXPECT_FLOAT_EQ(s.sky.sunSize, 30.0f);                  // clamped
    EXPECT_TRUE(s.shadows.enabled);
    // The scene asks for -5, so a negative distance does not reach the renderer.
    EXPECT_FLOAT_EQ(s.shadows.distance, 5.0f);
    RenderSettings::SetFog(false);
    Frames(1);
    // With the fog off there is nothing for the sky to blend into, and the scene's own
    // horizonColor is used.
    EXPECT_EQ(recorder.settings.sky.horizon, glm::vec3(1, 0, 0));
    // A camera that draws a picture (a vehicle card) keeps its own background and casts no shadows.
    LoadScene(R"([{"name": "Card", "components": [{"type": "Camera", "targetSize": [64, 64]}]}])");
    // The picture is requested before the frame runs. Its pass names a target, so the recorder
    // stores it in targetSettings, apart from the main frame's settings.
    TargetOfCard();
    Frames(1);
    EXPECT_FALSE(recorder.targetSettings.sky.enabled);
    EXPECT_FALSE(recorder.targetSettings.shadows.enabled);
    engine->ClearScene();
    EXPECT_FALSE(RenderSettings::Sky().on);
}

TEST_F(RenderComponents, OnlyLiveRenderersAreDrawnWithTheirDesignerLook) {
    LoadScene(R"([
      {"name": "Car", "position": [1, 0, 0], "scale": [2, 2, 2], "components": [
        {"type": "MeshRenderer", "mesh": "Cylinder", "color": [1, 0, 0, 1], "renderMode": "Transparent",
         "sortingOrder": 3, "center": [0, 1, 0], "size": [1, 0.5, 1]}]},
      {"name": "Off", "components": [{"type": "MeshRenderer", "enabled": false}]},
      {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]}
    ])");
    Attach();
    Frames(1);
    // Off has a disabled component and Hidden an inactive object; either is enough to keep a
    // renderer out. The check must stop the test on failure because the next line indexes the
    // list.
    ASSERT_EQ(recorder.meshes.size(), 1u);
    const MeshInstance& m = recorder.meshes[0];
    EXPECT_EQ(m.mesh, MeshKind::Cylinder);
    EXPECT_EQ(m.material.blend, BlendMode::Transparent);
    EXPECT_EQ(m.material.sortingOrder, 3);
    EXPECT_EQ(m.colour, Color(1, 0, 0, 1));
    // centre and size apply inside the object's scale: the mesh centre is at 1 + 2 * 1 = y 2.
    EXPECT_NEAR(m.model[3].y, 2.0f, 1e-5f);
    // Column 1 of the matrix is the mesh's up axis: object scale 2 times size 0.5 gives a height
    // of 1.
    EXPECT_NEAR(m.model[1].y, 1.0f, 1e-5f);

    Find("Car")->GetComponent<MeshRenderer>()->SetEnabled(false);
    Find("Off")->GetComponent<MeshRenderer>()->SetEnabled(true);
    Find("Hidden")->SetActive(true);
    Frames(1);
    // Car has dropped out while Off and Hidden have joined, so the renderer list follows changes
    // made after loading.
    EXPECT_EQ(recorder.meshes.size(), 2u);
    engine->DestroyImmediate(Find("Off"));
    Frames(1);
    // Only Hidden is left. The destroyed renderer must be gone from the service by the next frame,
    // or it would draw a dead object.
    EXPECT_EQ(recorder.meshes.size(), 1u);
}

TEST_F(RenderComponents, ModelFilesReplaceTheBuiltInMeshAreUploadedOnceAndBrokenOnesDrawNothing) {
    // The asset root is global, so it is saved here and put back right after the scene has loaded.
    // That happens before the first ASSERT, so a failing check cannot leave later tests pointing
    // at the scratch folder.
    const std::string root = Assets::Root();
    const auto assets = test::ScratchDir("models");
    std::filesystem::create_directories(assets / "Resources/Models");
    std::ofstream(assets / "Resources/Models/Wedge.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 -1\nf 1/1/1 2/1/1 3/1/1\n";
    // The file exists, but its corners have no texture coordinate or normal, so it fails in
    // parsing and gives a different error from the missing file.
    std::ofstream(assets / "Resources/Models/Broken.obj") << "v 0 0 0\nf 1 1 1\n";
    Assets::SetRoot(assets.string());
    // A names both a built-in mesh and a model file, to show that the model wins. C and D are
    // expected to fail, and their errors are read from lastErrors in scene order.
    LoadScene(R"([
      {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "model": "Models/Wedge.obj", "uvOffset": [0.25, 0.5]}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "model": "Models/Wedge.obj", "size": [2, 2, 2]}]},
      {"name": "C", "components": [{"type": "MeshRenderer", "model": "Models/Missing.obj"}]},
      {"name": "D", "components": [{"type": "MeshRenderer", "model": "Models/Broken.obj"}]}
    ])", true);
    Assets::SetRoot(root);
    ASSERT_EQ(lastErrors.size(), 2u);
    EXPECT_NE(lastErrors[0].ToString().find("no mesh file 'Resources/Models/Missing.obj'"), std::string::npos) << lastErrors[0].ToString();
    EXPECT_NE(lastErrors[1].ToString().find("'Resources/Models/Broken.obj' is malformed"), std::string::npos) << lastErrors[1].ToString();
    Attach();
    // Two frames, so that an upload repeated per frame would be noticed as well as one repeated
    // per renderer.
    Frames(2);
    ASSERT_EQ(recorder.meshes.size(), 2u); // C and D draw nothing, not a box
    EXPECT_EQ(recorder.meshes[0].file, recorder.meshes[1].file);
    EXPECT_TRUE(recorder.meshes[0].file);
    // The wedge is a single triangle, used by two renderers over two frames, so one triangle in
    // total means one upload.
    EXPECT_EQ(recorder.uploadedTriangles, 1u);
    // The offset moves the texture window right and up the picture (whose rows count down).
    EXPECT_EQ(recorder.meshes[0].uvRect, glm::vec4(0.25f, -0.5f, 1, 1));
    // size scales a model from a file too: the mesh's x axis is 2 long.
    EXPECT_NEAR(recorder.meshes[1].model[0].x, 2.0f, 1e-6f);
}

TEST_F(RenderComponents, WorldSpriteTakesItsShapeFromThePictureAndCanFaceTheCamera) {
    LoadScene(R"([
      {"name": "Cam", "tag": "MainCamera", "rotation": [0, 90, 0], "components": [{"type": "Camera"}]},
      {"name": "Sign", "position": [0, 3, 0], "components": [{"type": "WorldSprite", "size": [2, 0], "billboard": true, "flipX": true}]}
    ])");
    Attach();
    Frames(1);
    ASSERT_EQ(recorder.meshes.size(), 1u);
    const MeshInstance& m = recorder.meshes[0];
    EXPECT_EQ(m.mesh, MeshKind::Quad);
    EXPECT_TRUE(m.material.doubleSided);
    // flipX starts the rectangle at u = 1 with a width of -1, so u runs from 1 down to 0.
    EXPECT_EQ(m.uvRect, glm::vec4(1, 0, -1, 1));
    // Width 2 m, and a 200 x 100 picture makes it 1 m high.
    EXPECT_NEAR(glm::length(glm::vec3(m.model[0])), 2.0f, 1e-4f);
    // The height of 0 in the scene means "take it from the picture": 2 * 100 / 200 = 1.
    EXPECT_NEAR(glm::length(glm::vec3(m.model[1])), 1.0f, 1e-4f);
    // Facing the camera, which looks along +X: the quad's face (-Z) points back along -X.
    const glm::vec3 face = -glm::normalize(glm::vec3(m.model[2]));
    EXPECT_NEAR(face.x, -1.0f, 1e-4f);
}

TEST_F(RenderComponents, ParticlesFollowGameTimeUnlessUnscaledAndSimulateByHand) {
    LoadScene(R"([
      {"name": "Smoke", "components": [{"type": "ParticleSystem", "rateOverTime": 50, "startLifetime": 10}],
       "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "rateOverTime": 50, "startLifetime": 10}]}]},
      {"name": "Menu", "components": [{"type": "ParticleSystem", "rateOverTime": 50, "startLifetime": 10, "useUnscaledTime": true}]}
    ])");
    auto* smoke = Find("Smoke")->GetComponent<ParticleSystem>();
    auto* sparks = Find("Smoke/Sparks")->GetComponent<ParticleSystem>();
    auto* menu = Find("Menu")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(smoke->Renderer()); // added when missing
    // At 50 particles a second, half a second makes 25. A lifetime of 10 seconds outlasts the
    // whole test, so none expire and each count equals the number emitted. The margin of 1 allows
    // for rounding in the time steps.
    Frames(30); // half a second
    EXPECT_NEAR(smoke->ParticleCount(), 25, 1);
    Time::SetTimeScale(0.0f);
    Frames(30);
    EXPECT_NEAR(smoke->ParticleCount(), 25, 1); // paused with the game
    // Menu has run through both halves, 60 frames or one second, which makes 50.
    EXPECT_NEAR(menu->ParticleCount(), 50, 1);  // real time goes on

    // By hand, with the children, in fixed steps, not from the start.
    smoke->Simulate(0.5f, true, false, true);
    // The half second simulated by hand is added to the 25 already there, even though the time
    // scale is still 0.
    EXPECT_NEAR(smoke->ParticleCount(), 50, 1);
    EXPECT_NEAR(sparks->ParticleCount(), 50, 1);
    // This time without the children and from the start: the 50 old particles are dropped and 0.1
    // s makes 5, while Sparks keeps its 50.
    smoke->Simulate(0.1f, false, true, false);
    EXPECT_NEAR(smoke->ParticleCount(), 5, 1);
    EXPECT_NEAR(sparks->ParticleCount(), 50, 1);

    // Scaled systems would stay frozen in the rendered frame otherwise, since the time scale is
    // global and still 0.
    Time::SetTimeScale(1.0f);
    Attach();
    Frames(1);
    // The counts are read after the frame, in which the systems may emit again. They match only if
    // particles are submitted after that frame's simulation step.
    EXPECT_EQ(recorder.particles, smoke->ParticleCount() + sparks->ParticleCount() + menu->ParticleCount());
}

TEST_F(RenderComponents, SpriteTexturesUploadOnceAndRunTimeTexturesOnEachChange) {
    Attach();
    auto& system = RenderSystem::Of(*engine);
    auto texture = std::make_shared<Texture>(4, 4);
    // The first request uploads the texture; later ones for the same object must return this
    // handle.
    const TextureHandle a = system.TextureOf(texture);
    EXPECT_TRUE(a);
    EXPECT_EQ(system.TextureOf(texture), a);
    // An unchanged texture costs no further upload.
    EXPECT_EQ(recorder.updates, 0);
    // Touch marks the pixels as changed. The next request updates the existing texture instead of
    // creating another, so handles already given out stay valid.
    texture->Touch();
    EXPECT_EQ(system.TextureOf(texture), a);
    EXPECT_EQ(recorder.updates, 1);
    // A null texture gives an empty handle and not a crash.
    EXPECT_FALSE(system.TextureOf(std::shared_ptr<Texture>()));
    RenderSystem::Of(*engine).SetRenderer(nullptr);
    // The handle from before belonged to the renderer that was removed, so it must not be returned
    // from the cache.
    EXPECT_FALSE(system.TextureOf(texture)); // headless: no textures
}

} // namespace
} // namespace dt

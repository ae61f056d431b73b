// Underwater fog and background, and particles that keep moving while the game is paused.
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "game/frontend/Underwater.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Follows the fog as a camera crosses the water level, and counts particles to see which clock
// drives an effect. The water tests place the camera with LoadDiver or MoveTo and then run a
// frame, because the fog changes in the tick and not with the move. They read the global
// RenderSettings and the values the component stored from the scene. The particle tests use a
// steady stream in which nothing dies, so the particle count measures the time simulated. This
// colour must stay equal to the fogColor in LoadDiver's scene.
const Color kSceneFog{0.7f, 0.8f, 0.9f, 1.0f};

class WaterTest : public EngineTest {
protected:
    // Loads a camera at height `y` with the water level at 2. The two fog densities differ, 0.006
    // for the scene and 0.05 under water, so a check can tell which is in force. std::to_string
    // writes six decimals and the text adds one more zero, so 1.5 becomes 1.5000000, still a valid
    // number.
    void LoadDiver(float y) {
        LoadScene(R"([{"name": "Env", "components": [{"type": "RenderSettings", "fog": true,
                          "fogColor": [0.7, 0.8, 0.9, 1], "fogDensity": 0.006}]},
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [1, 1, 1, 1]},
                {"type": "Underwater", "underwaterLevel": 2, "fogDensityMyValue": 0.05}],
             "position": [0, )" + std::to_string(y) + "0, 0]}]");
    }
    Underwater& Diver() { return *Find("Cam")->GetComponent<Underwater>(); }
    void MoveTo(float y) { Find("Cam")->GetTransform().SetPosition({0, y, 0}); }
};

TEST_F(WaterTest, StartingBelowTheLevelTurnsTheUnderwaterFogOnInTheFirstFrame) {
    LoadDiver(1.5f);
    Frames(1);
    EXPECT_TRUE(Diver().isUnderwater);
    EXPECT_TRUE(RenderSettings::Fog());
    // The fog has an alpha of 0.6, while the camera background uses the same blue with an alpha of
    // 1.
    EXPECT_EQ(RenderSettings::FogColor(), (Color{0, 0.4f, 0.7f, 0.6f}));
    EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.05f);
    // What it stored is the scene's fog, from before the first frame.
    EXPECT_TRUE(Diver().defaultFog);
    EXPECT_EQ(Diver().defaultFogColor, kSceneFog);
    EXPECT_FLOAT_EQ(Diver().defaultFogDensity, 0.006f);
}

// The comparison is strict: at 2.0 the camera counts as above water, at 1.99 as below.
TEST_F(WaterTest, ExactlyAtTheLevelIsAboveAndRisingBringsTheScenesFogBack) {
    LoadDiver(2.0f);
    Frames(1);
    EXPECT_FALSE(Diver().isUnderwater);
    EXPECT_EQ(RenderSettings::FogColor(), kSceneFog);
    // The background turns water blue on the first tick, above water too.
    EXPECT_EQ(Camera::Main()->BackgroundColor(), (Color{0, 0.4f, 0.7f, 1}));

    MoveTo(1.99f);
    Frames(1);
    EXPECT_TRUE(Diver().isUnderwater);
    RenderSettings::SetFogDensity(0.2f);   // changed while under water: not kept
    MoveTo(2.0f);
    Frames(1);
    EXPECT_FALSE(Diver().isUnderwater);
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_EQ(RenderSettings::FogColor(), kSceneFog);
    // The value comes from what was stored at the start, so 0.006 returns and the 0.2 set during
    // the dive is lost.
    EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.006f);
    // Staying above changes nothing.
    RenderSettings::SetFog(false);
    // The scene's fog is put back only on the way up through the level. If it were written in
    // every frame above water, the fog switched off here would come on again.
    Frames(2);
    EXPECT_FALSE(RenderSettings::Fog());
}

TEST_F(WaterTest, WithoutAMainCameraTheFirstTickStopsWithOneErrorAndNoFogIsStored) {
    LoadScene(R"([{"name": "Env", "components": [{"type": "RenderSettings", "fog": true}]},
        {"name": "Cam", "components": [{"type": "Underwater"}]}])");
    Frames(1);
    EXPECT_EQ(Errors("Underwater.Start"), 1);
    // The scene's fog is on, so false here means that the set-up stopped before it stored
    // anything.
    EXPECT_FALSE(Diver().defaultFog);
}

class UnscaledParticles : public EngineTest {
protected:
    // A steady stream of 60 particles a second that live long, as confetti would.
    void LoadConfetti() {
        // At 60 a second and a lifetime of 100 s no particle dies during a test, so 60 particles
        // stand for one simulated second.
        LoadScene(R"([{"name": "Confetti", "components": [
            {"type": "ParticleSystem", "rateOverTime": 60, "startLifetime": 100, "startSpeed": 1, "coneAngle": 0},
            {"type": "ParticleNoTimeScale"}]}])");
    }
    ParticleSystem& System() { return *Find("Confetti")->GetComponent<ParticleSystem>(); }
};

TEST_F(UnscaledParticles, BelowOneHundredthTheEffectMovesAtRealTimeElseWithGameTime) {
    struct Case {
        float scale;
        int particles;   // after one second of real time
    };
    // Real time below 0.01; game time (a hundredth of a second at 0.01) from 0.01 on.
    for (const Case c : {Case{0.0f, 60}, Case{0.0099f, 60}, Case{0.01f, 0}, Case{1.0f, 60}}) {
        SCOPED_TRACE(c.scale);
        // Each scale gets a new engine, so the count starts at zero particles.
        engine = std::make_unique<Engine>();
        LoadConfetti();
        EXPECT_EQ(System().Renderer()->sortingOrder, 1);
        Time::SetTimeScale(c.scale);
        // 50 frames of 0.02 s make one real second. At a scale of 0.01 that is 0.01 s of game time
        // and 0.6 of a particle, which the tolerance of 1 below accepts as none.
        Frames(50, 0.02f);
        EXPECT_NEAR(System().ParticleCount(), c.particles, 1);
    }
}

TEST_F(UnscaledParticles, ChildSystemsMoveTooAndTheEffectIsNotRestarted) {
    LoadScene(R"([{"name": "Confetti", "components": [
            {"type": "ParticleSystem", "rateOverTime": 60, "startLifetime": 100}, {"type": "ParticleNoTimeScale"}],
        "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem", "rateOverTime": 30, "startLifetime": 100}]}]}])");
    Time::SetTimeScale(0.0f);
    // Two halves of 0.5 s with game time stopped. The counts must add up over all 50 frames to 60
    // and 30; a restart along the way would leave fewer.
    Frames(25, 0.02f);
    Frames(25, 0.02f);
    EXPECT_NEAR(Find("Confetti")->GetComponent<ParticleSystem>()->ParticleCount(), 60, 1);
    EXPECT_NEAR(Find("Confetti/Sparks")->GetComponent<ParticleSystem>()->ParticleCount(), 30, 1);
}

TEST_F(UnscaledParticles, WithoutAParticleSystemCreationLogsOneError) {
    LoadScene(R"([{"name": "Lonely", "components": [{"type": "ParticleNoTimeScale"}]}])");
    // The second frame shows that the error belongs to creation and is not repeated by the ticks.
    Frames(2);
    EXPECT_EQ(Errors("ParticleNoTimeScale.OnCreate"), 1);
}

} // namespace

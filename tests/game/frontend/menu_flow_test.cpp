// The menu's back chain and mode filter, the pause panel's time scale, and the settings kept in
// the save store.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/Menu.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/frontend/PauseMenu.h"
#include "game/frontend/SettingsPanel.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// levelModes lines up with levels by position, so A belongs to mode 0, B and C to mode 1, and Any
// has no entry. Modes and modeTitles share the same index: M1 goes with FUEL. Both cards start
// inactive, so the menu itself has to show the current one.
const char* kMenu = R"([
  {"name": "UI", "children": [
    {"name": "Menu", "children": [{"name": "M0", "active": false}, {"name": "M1", "active": false}]},
    {"name": "Levels", "active": false, "children": [
      {"name": "Heading", "components": [{"type": "TextLabel"}]},
      {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "Any"}]},
    {"name": "Settings", "active": false},
    {"name": "Quit", "active": false}]},
  {"name": "Game", "components": [{"type": "Menu", "ChooseLevel": "@UI/Levels", "MenuLevel": "@UI/Menu",
      "Modes": ["@UI/Menu/M0", "@UI/Menu/M1"],
      "levels": ["@UI/Levels/A", "@UI/Levels/B", "@UI/Levels/C", "@UI/Levels/Any"], "levelModes": [0, 1, 1],
      "dialogs": ["@UI/Settings"], "quitDialog": "@UI/Quit",
      "levelHeading": "@UI/Levels/Heading:TextLabel", "modeTitles": ["COLLECT", "FUEL"]}]}
])";

TEST_F(EngineTest, MenuShowsTheModesLevelsAndGoesBackOneScreenAtATime) {
    LoadScene(kMenu);
    Frames(1);
    Menu& menu = *Find("Game")->GetComponent<Menu>();
    auto on = [this](const char* path) { return Find(path)->ActiveInHierarchy(); };

    // Moves from card 0 to card 1 before the level list opens, because Play filters the list by
    // the current card.
    menu.SwitchRight();
    menu.Play();
    EXPECT_TRUE(on("UI/Levels"));
    EXPECT_FALSE(on("UI/Menu"));
    EXPECT_FALSE(on("UI/Levels/A"));
    EXPECT_TRUE(on("UI/Levels/B"));
    EXPECT_TRUE(on("UI/Levels/C"));
    EXPECT_TRUE(on("UI/Levels/Any"));   // no mode given: under every mode
    EXPECT_EQ(Find("UI/Levels/Heading")->GetComponent<TextLabel>()->text, "FUEL");

    // Back: level list -> carousel (the card stays) -> quit confirmation -> closed again.
    menu.Back();
    EXPECT_FALSE(on("UI/Levels"));
    EXPECT_TRUE(on("UI/Menu/M1"));
    // Opened without going through the menu, so Back has to find it by its active state. One press
    // closes this dialog and leaves the quit confirmation alone.
    Find("UI/Settings")->SetActive(true);
    menu.Back();   // an open dialog closes first
    EXPECT_FALSE(on("UI/Settings"));
    EXPECT_FALSE(on("UI/Quit"));
    menu.Back();
    EXPECT_TRUE(on("UI/Quit"));
    // Here Back answers the confirmation with no: it closes, and no quit is requested. In this
    // test the request comes from Quit alone.
    menu.Back();
    EXPECT_FALSE(on("UI/Quit"));
    EXPECT_FALSE(Application::QuitRequested());

    menu.SwitchLeft();
    menu.Play();
    EXPECT_TRUE(on("UI/Levels/A"));
    EXPECT_FALSE(on("UI/Levels/B"));
    menu.Quit();
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(EngineTest, PauseStopsTheWorldAndResumeGivesItsTimeScaleBack) {
    LoadScene(R"([{"name": "Pause", "active": false}, {"name": "PauseButton"},
      {"name": "Game", "components": [{"type": "PauseMenu", "panel": "@Pause", "pauseButton": "@PauseButton"}]}])");
    Frames(1);
    PauseMenu& pause = *Find("Game")->GetComponent<PauseMenu>();
    // A value other than 1 tells giving back the saved scale from resetting to normal speed.
    Time::SetTimeScale(0.5f);
    pause.Pause();
    // If the second press saved the scale again it would store 0, and the game would stay frozen
    // after resuming.
    pause.Pause();   // a second press changes nothing: the saved scale stays 0.5
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Find("Pause")->ActiveSelf());
    EXPECT_FALSE(Find("PauseButton")->ActiveSelf());
    pause.TogglePause();
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    EXPECT_FALSE(Find("Pause")->ActiveSelf());
    EXPECT_TRUE(Find("PauseButton")->ActiveSelf());
    pause.Resume();   // not paused: nothing to give back
    EXPECT_EQ(Time::TimeScale(), 0.5f);

    // Leaving the level from the panel does not leave the next scene frozen.
    Time::SetTimeScale(1);
    pause.Pause();
    // The component is destroyed while paused, with no Resume call, so it has to restore the scale
    // on its way out. The pause reference is dead after this line.
    engine->DestroyImmediate(Find("Game"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(EngineTest, ThePauseEffectShowsWithThePanelAndRunsWhileTheWorldStandsStill) {
    // Snow starts inactive, so playOnAwake takes effect when the pause switches it on.
    // ParticleNoTimeScale is what lets it run on real time.
    LoadScene(R"([{"name": "Pause", "active": false},
      {"name": "Snow", "active": false, "components": [
        {"type": "ParticleSystem", "playOnAwake": true, "looping": true, "rateOverTime": 40, "startLifetime": 4},
        {"type": "ParticleNoTimeScale"}]},
      {"name": "Game", "components": [{"type": "PauseMenu", "panel": "@Pause", "showWhilePaused": "@Snow"}]}])");
    Frames(1);
    PauseMenu& pause = *Find("Game")->GetComponent<PauseMenu>();
    pause.Pause();
    EXPECT_TRUE(Find("Snow")->ActiveSelf());
    Frames(30);   // half a second of real time at time scale 0
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    // At 40 a second, half a second emits about 20 particles, and with a lifetime of 4 none has
    // expired. On scaled time the count would be 0.
    EXPECT_GT(Find("Snow")->GetComponent<ParticleSystem>()->ParticleCount(), 0);
    pause.Resume();
    EXPECT_FALSE(Find("Snow")->ActiveSelf());
}

TEST_F(EngineTest, SettingsAreStoredAndSetTheMix) {
    // Both bars share one slider and the three labels one text, so what these show depends on
    // which was written last. The checks below read the settings, the mix and the store instead.
    LoadScene(R"([{"name": "Settings", "components": [{"type": "GameSettings", "dontDestroy": false}]},
      {"name": "Panel", "components": [{"type": "SettingsPanel", "soundBar": "@Panel/Bar:Slider", "musicBar": "@Panel/Bar:Slider",
          "muteLabel": "@Panel/Text:TextLabel", "controlsLabel": "@Panel/Text:TextLabel", "cameraLabel": "@Panel/Text:TextLabel"}],
       "children": [{"name": "Bar", "components": [{"type": "Slider"}]}, {"name": "Text", "components": [{"type": "TextLabel"}]}]},
      {"name": "Sfx", "components": [{"type": "AudioSource", "volume": 0.5}]},
      {"name": "Music", "components": [{"type": "AudioSource", "music": true}]}])");
    SettingsPanel& s = *Find("Panel")->GetComponent<SettingsPanel>();
    const AudioSource& sfx = *Find("Sfx")->GetComponent<AudioSource>();
    const AudioSource& music = *Find("Music")->GetComponent<AudioSource>();
    AudioSystem& audio = AudioSystem::Get();
    // Three steps of 0.1 from full volume leave 0.7.
    for (int i = 0; i < 3; ++i) s.SoundDown();
    s.MusicUp();   // 0.8 -> 0.9
    s.SelectTiltControls();
    s.ToggleCameraBackground();
    RenderSystem& render = RenderSystem::Of(*engine);
    EXPECT_EQ(render.GetAntiAliasing(), AntiAliasing::Off);
    s.SetAntiAliasing(true);
    EXPECT_EQ(render.GetAntiAliasing(), AntiAliasing::Fxaa);
    // A source's gain is its own volume times the volume of its group: 0.5 x 0.7 = 0.35. The
    // source marked music takes the music volume instead.
    EXPECT_NEAR(audio.GainFor(sfx), 0.5f * 0.7f, 1e-5f);
    EXPECT_NEAR(audio.GainFor(music), 0.9f, 1e-5f);
    for (int i = 0; i < 20; ++i) s.MusicUp();   // stays at full
    EXPECT_EQ(GameSettings::Instance->musicVolume, 1.0f);
    // Mute forces both gains to 0 and leaves the volumes as they are, which is why 70 and 100 are
    // still stored below.
    s.ToggleMute();
    EXPECT_EQ(audio.GainFor(sfx), 0.0f);
    EXPECT_EQ(audio.GainFor(music), 0.0f);

    KeyValueStore& store = SaveStore::Of(*engine);
    // Volumes are stored as whole percent, so 0.7 becomes 70; the switches are stored as 0 or 1.
    EXPECT_EQ(store.GetInt(GameSettings::kSoundKey), 70);
    EXPECT_EQ(store.GetInt(GameSettings::kMusicKey), 100);
    EXPECT_EQ(store.GetInt(GameSettings::kMuteKey), 1);
    EXPECT_EQ(store.GetInt(GameSettings::kControlsKey), 1);
    EXPECT_EQ(store.GetInt(GameSettings::kCameraKey), 0);
    EXPECT_EQ(store.GetInt(GameSettings::kAntiAliasingKey), 1);

    // A later run reads them back; a stored volume out of range is clamped.
    store.SetInt(GameSettings::kSoundKey, 250);
    store.SetInt(GameSettings::kMuteKey, 0);
    // Set back by hand, so that Fxaa after the load comes from the stored 1 and not from the
    // earlier call.
    render.SetAntiAliasing(AntiAliasing::Off);
    LoadScene(R"([{"name": "Again", "components": [{"type": "GameSettings", "dontDestroy": false}]}])");
    const GameSettings& again = *Find("Again")->GetComponent<GameSettings>();
    EXPECT_EQ(again.soundVolume, 1.0f);
    EXPECT_EQ(again.musicVolume, 1.0f);
    EXPECT_FALSE(again.muteSound);
    EXPECT_EQ(again.controlsType, ControlsType::Accelerometer);
    EXPECT_FALSE(again.deviceCamera);   // on unless the player switched it off
    EXPECT_TRUE(again.antiAliasing);
    EXPECT_EQ(render.GetAntiAliasing(), AntiAliasing::Fxaa);
    // The clamped volume of 1.0 and the cleared mute leave the source's own 0.5. With 250 percent
    // unclamped the gain would be 1.25.
    EXPECT_NEAR(audio.GainFor(sfx), 0.5f, 1e-5f);
}

// A renderer that says whether a graphics card draws; it draws nothing.
class StubRenderer : public Renderer {
public:
    explicit StubRenderer(bool gpu) : gpu_(gpu) {}
    glm::ivec2 DrawableSize() const override { return {640, 360}; }
    TextureHandle CreateTexture(const Image&, bool, bool) override { return {}; }
    void UpdateTexture(TextureHandle, const Image&) override {}
    void DestroyTexture(TextureHandle) override {}
    glm::ivec2 TextureSize(TextureHandle) const override { return {}; }
    void BeginFrame(const FrameSettings&) override {}
    void DrawMesh(const MeshInstance&) override {}
    void DrawParticles(std::span<const Particle>, const Material&) override {}
    void DrawOverlay(const OverlayQuad&) override {}
    glm::vec2 DrawText(std::string_view, glm::vec2, const TextStyle&) override { return {}; }
    glm::vec2 MeasureText(std::string_view, float) const override { return {}; }
    void EndFrame() override {}
    Image ReadPixels() override { return {}; }
    void Present() override {}
    const RenderStats& Stats() const override { return stats_; }
    std::string Description() const override { return gpu_ ? "card" : "software"; }
    bool DrawsOnGpu() const override { return gpu_; }

private:
    bool gpu_;
    // Stats returns a reference, so the figures need a home that lives as long as the renderer.
    RenderStats stats_;
};

// Until the player chooses, the edges are smoothed only where a graphics card draws; a stored
// choice wins either way.
TEST_F(EngineTest, AntiAliasingStartsOnlyOnAGraphicsCardUntilThePlayerChooses) {
    // A stored of -1 stands for no choice and has the key deleted, while 0 is a real choice of
    // off. So a card with a stored 0 stays off, and software with a stored 1 is smoothed.
    struct Case { bool gpu; int stored; AntiAliasing expected; };
    const Case cases[] = {
        {true, -1, AntiAliasing::Fxaa}, {false, -1, AntiAliasing::Off},
        {true, 0, AntiAliasing::Off}, {false, 1, AntiAliasing::Fxaa},
    };
    for (const Case& c : cases) {
        StubRenderer renderer(c.gpu);
        RenderSystem& render = RenderSystem::Of(*engine);
        render.SetRenderer(&renderer);
        // The engine outlasts a pass: the first one ends with Fxaa and the second expects Off, so
        // the setting is put back before the load.
        render.SetAntiAliasing(AntiAliasing::Off);
        KeyValueStore& store = SaveStore::Of(*engine);
        if (c.stored < 0) store.DeleteKey(GameSettings::kAntiAliasingKey);
        else store.SetInt(GameSettings::kAntiAliasingKey, c.stored);
        // Loading is what makes GameSettings read the store and take up its default, so the
        // renderer and the key must be in place before it.
        LoadScene(R"([{"name": "Settings", "components": [{"type": "GameSettings", "dontDestroy": false}]}])");
        EXPECT_EQ(render.GetAntiAliasing(), c.expected) << "gpu " << c.gpu << ", stored " << c.stored;
        // The renderer is a local of this pass; without this line the render system would keep a
        // pointer to a destroyed object.
        render.SetRenderer(nullptr);
    }
}

} // namespace

namespace {

// A vehicle card: its car keeps turning while the world stands still behind the selection
// screen, and its figures come from the car's settings.
TEST_F(EngineTest, VehicleCardsTurnTheirCarAndShowItsFigures) {
    // topSpeed is in metres per second: 25 x 3.6 = 90 km/h. Acceleration is engineForce / mass =
    // 4000 / 1000 = 4.0, and grip is the mean over the wheels, (2 + 1) / 2 = 1.5.
    LoadScene(R"([
      {"name": "Car", "components": [{"type": "VehicleController", "mass": 1000, "engineForce": 4000, "topSpeed": 25,
          "wheels": [{"grip": 2}, {"grip": 1}]}]},
      {"name": "Stand", "components": [{"type": "Turntable", "degreesPerSecond": 30}]},
      {"name": "Card", "components": [{"type": "VehicleCard", "car": "@Car", "figures": "@Card/Figures:TextLabel"}],
       "children": [{"name": "Figures", "components": [{"type": "TextLabel"}]}]}
    ])");
    Time::SetTimeScale(0);
    Frames(60);   // one second of real time
    // 30 degrees a second for one second. The tolerance of 0.6 is a little over the 0.5 degrees of
    // a single frame, so the turn may start one frame late.
    EXPECT_NEAR(Find("Stand")->GetTransform().LocalEulerAngles().y, 30.0f, 0.6f);
    EXPECT_EQ(Find("Card/Figures")->GetComponent<TextLabel>()->text, "TOP 90 km/h   ACCEL 4.0 m/s\u00b2   GRIP 1.5");
}

} // namespace

// The shipped scenes' sound: each plays its music loop under the player's music volume, which
// applies at once and is kept in the save; in a drive the AI cars are heard from where they are.
#include <gtest/gtest.h>


#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/SaveStore.h"
#include "engine/vehicle/EngineSound.h"
#include "game/frontend/GameSettings.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

class LevelSoundTest : public test::EngineTest {};

TEST_F(LevelSoundTest, MusicPlaysAtTheMusicVolumeWhichAppliesAtOnceAndIsSaved) {
    struct Case {
        const char* scene;
        const char* clip;
    };
    for (const Case c : {Case{"MainMenu", "menu"}, Case{"DriveFree", "drive"}}) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(SceneManager::Get().LoadNow(c.scene));
        Frames(2);
        SceneObject* holder = Find(std::string(c.scene) == "MainMenu" ? "Music" : "Audio/Music");
        ASSERT_NE(holder, nullptr);
        const AudioSource& music = *holder->GetComponent<AudioSource>();
        ASSERT_TRUE(music.IsPlaying());
        EXPECT_EQ(music.clip->Name(), c.clip);
        EXPECT_GE(music.clip->Length(), 60.0f);
        EXPECT_TRUE(music.loop);

        AudioSystem& audio = AudioSystem::Get();
        GameSettings& settings = *GameSettings::Instance;
        settings.SetMusicVolume(0.3f);
        settings.SetSoundVolume(0.9f);
        EXPECT_NEAR(audio.HeardOf(music).gain, 0.3f * music.volume, 1e-5f);
        settings.SetMusicVolume(0.0f);
        EXPECT_EQ(audio.HeardOf(music).gain, 0.0f);
        EXPECT_TRUE(music.IsPlaying());   // silenced, not stopped: it comes back where it is
        settings.SetMusicVolume(0.6f);
        EXPECT_EQ(SaveStore::Of(*engine).GetInt(GameSettings::kMusicKey), 60);
    }
    // The next scene's settings read the saved volume back and the music starts at it.
    ASSERT_TRUE(SceneManager::Get().LoadNow("MainMenu"));
    Frames(2);
    EXPECT_NEAR(GameSettings::Instance->musicVolume, 0.6f, 1e-6f);
    const AudioSource& music = *Find("Music")->GetComponent<AudioSource>();
    EXPECT_NEAR(AudioSystem::Get().HeardOf(music).gain, 0.6f * music.volume, 1e-5f);
}

TEST_F(LevelSoundTest, TrafficEnginesAreHeardFromTheirCarsAndFadeWithDistance) {
    ASSERT_TRUE(SceneManager::Get().LoadNow("DriveFree"));
    Frames(1);
    Engine::CallOperation(*Find("Game")->FindComponent("VRSelect"), "Load");
    engine->RunFrames(6 * 50, 0.02f);
    AudioSystem& audio = AudioSystem::Get();
    int heard = 0, far = 0;
    for (SceneObject* car : engine->FindWithTag("AICars")) {
        if (!car->ActiveInHierarchy()) continue;
        const AudioSource* source = car->GetComponent<AudioSource>();
        ASSERT_NE(source, nullptr) << car->Path();
        ASSERT_TRUE(source->spatial) << car->Path();
        const auto h = audio.HeardOf(*source);
        if (!h.playing) continue;
        ++heard;
        EXPECT_NEAR(h.distance, glm::length(car->GetTransform().Position() - audio.ListenerPosition()), 0.05f);
        const float fade = AudioSystem::Attenuation(h.distance, source->minDistance, source->maxDistance);
        EXPECT_NEAR(h.gain, audio.GainFor(*source) * fade, 1e-5f) << car->Path();
        if (h.distance > 90.0f) {
            ++far;
            EXPECT_LT(h.gain, 0.1f * audio.GainFor(*source)) << car->Path();
        }
    }
    EXPECT_GE(heard, 5);
    EXPECT_GE(far, 1);
    // The player's own car is heard as from the driver's seat, with its roadster's note.
    const AudioSource& own = *Find("Car")->GetComponent<AudioSource>();
    EXPECT_FALSE(own.spatial);
    EXPECT_TRUE(own.IsPlaying());
    EXPECT_EQ(own.clip->Name(), "engine_sports");
}

} // namespace
} // namespace dt

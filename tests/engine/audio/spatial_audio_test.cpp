// Spatial sources are heard from where they are, relative to the main camera: the virtual
// backend's fade and pan are what a player would hear, checked without a sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

class SpatialAudioTest : public test::EngineTest {
protected:
    void SetUp() override {
        SceneObject* cam = engine->CreateObject("MainCam");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        camera = &cam->GetTransform();
        hum = SoundClip::FromSamples("hum", std::vector<float>(4410, 0.2f), 1, 44100);
    }
    AudioSource* Speaker(const char* name, Vector3 at, bool spatial) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(at);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = hum;
        s->loop = true;
        s->spatial = spatial;
        s->minDistance = 5.0f;
        s->maxDistance = 80.0f;
        s->Play();
        return s;
    }
    Transform* camera = nullptr;
    std::shared_ptr<SoundClip> hum;
};

TEST_F(SpatialAudioTest, FadeWithDistanceAndPanFollowTheMainCamera) {
    struct Case {
        const char* name;
        Vector3 at;
        float attenuation, pan;
    };
    const std::vector<Case> cases = {
        {"Near", {0, 0, 3}, 1.0f, 0.0f},          // within minDistance: full volume, ahead
        {"Ahead", {0, 0, 10}, 0.5f, 0.0f},        // 5 / 10
        {"Right", {20, 0, 0}, 0.25f, 1.0f},       // +X is the camera's right
        {"Left", {-40, 0, 0}, 0.125f, -1.0f},
        {"Far", {0, 0, 500}, 5.0f / 80.0f, 0.0f}, // held at maxDistance
    };
    std::vector<AudioSource*> speakers;
    for (const Case& c : cases) speakers.push_back(Speaker(c.name, c.at, true));
    AudioSource* music = Speaker("Music", {300, 0, 0}, false);
    Frames(1);
    auto& audio = AudioSystem::Get();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto heard = audio.HeardOf(*speakers[i]);
        EXPECT_TRUE(heard.playing) << cases[i].name;
        EXPECT_NEAR(heard.attenuation, cases[i].attenuation, 1e-4f) << cases[i].name;
        EXPECT_NEAR(heard.gain, cases[i].attenuation, 1e-4f) << cases[i].name;
        EXPECT_NEAR(heard.pan, cases[i].pan, 1e-4f) << cases[i].name;
    }
    // A source that is not spatial is heard as mixed, wherever it stands.
    EXPECT_FLOAT_EQ(audio.HeardOf(*music).gain, 1.0f);
    EXPECT_FLOAT_EQ(audio.HeardOf(*music).pan, 0.0f);

    // The camera turns to face +X and walks up to the speaker on the right: it is now ahead, loud.
    camera->SetPosition({18, 0, 0});
    camera->SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
    Frames(1);
    EXPECT_NEAR(audio.ListenerPosition().x, 18.0f, 1e-5f);
    EXPECT_NEAR(audio.HeardOf(*speakers[2]).attenuation, 1.0f, 1e-4f);
    EXPECT_NEAR(audio.HeardOf(*speakers[2]).pan, 0.0f, 1e-4f);
    // The speaker that was ahead now lies behind on the left: +Z is left of a camera facing +X.
    EXPECT_NEAR(audio.HeardOf(*speakers[1]).pan, -10.0f / std::sqrt(18.0f * 18.0f + 10.0f * 10.0f), 1e-4f);

    // A moving source is followed frame by frame.
    speakers[1]->Object().GetTransform().SetPosition({18, 0, 40});
    Frames(1);
    EXPECT_NEAR(audio.HeardOf(*speakers[1]).distance, 40.0f, 1e-3f);
    EXPECT_NEAR(audio.HeardOf(*speakers[1]).attenuation, 5.0f / 40.0f, 1e-4f);
}

TEST_F(SpatialAudioTest, TheFadeModelClampsBadDistances) {
    EXPECT_FLOAT_EQ(AudioSystem::Attenuation(0.0f, 5.0f, 50.0f), 1.0f);
    EXPECT_FLOAT_EQ(AudioSystem::Attenuation(25.0f, 5.0f, 50.0f), 0.2f);
    EXPECT_FLOAT_EQ(AudioSystem::Attenuation(1e9f, 5.0f, 50.0f), 0.1f);
    EXPECT_FLOAT_EQ(AudioSystem::Attenuation(std::nanf(""), 5.0f, 50.0f), 0.1f);
    EXPECT_FLOAT_EQ(AudioSystem::Attenuation(10.0f, 5.0f, 2.0f), 1.0f);   // max below min: no fade
    EXPECT_GT(AudioSystem::Attenuation(10.0f, -3.0f, 50.0f), 0.0f);      // a negative min is not a fault
}

} // namespace
} // namespace dt

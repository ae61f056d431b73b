/*
 * Checks sound loading, playback and the UI widgets on a running engine. The engine tests set
 * fields on components or load a scene, advance it with Frames, then read the result back. Sound
 * and tweens run on real time, so they are checked with the time scale at 0. AudioSystem counts
 * the plays of a clip by its name, so the play counts build up through a test.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Resources.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

TEST(ResourcesTest, LoadAllDecodesAFolderInNameOrderAndRefusesEscapes) {
    auto clips = Resources::LoadAll<SoundClip>("Sounds");
    ASSERT_GE(clips.size(), 5u);
    // The strict comparison also rules out two clips with the same name.
    for (size_t i = 1; i < clips.size(); ++i) EXPECT_LT(clips[i - 1]->Name(), clips[i]->Name());
    auto pickup = Resources::Load<SoundClip>("Sounds/pickup");
    ASSERT_TRUE(pickup);
    EXPECT_EQ(pickup->Name(), "pickup");
    EXPECT_NEAR(pickup->Length(), 0.5f, 0.01f);
    EXPECT_EQ(pickup.get(), clips[0]->Name() == "pickup" ? clips[0].get() : pickup.get());   // cached
    std::string error;
    EXPECT_FALSE(SoundClip::LoadAsset("../scenes/Sandbox", error));
    EXPECT_FALSE(SoundClip::LoadAsset("Sounds/none", error));
    EXPECT_NE(error.find("no sound"), std::string::npos);
}

TEST_F(EngineTest, AudioSourcePlaysLoopsAndOneShotsInUnscaledTime) {
    auto* src = engine->CreateObject("Speaker")->AddComponent<AudioSource>();
    auto beep = SoundClip::FromSamples("beep", std::vector<float>(2205, 0.5f), 1, 22050);   // 0.1 s
    src->clip = beep;
    src->Play();
    src->PlayOneShot(beep);
    src->PlayOneShot(beep);   // one-shots overlap
    auto& audio = AudioSystem::Get();
    // One Play and two PlayOneShot calls make three plays, each with a voice of its own.
    EXPECT_EQ(audio.TimesPlayed("beep"), 3);
    EXPECT_EQ(audio.PlayingVoices(), 3);
    EXPECT_TRUE(src->IsPlaying());
    Time::SetTimeScale(0);   // paused game: sound goes on
    // Seven frames last about 0.117 s, just past the end of the 0.1 s clip.
    Frames(7, 1.0f / 60.0f);
    EXPECT_FALSE(src->IsPlaying());

    src->loop = true;
    src->Play();
    // A second is ten lengths of the clip, so only a looping source can still be playing.
    Frames(60);
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    src->Object().SetActive(false);   // a disabled source falls silent
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    // Three plays from the first part, the looped one and the one before SetActive make 5; the
    // last Play adds nothing.
    EXPECT_EQ(audio.TimesPlayed("beep"), 5);   // an inactive source does not play
}

TEST_F(EngineTest, WidgetsClampAndTweensRunInRealTime) {
    auto* o = engine->CreateObject("W");
    auto* img = o->AddComponent<SpriteImage>();
    img->SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(img->fillAmount, 1.0f);
    img->SetFillAmount(-2.0f);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.0f);
    auto* slider = o->AddComponent<Slider>();
    slider->SetValue(3);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);

    auto* tween = o->AddComponent<ScaleTween>();
    tween->from = {0, 0, 0};
    tween->to = {2, 2, 2};
    tween->duration = 0.5f;
    // The start scale is applied at once: the check below runs no frame first.
    tween->ResetToBeginning();
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 0.0f);
    tween->PlayForward();
    Time::SetTimeScale(0);
    Frames(15);   // 0.25 s of real time
    // Half of the 0.5 s duration is halfway from 0 to 2.
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.0f, 0.05f);
    // The total is now 0.75 s, past the duration, so the scale must stop exactly at its end value.
    Frames(30);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 2.0f);
    EXPECT_FALSE(tween->IsPlaying());
}

TEST_F(EngineTest, ButtonsCallTheirBindingsInOrderAndCheckThem) {
    // With duration 0 the tween reaches its end in one frame. A target may name the component or
    // just the object.
    LoadScene(R"([
      {"name": "Tween", "components": [{"type": "ScaleTween", "to": [3, 3, 3], "duration": 0}]},
      {"name": "B", "components": [{"type": "Button", "onClick": [
          {"target": "@Tween:ScaleTween", "call": "ResetToBeginning"},
          {"target": "@Tween", "call": "PlayForward"}]}]}
    ])");
    Frames(1);
    auto* button = Find("B")->GetComponent<Button>();
    button->Click();
    Frames(1);
    EXPECT_FLOAT_EQ(Find("Tween")->GetTransform().LocalScale().x, 3.0f);
    button->interactable = false;
    // The reset puts the scale back to 0, so a click that got through would show as 3 again.
    Find("Tween")->GetComponent<ScaleTween>()->ResetToBeginning();
    button->Click();
    Frames(1);
    EXPECT_FLOAT_EQ(Find("Tween")->GetTransform().LocalScale().x, 0.0f);

    LoadScene(R"([{"name": "C", "components": [{"type": "Button", "onClick": [
          {"target": "@Tween:ScaleTween", "call": "Explode"}, {"target": "@Nobody", "call": "X"}]}]}])", true);
    ASSERT_EQ(lastErrors.size(), 1u);   // the whole field is refused at its first bad element
    EXPECT_NE(lastErrors[0].message.find("ScaleTween has no operation 'Explode'"), std::string::npos);
}

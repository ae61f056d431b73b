/*
 * Checks a roadside prop that is kinematic until a car comes near, makes a sound when hit, and is
 * removed five seconds after the first hit. PropScene builds the ground, the cone, a sign and a
 * car; tests then either drive or teleport the car through the physics, or call Hit to deliver a
 * contact directly. The last test covers Rotateobject, which needs none of that scene.
 */
#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/ActivateOnCollision.h"
#include "game/traffic/Rotateobject.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// A cone (kinematic, own box collider) under a holder with a sign beside it, and a car box on
// the ground 6 m away.
Json PropScene(const std::string& carTag, bool withHolder) {
    // Without a holder the field is null and only the cone is removed; with "@Corner" the parent
    // goes, taking the sign with it.
    Json prop = {{"name", "Cone"},
                 {"position", {0, 0.4, 0}},
                 {"components",
                  {{{"type", "Rigidbody"}, {"mass", 5}, {"isKinematic", true}},
                   {{"type", "BoxCollider"}, {"size", {0.5, 0.8, 0.5}}},
                   {{"type", "ActivateOnCollision"}, {"triggerRadius", 1.5}, {"holder", withHolder ? Json("@Corner") : Json()}}}},
                 {"children", {{{"name", "Stripe"}}}}};
    return Json{{"format", 1},
                {"objects",
                 {{{"name", "Ground"}, {"components", {{{"type", "PlaneCollider"}}}}},
                  {{"name", "Corner"}, {"children", {prop, {{"name", "Sign"}}}}},
                  {{"name", "Car"},
                   {"tag", carTag},
                   {"position", {0, 0.6, -6}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"mass", 1000}}, {{"type", "BoxCollider"}, {"size", {1.8, 1.0, 4}}}}}}}}};
}

class PropTest : public EngineTest {
protected:
    ActivateOnCollision& Prop() { return *Find("Corner/Cone")->GetComponent<ActivateOnCollision>(); }
    Rigidbody& Body(const char* path) { return *Find(path)->GetComponent<Rigidbody>(); }
    int HitsPlayed() {
        int n = 0;
        // The sum over all five clips counts a hit whichever clip was played.
        for (const char* clip : {"hit1", "hit2", "hit3", "hit4", "hit5"}) n += AudioSystem::Get().TimesPlayed(clip);
        return n;
    }
    // The car's box touching the prop, as the physics reports it.
    void Hit() {
        // Calls the handler itself, so the car stays where it is and a test can set the exact
        // frame of each hit.
        Collision c;
        c.collider = Find("Car")->GetComponent<Collider>();
        c.rigidbody = &Body("Car");
        Prop().OnCollisionEnter(c);
    }
};

} // namespace

TEST_F(PropTest, ACarDrivingInMakesThePropLooseHitsItAndItGoesFiveSecondsLater) {
    LoadScene(PropScene("AICars", false).dump());
    Frames(2);
    ASSERT_TRUE(Prop().triggerCol);
    EXPECT_FALSE(Prop().hitClips.empty());
    EXPECT_TRUE(Prop().aSource);
    Body("Car").SetVelocity(Vector3(0, 0, 8));
    int frames = 0;
    // The car's front is at z = -4 and the cone's near face at -0.25, so 3.75 m at 8 m/s takes
    // about 28 frames. The limit of 120 keeps a miss from looping forever.
    while (!Prop().active && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(Prop().active) << "the car never touched the cone";
    EXPECT_FALSE(Body("Corner/Cone").isKinematic);
    EXPECT_FALSE(Prop().triggerCol);
    EXPECT_EQ(Find("Corner/Cone")->GetComponent<SphereCollider>(), nullptr);
    EXPECT_GE(HitsPlayed(), 1);

    // Looks on both sides of the five seconds: the cone is still there at 4.8 s and gone at 5.1 s.
    Frames(4.8f * 60);
    ASSERT_NE(Find("Corner/Cone"), nullptr);
    Frames(0.3f * 60);
    EXPECT_EQ(Find("Corner/Cone"), nullptr);
    EXPECT_EQ(Find("Corner/Cone/Stripe"), nullptr);
    EXPECT_NE(Find("Corner/Sign"), nullptr);   // no holder: only the prop and what is under it
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PropTest, OnlyCarTagsLoosenTheProp) {
    struct Case { const char* tag; bool loose; };
    for (const Case& c : {Case{"AICars", true}, Case{"Player", true}, Case{"Car", false}, Case{"Untagged", false}}) {
        LoadScene(PropScene(c.tag, false).dump());
        Frames(2);
        // Inside the sphere, clear of the cone's own box.
        Body("Car").Teleport(Vector3(0, 0.6, -2.3), Quaternion(1, 0, 0, 0));
        Frames(3);
        EXPECT_EQ(!Body("Corner/Cone").isKinematic, c.loose) << c.tag;
        EXPECT_EQ(!Prop().triggerCol, c.loose) << c.tag;
        EXPECT_FALSE(Prop().active) << c.tag;
        engine->ClearScene();
    }
}

TEST_F(PropTest, EveryHitSoundsAndOnlyTheFirstStartsTheCountdownOfTheHolder) {
    LoadScene(PropScene("Player", true).dump());
    Frames(1);
    Hit();
    Frames(60);
    Hit();
    Frames(60);
    Hit();
    EXPECT_EQ(HitsPlayed(), 3);
    // The hits fall at 0, 1 and 2 s, so this reaches 4.8 s after the first. If later hits
    // restarted the countdown, the holder would last until 7 s.
    Frames(2.8f * 60);
    ASSERT_NE(Find("Corner"), nullptr);
    Frames(0.3f * 60);
    EXPECT_EQ(Find("Corner"), nullptr);   // the holder, with the prop and the sign
    EXPECT_EQ(Find("Corner/Sign"), nullptr);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PropTest, TheCountdownStandsStillAtTimeScaleZero) {
    LoadScene(PropScene("Player", false).dump());
    Frames(1);
    Hit();
    Time::SetTimeScale(0.0f);
    // Ten seconds' worth of frames, twice the countdown, pass without any game time.
    Frames(600);
    EXPECT_NE(Find("Corner/Cone"), nullptr);
    Time::SetTimeScale(1.0f);
    // The full five seconds are still to run; the two extra frames allow for rounding.
    Frames(5 * 60 + 2);
    EXPECT_EQ(Find("Corner/Cone"), nullptr);
}

TEST_F(PropTest, WithoutHitClipsPropsAreSilentAndStillGo) {
    // An asset root whose Resources has no HitClips folder.
    const auto root = std::filesystem::temp_directory_path() / ("dt_props_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Resources" / "Sounds");
    const std::string saved = Assets::Root();
    // The root is changed before the scene loads so that the prop looks for its clips there. It is
    // global, so it is put back at the end for the tests that follow.
    Assets::SetRoot(root.string());
    LoadScene(PropScene("AICars", false).dump());
    Frames(1);
    EXPECT_TRUE(Prop().hitClips.empty());
    EXPECT_FALSE(Prop().aSource);
    EXPECT_EQ(Find("Corner/Cone")->GetComponent<AudioSource>(), nullptr);
    Hit();
    Hit();
    Frames(5 * 60 + 2);
    EXPECT_EQ(Find("Corner/Cone"), nullptr);
    EXPECT_EQ(HitsPlayed(), 0);
    EXPECT_EQ(Errors(), 0);
    Assets::SetRoot(saved);
    std::filesystem::remove_all(root);
}

TEST_F(PropTest, RotateobjectTurnsAtItsSpeedFromARandomStart) {
    LoadScene(R"([
      { "name": "A", "components": [ { "type": "Rotateobject", "speed": 90 } ] },
      { "name": "B", "components": [ { "type": "Rotateobject", "speed": 90 } ] },
      { "name": "Still", "components": [ { "type": "Rotateobject", "speed": 0 } ] } ])");
    Frames(1);
    auto yaw = [&](const char* p) { return Find(p)->GetTransform().LocalEulerAngles().y; };
    const float a = yaw("A"), b = yaw("B"), still = yaw("Still");
    EXPECT_GT(std::abs(a - b), 0.01f);   // two draws, not one angle for both
    Frames(60);   // one second: a quarter turn
    // Adding 360 before fmod handles the wrap: a start of 300 ends at 30, and 30 - 300 + 360 = 90.
    EXPECT_NEAR(std::fmod(yaw("A") - a + 360.0f, 360.0f), 90.0f, 0.05f);
    EXPECT_NEAR(std::fmod(yaw("B") - b + 360.0f, 360.0f), 90.0f, 0.05f);
    EXPECT_NEAR(yaw("Still"), still, 1e-4f);
    // Even at speed 0 the object is given a random starting angle.
    EXPECT_GT(still, 0.0f);
}

// A car's sounds on the real Bullet world: the engine note through the gears, the tyres'
// squeal when they slide, and crash knocks by how hard the car hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/ImpactSound.h"
#include "engine/vehicle/TyreSound.h"
#include "engine/vehicle/VehicleController.h"
#include "tests/engine/vehicle/VehicleTestScenes.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

// Loads a car whose engine, tyre and crash sounds play from three scene objects, Car, Tyres and
// Knocks, then drives it through input axes. Each test lets the car settle for 30 steps, sets
// axes, steps on, and compares the sound components with the audio sources or with what the audio
// system recorded. An axis holds its value until it is set again, so a test that changes phase has
// to release the earlier ones.
class CarSoundsTest : public test::EngineTest {
protected:
    // Text in more is pasted after the last object, so it must begin with a comma. The wheel
    // visuals are objects created after the load, since the scene text has none, and are hooked up
    // before the first step.
    void LoadCar(const std::string& more = "") {
        LoadScene(std::string("[") + test::GroundJson() + "," +
                  test::CarJson("Car", "Player", "[0, 0, 0]", "[0, 0, 0]",
                                R"(, {"type": "VehicleInput"},
                                   {"type": "EngineSound", "engineClip": "Sounds/engine_small", "gearCount": 5},
                                   {"type": "ImpactSound", "source": "@Knocks:AudioSource",
                                    "clips": ["Sounds/impact_light", "Sounds/impact_medium", "Sounds/impact_heavy"]})") +
                  R"(, {"name": "Knocks", "components": [{"type": "AudioSource"}]},
                     {"name": "Tyres", "components": [{"type": "TyreSound", "car": "@Car:VehicleController",
                                                       "squealClip": "Sounds/tyre_squeal"}]})" +
                  more + "]");
        // Drawn wheels, as every car in the game has: placing them must not cost the wheels their grip.
        for (int i = 0; i < Car().WheelCount(); ++i)
            Car().wheels[static_cast<std::size_t>(i)].visual = &engine->CreateObject("Wheel" + std::to_string(i))->GetTransform();
    }
    // At 0.02 s a frame, 50 steps are one second.
    void Steps(int n) { Frames(n, 0.02f); }
    VehicleController& Car() { return *Find("Car")->GetComponent<VehicleController>(); }
    // Inside the fixture and its tests this name hides the class; write dt::Engine to mean the
    // type.
    EngineSound& Engine() { return *Find("Car")->GetComponent<EngineSound>(); }
    TyreSound& Tyres() { return *Find("Tyres")->GetComponent<TyreSound>(); }
    ImpactSound& Knocks() { return *Find("Car")->GetComponent<ImpactSound>(); }
};

TEST_F(CarSoundsTest, EnginePitchAndVolumeClimbThroughEachGearAndFallAtTheChangeUp) {
    LoadCar();
    Steps(30);
    // The scene text gives Car no AudioSource, so finding one here also shows that it was added at
    // run time.
    AudioSource* source = Find("Car")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->clip->Name(), "engine_small");
    const float idlePitch = source->pitch;
    EXPECT_FLOAT_EQ(idlePitch, Engine().lowPitch);

    Input::SetAxis("throttle", 1.0f);
    int changes = 0, gear = Engine().CurrentGear();
    float pitch = source->pitch, volume = source->volume, top = pitch;
    // Stops at the third change up; 900 steps, or 18 s, is only the limit for a car that never
    // gets there.
    for (int i = 0; i < 900 && changes < 3; ++i) {
        Steps(1);
        const float p = source->pitch, v = source->volume;
        EXPECT_FLOAT_EQ(p, Engine().pitch);
        EXPECT_NEAR(AudioSystem::Get().HeardOf(*source).gain, v, 1e-6f);   // the mix plays what the car says
        // gear, pitch and volume still hold the previous step's values here, so they may only be
        // updated after these checks. A change down would land in the else branch and be held to
        // the rule for staying in gear.
        if (Engine().CurrentGear() > gear) {
            ++changes;
            EXPECT_LT(p, pitch - 0.3f) << "the revs drop at the change into gear " << Engine().CurrentGear();
            EXPECT_LT(v, volume) << Engine().CurrentGear();
            EXPECT_GT(p, idlePitch) << "a higher gear starts a little higher";
        } else {
            EXPECT_GE(p, pitch - 0.01f) << "in gear " << gear << " the note climbs with the speed";
        }
        gear = Engine().CurrentGear();
        top = std::max(top, p);
        pitch = p;
        volume = v;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_GT(top, idlePitch + 0.5f);
}

TEST_F(CarSoundsTest, TyresSquealInAHardTurnAndNotOnTheStraight) {
    LoadCar();
    Steps(30);
    Input::SetAxis("throttle", 1.0f);
    float worst = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        worst = std::max(worst, Tyres().loudness);
    }
    ASSERT_GT(Car().ForwardSpeed(), 15.0f);
    for (int i = 0; i < Car().WheelCount(); ++i) EXPECT_TRUE(Car().WheelGrounded(i)) << i;
    // worst carries on into the turn, so it must be exactly zero here; otherwise the later check
    // could pass on noise from the straight.
    EXPECT_EQ(worst, 0.0f);
    EXPECT_EQ(AudioSystem::Get().TimesPlayed("tyre_squeal"), 0);

    Input::SetAxis("steer", 1.0f);   // full lock at speed: the tyres let go
    Input::SetAxis("handbrake", 1.0f);
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        worst = std::max(worst, Tyres().loudness);
    }
    EXPECT_GT(worst, 0.2f);
    EXPECT_GE(AudioSystem::Get().TimesPlayed("tyre_squeal"), 1);

    // Stopped, the squeal goes quiet.
    Input::SetAxis("steer", 0.0f);
    Input::SetAxis("handbrake", 0.0f);
    Input::SetAxis("throttle", 0.0f);
    Input::SetAxis("brake", 1.0f);
    // Six seconds. VehicleInput by default turns a brake held past standstill into reverse, so the
    // car can be backing up straight by the end, and that must be silent too.
    Steps(300);
    EXPECT_EQ(Tyres().loudness, 0.0f);
    EXPECT_FALSE(Find("Tyres")->GetComponent<AudioSource>()->IsPlaying());
}

TEST_F(CarSoundsTest, CrashesKnockLouderTheHarderTheyHit) {
    // A wall 40 m ahead.
    LoadCar(R"(, {"name": "Wall", "position": [0, 1, 40], "components": [{"type": "BoxCollider", "size": [30, 2, 1]}]})");
    // The wall's near face is at z = 40 - 0.5 = 39.5 and the car's box reaches 2.1 m ahead of its
    // origin, so a straight run makes contact at about z = 37.4.
    Steps(30);
    Input::SetAxis("throttle", 1.0f);
    Steps(250);
    ASSERT_GE(Knocks().hits, 1);
    const auto& history = AudioSystem::Get().History();
    // Searching from the newest entry finds the latest knock. Sources are recorded by object name,
    // which is why the knocks need an object apart from the engine's.
    auto last = std::find_if(history.rbegin(), history.rend(), [](const auto& r) { return r.source == "Knocks"; });
    ASSERT_NE(last, history.rend());
    EXPECT_NE(last->clip, "impact_light") << "a car at speed into a wall is more than a tap (" << Knocks().lastImpulse << " N s)";
    EXPECT_GE(Knocks().lastImpulse, Knocks().lightImpulse);

    // Strength on a log scale between the light and heavy impulses; softer is silent.
    const ImpactSound& k = Knocks();
    // Below the light impulse the strength goes negative and is not clamped to 0, because 0 is
    // already the softest knock that sounds.
    EXPECT_LT(k.StrengthOf(100.0f), 0.0f);
    EXPECT_FLOAT_EQ(k.StrengthOf(k.lightImpulse), 0.0f);
    // The geometric mean is the middle of a log scale: with limits of 1000 and 16000, say, it is
    // 4000, and log 4 / log 16 = 0.5.
    EXPECT_NEAR(k.StrengthOf(std::sqrt(k.lightImpulse * k.heavyImpulse)), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(k.StrengthOf(1e9f), 1.0f);
    // A NaN impulse must come out as a real negative number, hence silent; a NaN result would fail
    // this comparison.
    EXPECT_LT(k.StrengthOf(std::nanf("")), 0.0f);
}

} // namespace
} // namespace dt

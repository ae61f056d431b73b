/*
 * Tests the traffic signals at two levels. A table of times goes straight into the static PhaseAt,
 * with no scene at all; the other tests build a junction as JSON, load it, step it frame by frame
 * and read the heads' states and lamp colours back from their components. The step counts take 60
 * frames as one second of game time. The helpers dereference whatever their path lookup finds, so
 * a scene has to be loaded before they are called.
 */
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/traffic/TrafficLight.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Two heads of one junction: the cross road's head half a cycle (green + amber) later. The
// north head may lack its red lamp.
Json Junction(bool northRedLamp = true) {
    auto head = [&](const char* name, float offset) {
        Json lamps = Json::array();
        // These names are the last part of the "@Junction/..." references below and of the paths
        // Lamp() looks up, so the three must change together.
        for (const char* lamp : {"Green", "Amber", "Red"})
            lamps.push_back({{"name", lamp}, {"components", {{{"type", "MeshRenderer"}}}}});
        // Without northRedLamp only the North head's reference turns null; its Red lamp object
        // stays in the scene.
        return Json{{"name", name},
                    {"components",
                     {{{"type", "TrafficLight"}, {"greenSeconds", 4}, {"amberSeconds", 1}, {"redSeconds", 5},
                       {"offsetSeconds", offset},
                       {"greenLamp", std::string("@Junction/") + name + "/Green"},
                       {"amberLamp", std::string("@Junction/") + name + "/Amber"},
                       {"redLamp", northRedLamp || std::string(name) != "North" ? Json(std::string("@Junction/") + name + "/Red") : Json()}}}},
                    {"children", lamps}};
    };
    // East starts 5 s in, where its red begins, while North starts green. When North turns red at
    // 5 s, East is at 10 s and wraps to green.
    return Json{{"format", 1}, {"objects", {{{"name", "Junction"}, {"children", {head("North", 0), head("East", 5)}}}}}};
}

class TrafficLightTest : public EngineTest {
protected:
    TrafficLight& Head(const char* name) { return *Find(std::string("Junction/") + name)->GetComponent<TrafficLight>(); }
    Color Lamp(const char* head, const char* lamp) {
        return Find(std::string("Junction/") + head + "/" + lamp)->GetComponent<MeshRenderer>()->color;
    }
};

} // namespace

TEST(TrafficLightPhase, FollowsGreenAmberRedAndWrapsRound) {
    struct Case { float t; SignalState want; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Times outside one cycle wrap: 1004.5 is 100 cycles of 10 s plus 4.5, so amber; -0.5 lands on
    // 9.5, red; -5.5 lands on 4.5, amber. NaN has no place in the cycle and must give red.
    for (const Case& c : {Case{0, SignalState::Green}, Case{3.99f, SignalState::Green}, Case{4, SignalState::Amber},
                          Case{4.99f, SignalState::Amber}, Case{5, SignalState::Red}, Case{9.99f, SignalState::Red},
                          Case{10, SignalState::Green}, Case{1004.5f, SignalState::Amber},
                          Case{-0.5f, SignalState::Red}, Case{-5.5f, SignalState::Amber}, Case{nan, SignalState::Red}})
        EXPECT_EQ(TrafficLight::PhaseAt(c.t, 4, 1, 5), c.want) << c.t;
    // A cycle of no length, and negative phases, which count as none.
    EXPECT_EQ(TrafficLight::PhaseAt(3, 0, 0, 0), SignalState::Red);
    // With the green of -4 taken as 0, amber runs from 0 to 1 and red from 1 to 6.
    EXPECT_EQ(TrafficLight::PhaseAt(0.5f, -4, 1, 5), SignalState::Amber);
    EXPECT_EQ(TrafficLight::PhaseAt(3, -4, 1, 5), SignalState::Red);
}

TEST_F(TrafficLightTest, TheCrossRoadShowsRedWhileTheOtherHasGreenOrAmber) {
    LoadScene(Junction().dump());
    int greenSeen = 0;
    for (int f = 0; f < 25 * 60; ++f) {
        Frames(1);
        const SignalState n = Head("North").state, e = Head("East").state;
        EXPECT_TRUE(n == SignalState::Red || e == SignalState::Red) << "frame " << f;
        if (n == SignalState::Green) ++greenSeen;
        // Only the lamp of the phase shown is lit.
        const TrafficLight& h = Head("North");
        EXPECT_EQ(Lamp("North", "Green"), n == SignalState::Green ? h.greenColor : h.offColor);
        EXPECT_EQ(Lamp("North", "Amber"), n == SignalState::Amber ? h.amberColor : h.offColor);
        EXPECT_EQ(Lamp("North", "Red"), n == SignalState::Red ? h.redColor : h.offColor);
        // Stop at the first bad frame, or one fault could be reported for all 1500.
        if (HasFailure()) break;
    }
    // The margin of 0.1 s lets the count be off by six frames, for rounding at the phase changes.
    EXPECT_NEAR(greenSeen / 60.0f, 12.0f, 0.1f);   // 4 s of green in each 10 s cycle: 0-4, 10-14, 20-24
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TrafficLightTest, SignalsStandStillWhileTheGameIsPaused) {
    LoadScene(Junction().dump());
    Frames(2 * 60);
    ASSERT_EQ(Head("North").state, SignalState::Green);
    Time::SetTimeScale(0.0f);
    Frames(30 * 60);
    EXPECT_EQ(Head("North").state, SignalState::Green);
    Time::SetTimeScale(1.0f);
    Frames(2.5f * 60);
    EXPECT_EQ(Head("North").state, SignalState::Amber);
}

TEST_F(TrafficLightTest, AMissingLampLogsAnErrorAndTheOtherHeadsGoOn) {
    LoadScene(Junction(false).dump(), true);
    Frames(12 * 60);
    EXPECT_GE(Errors("redLamp"), 1);
    // With its 5 s offset East stands at 17 s, which is 7 s into its cycle: red, and well clear of
    // the changes at 5 and 10.
    EXPECT_EQ(Head("East").state, TrafficLight::PhaseAt(12.0f + 5.0f, 4, 1, 5));
    EXPECT_EQ(Lamp("East", "Red"), Head("East").state == SignalState::Red ? Head("East").redColor : Head("East").offColor);
}

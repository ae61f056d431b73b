// GameUIController (needle, gear label, control sets), ScoreTextScript and Lever.
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "game/drive/GameUIController.h"
#include "game/drive/VRGame.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// True when two rotations are the same turn (either sign of the quaternion).
bool SameRotation(const Quaternion& a, const Quaternion& b) { return std::fabs(glm::dot(a, b)) > 0.99999f; }

class HudTest : public EngineTest {
protected:
    GameUIController* LoadHud(const std::string& angles = "[-132, 132]", float nStep = 0.5f) {
        LoadScene(R"([{"name": "HUD", "components": [{"type": "GameUIController",
            "controlsContainer": "@HUD/Controls", "accelerometerControls": "@HUD/Tilt",
            "simpleControls": "@HUD/Touch", "gearLabel": "@HUD/Gear:TextLabel",
            "distanceLabel": "@HUD/Distance:TextLabel", "speedometerSprite": "@HUD/Needle",
            "speedometerAngles": )" + angles + R"(, "nStep": )" + std::to_string(nStep) + R"(}],
          "children": [{"name": "Controls", "active": false}, {"name": "Tilt", "active": false},
                       {"name": "Touch"}, {"name": "Needle"},
                       {"name": "Gear", "components": [{"type": "TextLabel"}]},
                       {"name": "Distance", "components": [{"type": "TextLabel"}]}]}])");
        return Find("HUD")->GetComponent<GameUIController>();
    }
    std::string Text(const std::string& path) { return Find(path)->GetComponent<TextLabel>()->text; }
};

} // namespace

TEST_F(HudTest, GearLabelAroundTheParkBand) {
    struct Case { float nStep; float speed; int gear; const char* text; };
    const Case cases[] = {
        {0.5f, -0.6f, 2, "R"}, {0.5f, -0.5f, 2, "3"},   // -nStep itself shows the gear
        {0.5f, -0.49f, 2, "P"}, {0.5f, 0.2f, 4, "P"}, {0.5f, 0.0f, 1, "P"},
        {0.5f, 0.5f, 0, "1"},                            // nStep itself shows the gear, 0 as 1
        {0.5f, 12.0f, 3, "4"},
        {0.0f, 0.0f, 0, "1"},                            // no park band at all
        {0.5f, 1.0f, 2147483647, "2147483647"},          // the 1-based number saturates
    };
    for (const Case& c : cases) {
        GameUIController* hud = LoadHud("[-132, 132]", c.nStep);
        hud->UpdateGearLabel(c.gear, c.speed);
        EXPECT_EQ(Text("HUD/Gear"), c.text) << "speed " << c.speed << " gear " << c.gear << " nStep " << c.nStep;
        engine->DestroyImmediate(Find("HUD"));
    }
}

TEST_F(HudTest, NeedleBoundsWithBothOrdersOfTheAngles) {
    struct Case { const char* angles; float speed; float degrees; };
    const Case cases[] = {
        // x > y: the needle sweeps from x at standstill down to y.
        {"[132, -132]", 0, 132}, {"[132, -132]", 44, 0}, {"[132, -132]", 10, 102},
        {"[132, -132]", 88, -132}, {"[132, -132]", 300, -132}, {"[132, -132]", -5, 132},
        // x < y (the default): the lower bound is tested first, so only the two bounds show.
        {"[-132, 132]", 0, 132}, {"[-132, 132]", 50, 132}, {"[-132, 132]", -87, 132},
        {"[-132, 132]", -88, -132}, {"[-132, 132]", -200, -132},
    };
    for (const Case& c : cases) {
        GameUIController* hud = LoadHud(c.angles);
        hud->UpdateSpeedometer(c.speed);
        EXPECT_TRUE(SameRotation(Find("HUD/Needle")->GetTransform().LocalRotation(), math::Euler(0, 0, c.degrees)))
            << c.angles << " speed " << c.speed << ": z " << Find("HUD/Needle")->GetTransform().LocalEulerAngles().z;
        engine->DestroyImmediate(Find("HUD"));
    }
}

TEST_F(HudTest, DistanceLabelAndControlSetButtons) {
    GameUIController* hud = LoadHud();
    EXPECT_EQ(GameUIController::Instance.Get(), hud);
    hud->UpdateDistanceLabel(-17);
    EXPECT_EQ(Text("HUD/Distance"), "-17");

    ASSERT_TRUE(Engine::CallOperation(*hud, "OpenControlsChooser"));
    EXPECT_TRUE(Find("HUD/Controls")->ActiveSelf());
    ASSERT_TRUE(Engine::CallOperation(*hud, "SelectAcceleration"));
    EXPECT_FALSE(Find("HUD/Touch")->ActiveSelf());
    EXPECT_TRUE(Find("HUD/Tilt")->ActiveSelf());
    ASSERT_TRUE(Engine::CallOperation(*hud, "SelectSimpleControls"));
    EXPECT_TRUE(Find("HUD/Touch")->ActiveSelf());
    EXPECT_FALSE(Find("HUD/Tilt")->ActiveSelf());
    ASSERT_TRUE(Engine::CallOperation(*hud, "CloseControlsChooser"));
    EXPECT_FALSE(Find("HUD/Controls")->ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(HudTest, ScoreTextFadesOverItsTimeAndDriftsAFixedStepPerFrame) {
    LoadScene(R"([{"name": "Pop", "components": [{"type": "TextLabel"}, {"type": "ScoreTextScript", "fadeTime": 1}]}])");
    Ref<SceneObject> pop(Find("Pop"));
    auto label = [&] { return pop->GetComponent<TextLabel>(); };

    Frames(1, 0.125f);   // first tick: full opacity, first step taken
    EXPECT_FLOAT_EQ(label()->opacity, 1.0f);
    const Vector3 step = pop->GetTransform().Position();
    EXPECT_GE(step.y, 0.1f * 0.125f);
    EXPECT_LE(step.y, 0.4f * 0.125f);
    EXPECT_LE(std::fabs(step.x), 0.5f * 0.125f);

    Frames(1, 0.0625f);   // a shorter frame drifts by the same step
    EXPECT_NEAR(glm::distance(pop->GetTransform().Position(), 2.0f * step), 0.0f, 1e-6f);
    Frames(7, 0.0625f);   // 0.5 s of game time after the first tick
    EXPECT_FLOAT_EQ(label()->opacity, 0.5f);

    Frames(7, 0.0625f);   // 0.9375 s: still there
    ASSERT_TRUE(pop);
    Frames(1, 0.0625f);   // 1 s: gone at the end of this frame
    EXPECT_FALSE(pop);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(HudTest, LeverHandsItsPictureToTheDrivingGame) {
    LoadScene(R"([{"name": "Game", "components": [{"type": "VRGame"}]},
                  {"name": "Key", "components": [{"type": "SpriteImage"}, {"type": "Lever"}]}])");
    Frames(1);
    EXPECT_EQ(VRGame::Instance->keySprite.Get(), Find("Key")->GetComponent<SpriteImage>());
    EXPECT_EQ(Errors(), 0);
}

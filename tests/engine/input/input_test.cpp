#include "engine/input/Input.h"
#include "engine/input/InputShortcut.h"
#include "engine/input/TouchAxis.h"
#include "engine/ui/Widgets.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

TEST_F(EngineTest, OnScreenPedalsHoldTheirAxisWhilePressed) {
    LoadScene(R"([
      {"name": "Gas", "components": [
        {"type": "TouchAxis", "axis": "throttle", "value": 1},
        {"type": "Button", "onPress": [{"target": "@Gas:TouchAxis", "call": "Press"}],
                           "onRelease": [{"target": "@Gas:TouchAxis", "call": "Release"}]}]},
      {"name": "Left", "components": [{"type": "TouchAxis", "axis": "steer", "value": -1}]}
    ])");
    Frames(1);
    auto* gas = Find("Gas")->GetComponent<Button>();
    gas->Press();
    Frames(3);
    EXPECT_FLOAT_EQ(Input::GetAxis("throttle"), 1.0f);
    gas->Release();
    EXPECT_FLOAT_EQ(Input::GetAxis("throttle"), 0.0f);

    auto* left = Find("Left")->GetComponent<TouchAxis>();
    left->Press();
    EXPECT_FLOAT_EQ(Input::GetAxis("steer"), -1.0f);
    Find("Left")->SetActive(false);   // a control that goes away lets go
    EXPECT_FLOAT_EQ(Input::GetAxis("steer"), 0.0f);
}

TEST_F(EngineTest, ShortcutsCallTheirOperationsOncePerPress) {
    LoadScene(R"([
      {"name": "Tween", "components": [{"type": "ScaleTween", "to": [2, 2, 2], "duration": 0}]},
      {"name": "Keys", "components": [{"type": "InputShortcut", "button": "camera",
                                       "onPressed": [{"target": "@Tween:ScaleTween", "call": "PlayForward"}]}]}
    ])");
    Frames(1);
    auto* tween = Find("Tween")->GetComponent<ScaleTween>();
    Input::SetButton("camera", true);
    Frames(2);   // the shortcut runs after the tween this frame; the tween moves on the next
    EXPECT_FLOAT_EQ(Find("Tween")->GetTransform().LocalScale().x, 2.0f);
    tween->ResetToBeginning();
    Frames(5);   // still held: no new press
    EXPECT_FLOAT_EQ(Find("Tween")->GetTransform().LocalScale().x, 0.0f);
    Input::SetButton("camera", false);
    Input::SetButton("camera", true);
    Frames(2);
    EXPECT_FLOAT_EQ(Find("Tween")->GetTransform().LocalScale().x, 2.0f);
}

// A shortcut mirroring an on-screen button works only while that button shows and no panel on
// top of it does; a tap (focus lost) counts as one press.
TEST_F(EngineTest, ShortcutsFollowTheScreenTheyBelongTo) {
    LoadScene(R"([
      {"name": "Tween", "components": [{"type": "ScaleTween", "to": [2, 2, 2], "duration": 0}]},
      {"name": "HudButton", "active": false},
      {"name": "Pause", "active": false},
      {"name": "Keys", "components": [{"type": "InputShortcut", "button": "reset",
                                       "onlyWhileActive": "@HudButton", "notWhileActive": ["@Pause"],
                                       "onPressed": [{"target": "@Tween:ScaleTween", "call": "PlayForward"}]}]}
    ])");
    Frames(1);
    auto* tween = Find("Tween")->GetComponent<ScaleTween>();
    auto press = [&] {
        tween->ResetToBeginning();
        Input::Tap("reset");
        Frames(2);
        return Find("Tween")->GetTransform().LocalScale().x == 2.0f;
    };
    EXPECT_FALSE(press());   // the button is not shown
    Find("HudButton")->SetActive(true);
    EXPECT_TRUE(press());
    EXPECT_FALSE(Input::GetButton("reset"));   // a tap holds nothing
    Find("Pause")->SetActive(true);
    EXPECT_FALSE(press());   // a panel covers it
}

// A required reference left unset in any of the HUD, selection, sound or balance behaviours:
// the operation stops with one error line naming class, operation, object and field, and the
// frame loop goes on with the other behaviours.
#include <functional>

#include "game/audio/VRAudioPlayer.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

struct Case {
    const char* components;   // the components of object "X"
    std::function<void(SceneObject&)> act;
    const char* expected;     // the start of the error line
};

std::function<void(SceneObject&)> Call(const char* type, const char* op) {
    return [=](SceneObject& x) { Engine::CallOperation(*x.FindComponent(type), op); };
}
// A caller's fault at an operation that takes arguments (VRGame calling the sound manager).
std::function<void(SceneObject&)> Guarded(const char* type, const char* op, std::function<void(SoundManagerBase&)> fn) {
    return [=](SceneObject& x) {
        auto& c = *static_cast<SoundManagerBase*>(x.FindComponent(type));
        Engine::Guard(&c, op, [&] { fn(c); });
    };
}
const std::function<void(SceneObject&)> kFirstFrame = [](SceneObject&) {};

class MissingReferenceTest : public EngineTest {
protected:
    MissingReferenceTest() {
        SoundManagerBase::resourceLoader = [](const std::string&) {
            return std::vector<SoundAsset>{{"Sounds/city", SoundClip::FromSamples("city", {0.0f}, 1, 100)}};
        };
    }
};

} // namespace

TEST_F(MissingReferenceTest, OneErrorLineNamesObjectClassAndFieldAndTheLoopGoesOn) {
    const Case cases[] = {
        {R"({"type": "GameUIController"})", Call("GameUIController", "OpenControlsChooser"),
         "GameUIController.OpenControlsChooser on 'X': field 'controlsContainer' is not set"},
        {R"({"type": "GameUIController", "controlsContainer": "@Other"})", Call("GameUIController", "SelectSimpleControls"),
         "GameUIController.SelectSimpleControls on 'X': field 'simpleControls' is not set"},
        {R"({"type": "Speedometer"})", kFirstFrame, "Speedometer.Update on 'X': field 'Car' is not set"},
        {R"({"type": "Rudder", "Car": "@Car"})", kFirstFrame, "Rudder.Update on 'X': field 'rudder' is not set"},
        {R"({"type": "Menu", "Modes": ["@Other"]})", Call("Menu", "Play"), "Menu.Play on 'X': field 'ChooseLevel' is not set"},
        {R"({"type": "VRSelect", "selectContainer": "@Other", "gameContainer": "@Other", "endGameContainer": "@Other",
             "selectItems": ["@Other"]})",
         kFirstFrame, "VRSelect.Start on 'X': field 'ControlsChooser' is not set"},
        {R"({"type": "ControlsChooser"})", Call("ControlsChooser", "CloseControlsChooser"),
         "ControlsChooser.CloseControlsChooser on 'X': field 'controlsContainer' is not set"},
        {R"({"type": "VRAudioPlayer"})",
         Guarded("VRAudioPlayer", "PlayLoopSound", [](SoundManagerBase& a) { a.PlayLoopSound(a.Sounds().at("city"), 0, ""); }),
         "VRAudioPlayer.PlayLoopSound on 'X': field 'loopSoundSource' is not set"},
        {R"({"type": "SoundPlayer", "sources": [null]})",
         Guarded("SoundPlayer", "MuteSounds", [](SoundManagerBase& a) { a.MuteSounds(true); }),
         "SoundPlayer.MuteSounds on 'X': field 'sources' is not set"},
        {R"({"type": "RewardedVideoController"})", kFirstFrame,
         "RewardedVideoController.OnCreate on 'X': field 'rewardAmountLabel' is not set"},
    };
    for (const Case& c : cases) {
        LoadScene(std::string(R"([{"name": "Other"},
            {"name": "Car", "components": [{"type": "VehicleController"}]},
            {"name": "X", "components": [)") + c.components + R"(]},
            {"name": "Probe", "components": [{"type": "TextLabel"}, {"type": "ScoreTextScript", "fadeTime": 100}]}])");
        c.act(*Find("X"));
        Frames(1);
        EXPECT_EQ(Errors(), 1) << c.expected;
        EXPECT_EQ(Errors(c.expected), 1) << c.expected;
        // The probe, ticked after X in the same frame, still ran its per-frame step.
        EXPECT_GT(Find("Probe")->GetTransform().Position().y, 0.0f) << c.expected;
        engine->ClearScene();
        Frames(1);
        Log::Clear();
    }
}

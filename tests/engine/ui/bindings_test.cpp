// Bindings that hand one argument to their operation: from the scene, from a slider dragged with
// the pointer, from a toggle; and the data errors of a binding that gets it wrong.
#include <gtest/gtest.h>

#include "engine/core/ButtonBinding.h"
#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/CanvasSystem.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

class ArgSink : public Behaviour {
public:
    float level = -1;
    bool on = false;
    std::string name;
    int pings = 0;
    static void Describe(TypeBuilder<ArgSink>& type) {
        type.Operation("SetLevel", &ArgSink::SetLevel);
        type.Operation("SetOn", &ArgSink::SetOn);
        type.Operation("SetName", &ArgSink::SetName);
        type.Operation("Ping", &ArgSink::Ping);
    }
    void SetLevel(float v) { level = v; }
    void SetOn(bool v) { on = v; }
    void SetName(const std::string& v) { name = v; }
    void Ping() { ++pings; }
};
DT_REGISTER_COMPONENT(ArgSink)

using BindingTest = test::EngineTest;

TEST_F(BindingTest, ScenesAndWidgetsHandTheirValueToTheOperation) {
    LoadScene(R"([
      {"name": "Sink", "components": [{"type": "ArgSink"}]},
      {"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1000, 500]}], "children": [
        {"name": "Buttons", "components": [{"type": "Button", "onClick": [
            {"target": "@Sink:ArgSink", "call": "SetName", "argument": "tilt"},
            {"target": "@Sink:ArgSink", "call": "SetLevel", "argument": 0.25},
            {"target": "@Sink:ArgSink", "call": "Ping"}]}]},
        {"name": "Bar", "components": [
            {"type": "UIRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [400, 40]},
            {"type": "Slider", "interactable": true,
             "onValueChanged": [{"target": "@Sink:ArgSink", "call": "SetLevel", "fromWidget": true}]}]},
        {"name": "Switch", "components": [{"type": "Toggle",
             "onValueChanged": [{"target": "@Sink:ArgSink", "call": "SetOn", "fromWidget": true},
                                {"target": "@Sink:ArgSink", "call": "SetLevel", "fromWidget": true}]}]}]}
    ])");
    Frames(1);
    ArgSink& sink = *Find("Sink")->GetComponent<ArgSink>();
    Find("UI/Buttons")->GetComponent<Button>()->Click();
    EXPECT_EQ(sink.name, "tilt");
    EXPECT_FLOAT_EQ(sink.level, 0.25f);
    EXPECT_EQ(sink.pings, 1);

    // The bar spans x 300..700 of a 1000x500 screen: press at 3/4, drag past the left end.
    auto& canvas = CanvasSystem::Of(*engine);
    Screen::SetSize(1000, 500);
    canvas.PointerDown(7, {600, 250});
    EXPECT_FLOAT_EQ(sink.level, 0.75f);
    canvas.PointerMove(7, {200, 260});
    EXPECT_FLOAT_EQ(sink.level, 0.0f);
    EXPECT_FLOAT_EQ(Find("UI/Bar")->GetComponent<Slider>()->value, 0.0f);
    canvas.PointerUp(7, {200, 260});
    canvas.PointerMove(7, {650, 250});   // let go: no more drag
    EXPECT_FLOAT_EQ(sink.level, 0.0f);

    // A toggle hands over its state; a number operation reads a flag as 0 or 1.
    Toggle& toggle = *Find("UI/Switch")->GetComponent<Toggle>();
    toggle.Flip();
    EXPECT_TRUE(sink.on);
    EXPECT_FLOAT_EQ(sink.level, 1.0f);
    toggle.SetIsOn(false);   // shows a state without calling anyone
    EXPECT_TRUE(sink.on);

    // Called with the wrong kind, or without its argument: one error line, nothing called.
    EXPECT_FALSE(Engine::CallOperation(sink, "SetName", OperationArg::Number(2)));
    EXPECT_FALSE(Engine::CallOperation(sink, "SetLevel"));
    EXPECT_EQ(sink.name, "tilt");
    EXPECT_EQ(Errors("takes a text, got a number"), 1);
    EXPECT_EQ(Errors("takes a number, got nothing"), 1);
}

TEST_F(BindingTest, ABindingMustGiveWhatItsOperationTakes) {
    struct Case {
        const char* binding;
        const char* error;
    };
    const Case cases[] = {
        {R"({"target": "@Sink:ArgSink", "call": "SetLevel"})", "'SetLevel' takes a number: give an argument or fromWidget"},
        {R"({"target": "@Sink:ArgSink", "call": "Ping", "argument": 1})", "'Ping' takes no argument"},
        {R"({"target": "@Sink:ArgSink", "call": "SetOn", "argument": true, "fromWidget": true})", "not both"},
        {R"({"target": "@Sink:ArgSink", "call": "SetName", "argument": [1]})", "a number, true or false, or a text"},
    };
    for (const Case& c : cases) {
        LoadScene(std::string(R"([{"name": "Sink", "components": [{"type": "ArgSink"}]},
            {"name": "B", "components": [{"type": "Button", "onClick": [)") + c.binding + "]}]}]",
                  true);
        ASSERT_FALSE(lastErrors.empty()) << c.binding;
        EXPECT_NE(lastErrors[0].message.find(c.error), std::string::npos) << lastErrors[0].message;
        for (SceneObject* root : engine->Roots()) engine->DestroyImmediate(root);
    }
}

} // namespace
} // namespace dt

#include "app/Demo.h"

#include <memory>

#include "app/CommandLine.h"
#include "app/Play.h"
#include "app/PointerClick.h"
#include "engine/adsdk/AdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/GameWindow.h"
#include "engine/ui/Widgets.h"
#include "game/autopilot/Autopilot.h"

namespace dt {
namespace {

// The badge: its own canvas above the game's, kept across scene loads.
SceneObject* MakeBadge(Engine& engine) {
    SceneObject* root = engine.CreateObject("AutopilotBadge");
    root->AddComponent<Canvas>()->sortingOrder = 1000;
    SceneObject* back = engine.CreateObject("Back", &root->GetTransform());
    auto* rect = back->AddComponent<UIRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.0f};   // bottom centre, clear of the HUD and the pedals
    rect->position = {0, 104};   // above the advert banner
    rect->size = {150, 34};
    back->AddComponent<Panel>()->color = {0.05f, 0.05f, 0.08f, 0.65f};
    SceneObject* label = engine.CreateObject("Label", &back->GetTransform());
    auto* labelRect = label->AddComponent<UIRect>();
    labelRect->anchorMin = {0, 0};
    labelRect->anchorMax = {1, 1};
    labelRect->size = {0, 0};
    auto* text = label->AddComponent<TextLabel>();
    text->text = "autopilot";
    text->fontSize = 22;
    text->color = {0.55f, 0.9f, 1.0f, 1.0f};
    engine.KeepAcrossLoads(root);
    return root;
}

struct DemoState {
    Autopilot pilot;
    bool driving = true;   // false once the player took over
    bool ownInput = false; // the autopilot is setting the axes right now
    double last = 0.0;
    SceneObject* badge = nullptr;
};

} // namespace

int RunDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const std::string& a : args)
        if (a.rfind("--record", 0) == 0) {
            err << "drivetown demo: --record goes with drivetown play, or record the autopilot with drivetown sim --autopilot --record\n";
            return 2;
        }
    auto state = std::make_shared<DemoState>();
    auto handOver = [state] {
        if (!state->driving) return;
        state->driving = false;
        if (state->badge) state->badge->SetActive(false);
        for (const char* axis : {"steer", "throttle", "brake"}) Input::SetAxis(axis, 0.0f);
    };
    // A control the player presses (a key, a gamepad, a pedal) takes over. Controls let go are
    // not the player's doing: the window lets go of every control while an advert is up or when
    // it loses focus (which also taps "focus"); the tilt sensor reports on its own.
    Input::SetObserver([state, handOver](const std::string& name, bool, float value) {
        const bool pressed = value != 0.0f && name != "focus" && name != "tiltX" && name != "tiltY";
        if (!state->ownInput && pressed) handOver();
    });
    const int code = RunPlay(args, out, err, [state, handOver](const PlayOptions&, GameWindowOptions& w) {
        w.noSave = true;                                      // a demo earns nothing for the player's save
        w.save.clear();
        w.durable = false;
        w.tap.pointer = [handOver](long long, float, float, bool, const std::function<void()>& route) {
            handOver();
            route();
        };
        w.everyFrame = [state](Engine& engine, double seconds) {
            if (!state->badge) state->badge = MakeBadge(engine);
            const float dt = static_cast<float>(seconds - state->last);
            state->last = seconds;
            if (!state->driving) return;
            const AutopilotControls c = state->pilot.Decide(engine, dt > 0.0f ? dt : 1.0f / 60.0f);
            state->ownInput = true;
            Input::SetAxis("steer", c.steer);
            Input::SetAxis("throttle", c.throttle);
            Input::SetAxis("brake", c.brake);
            state->ownInput = false;
            if (c.closeAdvert) (void)AdOverlay::Close();
            if (!c.press.empty()) (void)ClickLikePointer(engine, c.press);
        };
    });
    Input::SetObserver(nullptr);
    return code;
}

} // namespace dt

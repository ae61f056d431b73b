// The layout check: every screen of every shipped scene, at 1280x720, 1024x768 and 800x1280.
// On each screen no two live buttons overlap, none lies under the advert banner's strip or off
// the screen, and no text label's text overflows its rectangle. Screens are reached the way a
// player reaches them (the same operations the buttons call), and failures name the widgets. A
// dialog's backdrop that takes the pointer (a button that calls nothing) puts what lies under it
// out of reach (as does a PointerBlocker's), so only what is drawn above it counts.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/FontAtlas.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/AdOverlayView.h"
#include "engine/ui/backend/CanvasSystem.h"
#include "game/taxi/TaxiGame.h"
#include "tests/support/EngineFixture.h"

namespace dt {
namespace {

struct Box {
    glm::vec2 min, max;   // screen pixels, y down
    bool Overlaps(const Box& o) const {
        return std::min(max.x, o.max.x) - std::max(min.x, o.min.x) > 0.5f &&
               std::min(max.y, o.max.y) - std::max(min.y, o.min.y) > 0.5f;
    }
};

const glm::vec2 kSizes[] = {{1280, 720}, {1024, 768}, {800, 1280}};

class LayoutTest : public test::EngineTest {
protected:
    LayoutTest() { EXPECT_TRUE(font.Load(kDefaultFontPath)); }

    void Load(const std::string& scene) {
        ASSERT_TRUE(SceneManager::Get().LoadNow(scene)) << scene;
        Frames(1);
        scene_ = scene;
    }
    void Call(const std::string& path, const std::string& type, const std::string& op) {
        SceneObject* obj = Find(path);
        ASSERT_NE(obj, nullptr) << path;
        Component* c = obj->FindComponent(type);
        ASSERT_NE(c, nullptr) << path << ":" << type;
        Engine::CallOperation(*c, op);
        Frames(1);
    }

    // Checks the screen as it stands now, at every size; `screen` names it in the failures.
    void Check(const std::string& screen) {
        auto& canvas = CanvasSystem::Of(*engine);
        for (glm::vec2 size : kSizes) {
            const std::string where = fmt::format("{} {}, {}x{}", scene_, screen, size.x, size.y);
            const glm::vec4 strip = AdOverlayView::BannerRect(size, false);
            const Box banner{{strip.x, strip.y}, {strip.x + strip.z, strip.y + strip.w}};
            // Live buttons in drawing order; a blocker puts the ones drawn before it out of reach.
            std::vector<std::pair<std::string, Box>> buttons;
            for (const CanvasSystem::Placed& p : canvas.Layout(size)) {
                SceneObject& obj = *p.object;
                Box box;
                if (!canvas.ScreenRect(obj, size, box.min, box.max)) continue;
                const Button* button = obj.GetComponent<Button>();
                const PointerBlocker* blocker = obj.GetComponent<PointerBlocker>();
                const bool live = button && button->IsActiveAndEnabled() && button->interactable;
                if ((blocker && blocker->IsActiveAndEnabled()) || (live && IsCatcher(*button)))
                    std::erase_if(buttons, [&](const auto& entry) { return box.Overlaps(entry.second); });
                else if (live)
                    buttons.emplace_back(obj.Path(), box);
            }
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const auto& [name, box] = buttons[i];
                if (box.min.x < -0.5f || box.min.y < -0.5f || box.max.x > size.x + 0.5f || box.max.y > size.y + 0.5f)
                    ADD_FAILURE() << where << ": '" << name << "' is off the screen";
                if (box.Overlaps(banner)) ADD_FAILURE() << where << ": '" << name << "' is under the banner strip";
                for (std::size_t j = 0; j < i; ++j)
                    if (box.Overlaps(buttons[j].second))
                        ADD_FAILURE() << where << ": '" << name << "' overlaps '" << buttons[j].first << "'";
            }
            for (const CanvasSystem::Placed& p : canvas.Layout(size)) {
                SceneObject& obj = *p.object;
                Box box;
                if (!canvas.ScreenRect(obj, size, box.min, box.max)) continue;
                const std::string name = obj.Path();
                if (const TextLabel* label = obj.GetComponent<TextLabel>(); label && label->IsActiveAndEnabled() && !label->text.empty()) {
                    const float px = glm::length(glm::vec2(p.toScreen[1]));
                    const glm::vec2 text = font.Measure(label->text, static_cast<float>(label->fontSize) * px);
                    const glm::vec2 room = box.max - box.min;
                    if (text.x > room.x + 1.0f || text.y > room.y + 1.0f)
                        ADD_FAILURE() << where << ": text '" << label->text << "' of '" << name << "' needs " << text.x << "x"
                                      << text.y << " px, its rectangle is " << room.x << "x" << room.y;
                }
            }
        }
    }

    // A button that calls nothing only catches the pointer (a dialog's backdrop).
    static bool IsCatcher(const Button& b) { return b.onClick.empty() && b.onPress.empty() && b.onRelease.empty(); }

    FontAtlas font;
    std::string scene_;
};

TEST_F(LayoutTest, MainMenuScreens) {
    Load("MainMenu");
    Check("mode carousel");
    Call("Game", "ControlsChooser", "OpenControlsChooser");
    Check("controls dialog");
    Call("Game", "ControlsChooser", "CloseControlsChooser");
    if (Find("UI/SettingsPanel")) {
        Find("UI/SettingsPanel")->SetActive(true);
        Frames(1);
        Check("settings panel");
        Find("UI/SettingsPanel")->SetActive(false);
    }
    Call("Game", "Menu", "Back");
    Check("quit confirmation");
    Call("Game", "Menu", "CloseQuit");
    for (int mode = 0; mode < 5; ++mode) {   // collect, fuel, checkpoints, free drive, taxi
        Call("Game", "Menu", "Play");
        Check(fmt::format("level list of mode {}", mode));
        Call("Game", "Menu", "ShowModes");
        Call("Game", "Menu", "SwitchRight");
    }
}

class LevelLayoutTest : public LayoutTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelLayoutTest, EveryScreenOfTheLevel) {
    Load(GetParam());
    Check("selection");
    Call("Game", "VRSelect", "ShowControlsChooser");
    Check("selection with the steering dialog");
    Call("Game", "ControlsChooser", "CloseControlsChooser");
    Call("Game", "VRSelect", "Load");
    Check("countdown");
    if (Find("Game")->FindComponent("VRGame") && Find("UI/HUD/Inside0/Key")) Call("Game", "VRGame", "Engine");
    engine->RunFrames(600, 1.0f / 60.0f);   // past the ignition and the countdown
    Check("driving, outside view");
    Call("Game", "VRGame", "ChengeCameraState");
    Check("driving, other view");
    Call("Game", "GameUIController", "SelectAcceleration");
    Check("driving, tilt controls");
    Call("Game", "GameUIController", "SelectSimpleControls");
    if (Find("Game")->FindComponent("PauseMenu")) {
        Call("Game", "PauseMenu", "Pause");
        Check("pause panel");
        Call("Game", "PauseMenu", "Resume");
    }
    Call("Game", "VRGame", "GameOver");
    Check("end of game");
}

TEST_F(LayoutTest, EveryScreenOfTheTaxiLevel) {
    Load("Taxi");
    Check("selection");
    Call("Game", "VRSelect", "ShowControlsChooser");
    Check("selection with the steering dialog");
    Call("Game", "ControlsChooser", "CloseControlsChooser");
    Call("Game", "VRSelect", "Load");
    engine->RunFrames(60, 1.0f / 60.0f);
    Check("driving, outside view");
    Call("Game", "TaxiGame", "SwitchCamera");
    Check("driving, in-car view");
    Call("Game", "TaxiGame", "SelectAcceleration");
    Check("driving, tilt controls");
    Call("Game", "TaxiGame", "SelectSimpleControls");
    Call("Game", "PauseMenu", "Pause");
    Check("pause panel");
    Call("Game", "PauseMenu", "Resume");
    Find("Game")->GetComponent<TaxiGame>()->Timer = 0;
    engine->RunFrames(2, 1.0f / 60.0f);
    Check("end of game");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLayoutTest,
                         ::testing::Values("DriveCollect", "DriveFuel", "DriveCheckpoints", "DriveFree"));

} // namespace
} // namespace dt


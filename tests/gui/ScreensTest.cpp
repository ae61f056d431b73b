// Every screen a player meets, in the window at 1280x720, 1024x768 and 800x1280: the screen is
// reached with the operations its buttons call, and the screenshot must show it (the screen's
// panel live, a picture of many colours). With DRIVETOWN_SHOTS set to a folder the screenshots
// are kept there (docs/screenshots/screens holds the set in the repository).
#include "GuiFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/GameWindow.h"
#include "engine/render/Image.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Scratch.h"

namespace dt {
namespace {

struct Screen {
    const char* name;
    const char* scene;
    std::vector<std::pair<const char*, const char*>> calls;   // (object:type, operation), after 0.3 s
    double after;                                            // seconds before the screenshot
    const char* shown;                                       // the object that must be live then
    bool redCarInMiddle = false;                             // the red car's card, drawn by its camera
};

const Screen kScreens[] = {
    {"menu", "MainMenu", {}, 1.0, "UI/Menu/Play"},
    {"menu-levels", "MainMenu", {{"Game:Menu", "SwitchRight"}, {"Game:Menu", "Play"}}, 1.0, "UI/ChooseLevel/DriveFuel"},
    {"menu-settings", "MainMenu", {{"Game:Menu", "OpenSettings"}}, 1.0, "UI/SettingsPanel/Box/Close"},
    {"menu-quit", "MainMenu", {{"Game:Menu", "Back"}}, 1.0, "UI/Quit/Box/QuitButton"},
    {"select", "DriveCollect", {}, 1.0, "UI/Select/Play", true},
    {"driving", "DriveCollect", {{"Game:VRSelect", "Load"}}, 5.0, "UI/HUD/Reset"},
    {"dashboard-key", "DriveFuel", {{"Game:VRSelect", "Load"}}, 1.5, "UI/HUD/Inside0/Key/Hint"},
    {"pause", "DriveCheckpoints", {{"Game:VRSelect", "Load"}, {"Game:PauseMenu", "Pause"}}, 1.5, "UI/Pause/Resume"},
    {"end-of-game", "DriveCollect", {{"Game:VRSelect", "Load"}, {"Game:VRGame", "GameOver"}}, 1.5, "UI/EndGame/Menu"},
};

const glm::ivec2 kSizes[] = {{1280, 720}, {1024, 768}, {800, 1280}};

class ScreenShot : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ScreenShot, ShowsTheScreen) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const Screen& screen = kScreens[std::get<0>(GetParam())];
    const glm::ivec2 size = kSizes[std::get<1>(GetParam())];
    const char* keep = std::getenv("DRIVETOWN_SHOTS");
    const auto dir = keep ? std::filesystem::path(keep) : dt::test::ScratchDir("screens");
    std::filesystem::create_directories(dir);
    const std::string file = std::string(screen.name) + "-" + std::to_string(size.x) + "x" + std::to_string(size.y);
    const auto shot = dir / (file + ".png"), save = dt::test::ScratchDir("screens") / (file + ".db");
    std::filesystem::remove(save);
    GameWindowOptions o;
    o.scene = screen.scene;
    o.save = save.string();
    o.screenshot = shot.string();
    o.after = screen.after;
    o.mute = true;
    o.width = size.x;
    o.height = size.y;
    bool called = false, shown = false;
    o.everyFrame = [&](Engine& engine, double seconds) {
        if (!called && seconds > 0.3) {
            for (const auto& [target, op] : screen.calls) {
                const std::string t = target;
                SceneObject* obj = engine.Find(t.substr(0, t.find(':')));
                ASSERT_TRUE(obj) << t;
                Component* c = obj->FindComponent(t.substr(t.find(':') + 1));
                ASSERT_TRUE(c) << t;
                Engine::CallOperation(*c, op);
            }
            called = true;
        }
        const SceneObject* target = engine.Find(screen.shown);
        shown = target && target->ActiveInHierarchy();
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunGameWindow(o, out, err), kWindowOk) << err.str();
    const Image image = LoadImage(shot.string());
    if (!keep) std::filesystem::remove(shot);
    std::filesystem::remove(save);
    ASSERT_EQ(image.width, size.x);
    EXPECT_TRUE(called);
    EXPECT_TRUE(shown) << screen.shown << " is not on screen";
    std::set<int> colours;
    for (int y = 0; y < image.height; y += 4)
        for (int x = 0; x < image.width; x += 4) {
            const auto p = image.At(x, y);
            colours.insert((p.x / 8) << 10 | (p.y / 8) << 5 | (p.z / 8));
        }
    EXPECT_GT(colours.size(), 20u);
    if (screen.redCarInMiddle) {
        // The card in the middle shows the 3D car on its stand: red body pixels there.
        int red = 0;
        for (int y = image.height / 4; y < image.height * 3 / 4; ++y)
            for (int x = image.width / 3; x < image.width * 2 / 3; ++x) {
                const auto p = image.At(x, y);
                if (p.x > 150 && p.y < 80 && p.z < 80) ++red;
            }
        EXPECT_GT(red, 200) << "no red car on the card";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShot,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kScreens))), ::testing::Range(0, 3)),
                         [](const auto& param) {
                             const glm::ivec2 s = kSizes[std::get<1>(param.param)];
                             std::string n = kScreens[std::get<0>(param.param)].name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n + "_" + std::to_string(s.x) + "x" + std::to_string(s.y);
                         });

} // namespace
} // namespace dt

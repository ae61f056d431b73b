// Each driving level in the window: Play pressed on its selection screen, then after 3 s of
// wall-clock time the screenshot must show the sky, the road, the player's car and the HUD.
#include "GuiFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/GameWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

#include <filesystem>
#include <set>
#include <sstream>
#include "tests/support/Scratch.h"

namespace dt {
namespace {

class DrivingLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(DrivingLevel, RendersTheCarTheCityAndTheHud) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string name = GetParam();
    const auto dir = dt::test::ScratchDir("level");
    const auto shot = dir / ("drivetown_level_" + name + ".png"), save = dir / ("drivetown_level_" + name + ".db");
    std::filesystem::remove(save);
    GameWindowOptions o;
    o.scene = name;
    o.save = save.string();
    o.screenshot = shot.string();
    o.after = 3.5;
    o.mute = true;
    o.width = 960;
    o.height = 540;
    bool pressed = false;
    glm::vec4 sky{-1.0f}, body{-1.0f};
    o.everyFrame = [&](Engine& engine, double seconds) {
        if (!pressed && seconds > 0.3) {
            SceneObject* play = engine.Find("UI/Select/Play");
            ASSERT_TRUE(play) << "no play button";
            play->GetComponent<Button>()->Click();
            pressed = true;
        }
        if (Ref<Camera> main = Camera::Main()) sky = main->backgroundColor;
        // The car's body is its biggest live mesh.
        float biggest = 0.0f;
        if (SceneObject* car = engine.Find("Car"))
            for (const MeshRenderer* m : car->GetComponentsInChildren<MeshRenderer>())
                if (m->IsActiveAndEnabled() && m->size.x * m->size.y * m->size.z > biggest) {
                    biggest = m->size.x * m->size.y * m->size.z;
                    body = m->color;
                }
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunGameWindow(o, out, err), kWindowOk) << err.str();
    const Image image = LoadImage(shot.string());
    if (!std::getenv("DRIVETOWN_KEEP_SHOTS")) std::filesystem::remove(shot);
    std::filesystem::remove(save);
    ASSERT_EQ(image.width, 960);
    ASSERT_TRUE(pressed);
    ASSERT_GE(sky.x, 0.0f) << "no main camera";
    ASSERT_GE(body.x, 0.0f) << "no car body";

    auto region = [&](float x0, float y0, float x1, float y1, auto&& count) {
        int n = 0;
        for (int y = static_cast<int>(y0 * image.height); y < static_cast<int>(y1 * image.height); ++y)
            for (int x = static_cast<int>(x0 * image.width); x < static_cast<int>(x1 * image.width); ++x)
                if (count(glm::vec3(image.At(x, y)))) ++n;
        return n;
    };
    // Not one colour: plenty of distinct colours.
    std::set<int> colours;
    for (int y = 0; y < image.height; y += 3)
        for (int x = 0; x < image.width; x += 3) {
            const auto p = image.At(x, y);
            colours.insert((p.x / 8) << 10 | (p.y / 8) << 5 | (p.z / 8));
        }
    EXPECT_GT(colours.size(), 100u);
    // The sky (a blue gradient from the horizon up) shows somewhere in the upper half, and the
    // road below is something else.
    auto isSky = [](glm::vec3 p) { return p.z > 150.0f && p.z > p.x + 25.0f && p.z >= p.y; };
    EXPECT_GT(region(0.0f, 0.0f, 1.0f, 0.5f, isSky), 200);
    EXPECT_EQ(region(0.4f, 0.9f, 0.6f, 1.0f, isSky), 0);
    // The player's car in the lower middle of the view (or its dashboard, seen from inside):
    // pixels of its body's hue, lit to any degree.
    const glm::vec3 hue = glm::normalize(glm::vec3(body) + 1e-3f);
    EXPECT_GT(region(0.2f, 0.3f, 0.8f, 1.0f, [&](glm::vec3 p) { return glm::length(p) > 60.0f && glm::dot(glm::normalize(p), hue) > 0.985f; }), 800);
    // HUD text (white) along the top of the screen.
    EXPECT_GT(region(0.0f, 0.0f, 1.0f, 0.2f, [](glm::vec3 p) { return p.x > 225 && p.y > 225 && p.z > 225; }), 20);
    for (const LogLine& line : Log::Lines())
        if (line.level == LogLevel::Error) ADD_FAILURE() << name << " logged: " << line.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, DrivingLevel, ::testing::Values("DriveFree", "DriveCollect", "DriveFuel", "DriveCheckpoints"));

} // namespace
} // namespace dt

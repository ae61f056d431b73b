// The harbour in the window: a car put on the basin floor takes the chase camera under water,
// and the whole view turns blue with the underwater fog.
#include "GuiFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/GameWindow.h"
#include "engine/ui/Widgets.h"

#include <filesystem>
#include <sstream>
#include "tests/support/Scratch.h"

namespace dt {
namespace {

TEST(UnderwaterView, TheChaseCameraUnderTheHarboursWaterSeesBlueFog) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto dir = dt::test::ScratchDir("underwater");
    const auto shot = dir / "drivetown_underwater.png", save = dir / "drivetown_underwater.db";
    std::filesystem::remove(save);
    GameWindowOptions o;
    o.scene = "DriveFree";
    o.save = save.string();
    o.screenshot = shot.string();
    o.after = 2.0;
    o.mute = true;
    o.width = 640;
    o.height = 360;
    bool pressed = false, moved = false;
    o.everyFrame = [&](Engine& engine, double seconds) {
        if (!pressed && seconds > 0.2) {
            engine.Find("UI/Select/Play")->GetComponent<Button>()->Click();
            pressed = true;
        }
        if (pressed && !moved && seconds > 0.4) {
            SceneObject* car = engine.Find("Car");
            car->GetTransform().SetPosition({0, -7.6f, 182});
            for (const auto& c : car->Components())
                if (c->Type() && c->Type()->FindOperation("SyncTransform")) Engine::CallOperation(*c, "SyncTransform");
            moved = true;
        }
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunGameWindow(o, out, err), kWindowOk) << err.str();
    const Image image = LoadImage(shot.string());
    if (!std::getenv("DRIVETOWN_KEEP_SHOTS")) std::filesystem::remove(shot);
    std::filesystem::remove(save);
    ASSERT_TRUE(moved);
    ASSERT_EQ(image.width, 640);
    // Sky and far city alike are water blue: blue well over red everywhere around the HUD.
    for (const auto& [x, y] : {std::pair{200, 200}, std::pair{450, 120}, std::pair{600, 100}, std::pair{40, 180}}) {
        const glm::vec3 c = test::MeanColour(image, x, y, 3);
        EXPECT_GT(c.z, c.x + 60.0f) << x << "," << y;
        EXPECT_GT(c.y, c.x) << x << "," << y;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

} // namespace
} // namespace dt

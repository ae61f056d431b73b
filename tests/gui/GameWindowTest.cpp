// The game window end to end: a scene file played for a moment of wall-clock time, then the
// screenshot checked for what a player should see.
#include "GuiFixture.h"

#include "engine/core/Log.h"
#include "engine/platform/GameWindow.h"

#include <filesystem>
#include <sstream>
#include "tests/support/Scratch.h"

namespace dt {
namespace {

TEST(GameWindow, PlaysASceneAndWritesAScreenshotOfWhatItShows) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto dir = dt::test::ScratchDir("window");
    const auto shot = dir / "window_test.png";
    const auto save = dir / "window_test.db";
    std::filesystem::remove(shot);
    GameWindowOptions o;
    o.scene = "tests/gui/scenes/Showroom.json";
    o.save = save.string();
    o.screenshot = shot.string();
    o.after = 0.5;
    o.mute = true;
    o.width = 640;
    o.height = 360;
    std::ostringstream out, err;
    ASSERT_EQ(RunGameWindow(o, out, err), kWindowOk) << err.str();
    EXPECT_NE(out.str().find("wrote"), std::string::npos);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    const Image image = LoadImage(shot.string());
    std::filesystem::remove(shot);
    std::filesystem::remove(save);
    ASSERT_EQ(image.width, 640);

    const glm::vec3 sky = test::MeanColour(image, 320, 5), road = test::MeanColour(image, 320, 340);
    const glm::vec3 car = test::MeanColour(image, 320, 215);
    EXPECT_GT(sky.z, 150.0f);                         // blue-ish sky at the top
    EXPECT_GT(glm::length(sky - road), 100.0f);       // the road is not the sky
    EXPECT_GT(car.x, 1.5f * car.y);                   // the red car in the middle
    int white = 0;                                    // HUD text in the top-left panel
    for (int y = 12; y < 32; ++y)
        for (int x = 12; x < 200; ++x) {
            const auto p = image.At(x, y);
            if (p.x > 220 && p.y > 220 && p.z > 220) ++white;
        }
    EXPECT_GT(white, 40);
}

TEST(GameWindow, AnUnknownSceneIsBadInput) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GameWindowOptions o;
    o.scene = "NoSuchLevel";
    o.screenshot = (dt::test::ScratchDir("window") / "window_bad.png").string();
    o.save = (dt::test::ScratchDir("window") / "window_bad.db").string();
    o.mute = true;
    std::ostringstream out, err;
    EXPECT_EQ(RunGameWindow(o, out, err), kWindowBadInput);
    EXPECT_NE(err.str().find("NoSuchLevel"), std::string::npos);
    std::filesystem::remove(o.save);
}

// Runs the Sandbox window on a given SDL video driver; returns the exit code and what it said.
int RunOnDriver(const char* driver, std::string& said) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", driver, 1);
    GameWindowOptions o;
    o.scene = "Sandbox";
    o.mute = true;
    std::ostringstream out, err;
    const int code = RunGameWindow(o, out, err);
    if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    said = err.str();
    return code;
}

TEST(GameWindow, WithoutADisplayItSaysHowToRunHeadless) {
    // A video driver that cannot exist stands in for a machine with no display; the off-screen
    // driver opens an invisible window that nobody can play, which only screenshot runs may use.
    for (const char* driver : {"nosuchdriver", "offscreen"}) {
        std::string text;
        EXPECT_EQ(RunOnDriver(driver, text), kWindowNoDisplay) << driver;
        EXPECT_EQ(kWindowNoDisplay, 2);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("no display"), std::string::npos) << text;
        EXPECT_NE(text.find("drivetown sim --scene Sandbox"), std::string::npos) << text;
    }
}

} // namespace
} // namespace dt

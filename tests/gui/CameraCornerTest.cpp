// The main menu's photo corner on the fake cameras, in a real window: the test pattern shows
// on screen, plain on the default camera and mirrored after one switch (camera 1).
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

struct Markers {
    // A count of 0 means the marker was not found; its mean x then stays 0 and says nothing about
    // position.
    int magenta = 0, cyan = 0;
    float magentaX = 0, cyanX = 0;   // mean x of each marker's pixels
};

// Scans only the top-left width by height pixels, which must lie within the image. The mean fields
// hold plain sums until the loop is done.
Markers FindMarkers(const Image& image, int width, int height) {
    Markers m;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto p = image.At(x, y);
            if (p.x > 200 && p.y < 60 && p.z > 200) ++m.magenta, m.magentaX += static_cast<float>(x);
            if (p.x < 60 && p.y > 200 && p.z > 200) ++m.cyan, m.cyanX += static_cast<float>(x);
        }
    // A marker without pixels skips the division, which would otherwise be 0/0.
    if (m.magenta) m.magentaX /= static_cast<float>(m.magenta);
    if (m.cyan) m.cyanX /= static_cast<float>(m.cyan);
    return m;
}

// Runs the main menu in a window with two fake cameras, clicks the switch button the given number
// of times and returns the screenshot taken after 0.8 s.
Image ShootMenu(int switches) {
    // The last argument 0 keeps a video driver that is already set in the environment.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto dir = dt::test::ScratchDir("camera-corner");
    const auto shot = dir / ("drivetown_camera_corner_" + std::to_string(switches) + ".png");
    const auto save = dir / ("drivetown_camera_corner_" + std::to_string(switches) + ".db");
    // Leftovers go first, so that an old picture cannot pass for this run's.
    std::filesystem::remove(shot);
    std::filesystem::remove(save);
    GameWindowOptions o;
    o.scene = "MainMenu";
    o.save = save.string();
    o.screenshot = shot.string();
    o.after = 0.8;
    o.mute = true;
    o.width = 640;
    o.height = 360;
    o.fakeCameras = 2;
    int done = 0;
    o.everyFrame = [&](Engine& engine, double seconds) {
        // Waits 0.3 s, then clicks at most once per frame until the count is reached.
        if (seconds < 0.3 || done >= switches) return;
        engine.Find("UI/Menu/PhotoCorner/Switch")->GetComponent<Button>()->Click();
        ++done;
    };
    std::ostringstream out, err;
    EXPECT_EQ(RunGameWindow(o, out, err), kWindowOk) << err.str();
    // Catches a run that ended before all the clicks were made.
    EXPECT_EQ(done, switches);
    Image image = LoadImage(shot.string());
    std::filesystem::remove(shot);
    std::filesystem::remove(save);
    return image;
}

TEST(CameraCorner, ShowsTheFakeCamerasPatternPlainThenMirroredAfterOneSwitch) {
    const Image plain = ShootMenu(0);
    ASSERT_EQ(plain.width, 640);
    // Only the corner at the top left shows the pattern.
    const Markers a = FindMarkers(plain, 320, 180);
    EXPECT_GT(a.magenta, 100);
    EXPECT_GT(a.cyan, 100);
    EXPECT_LT(a.magentaX, a.cyanX);
    EXPECT_EQ(FindMarkers(plain, 640, 360).magenta, a.magenta);

    const Image mirrored = ShootMenu(1);
    const Markers b = FindMarkers(mirrored, 320, 180);
    EXPECT_GT(b.magenta, 100);
    EXPECT_GT(b.cyan, 100);
    // Mirroring swaps the markers' order: magenta was left of cyan and is now right of it.
    EXPECT_GT(b.magentaX, b.cyanX);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

} // namespace
} // namespace dt

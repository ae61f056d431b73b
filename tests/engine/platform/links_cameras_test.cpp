// The link opener's checks, the fake cameras' pattern and permission, and the YUYV conversion
// of the V4L2 backend.
#include "engine/core/Log.h"
#include "engine/platform/FakeCameraBackend.h"
#include "engine/platform/Links.h"
#include "engine/platform/backend/V4l2Cameras.h"
#include "engine/render/Sprite.h"
#include "tests/support/EngineFixture.h"

#include <array>

using namespace dt;
using namespace dt::test;

namespace {

// Checks three separate pieces of platform code without a browser or a real camera. For links, a
// launcher that only records URLs is handed to Links, and the tests compare what Links::Open
// returns, what reached the launcher and what was logged. The fake cameras are driven by passing
// elapsed seconds to ReadFrame, so no test waits on a clock. The YUYV conversion runs on a small
// hand-written buffer.
class SpyLauncher : public LinkLauncher {
public:
    explicit SpyLauncher(std::vector<std::string>& seen) : seen_(seen) {}
    bool Launch(const std::string& url, std::string&) override {
        seen_.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& seen_;
};

class LinksTest : public EngineTest {
protected:
    // The spy is given away to Links but writes through a reference into this fixture's vector, so
    // a test can still read the launched URLs.
    LinksTest() { Links::SetLauncher(std::make_unique<SpyLauncher>(launched)); }
    std::vector<std::string> launched;
};

TEST_F(LinksTest, PlainHttpAndHttpsLinksAreHandedOn) {
    for (const std::string& url : std::vector<std::string>{"https://example.org/privacy", "http://example.org", "HTTPS://Example.org/a?b=c&d=%20#x",
                                  "https://example.org/" + std::string(Links::kMaxLength - 20, 'a')}) {
        EXPECT_TRUE(Links::Open(url)) << url;
    }
    EXPECT_EQ(launched.size(), 4u);
    EXPECT_EQ(Links::TimesOpened("http://example.org"), 1);
    EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(LinksTest, AnythingElseIsRefusedWithOneWarningAndNothingStarts) {
    const std::vector<std::string> bad = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org",
        "market://details?id=x",
        "--help",
        "-https://example.org",
        "https://example.org/\"; rm -rf ~",
        "https://example.org/it's",
        "https://example.org/a\nb",
        "https://example.org/a b",
        "https://example.org/\x01",
        "https://example.org/caf\xc3\xa9",
        "https://",
        "https:///path",
        "http:example.org",
        "https://example.org/" + std::string(Links::kMaxLength, 'a'),
    };
    for (const std::string& url : bad) {
        // Cleared for each link, so the counts below belong to this link alone; with one matching
        // warning and one line in total, nothing else was logged.
        Log::Clear();
        EXPECT_FALSE(Links::Open(url)) << url;
        EXPECT_EQ(Log::Count(LogLevel::Warning, "Links: refused to open"), 1) << url;
        EXPECT_EQ(Log::Lines().size(), 1u) << url;
        // The line holds no control characters of the link.
        EXPECT_EQ(Log::Lines()[0].text.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(launched.empty());
}

TEST_F(LinksTest, ALauncherThatFailsIsReportedAndNotCounted) {
    // Launch is private here but still callable, because Links reaches it through the LinkLauncher
    // base.
    class Failing : public LinkLauncher {
        bool Launch(const std::string&, std::string& error) override {
            error = "no handler";
            return false;
        }
    };
    Links::SetLauncher(std::make_unique<Failing>());
    EXPECT_FALSE(Links::Open("https://example.org"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "cannot open \"https://example.org\": no handler"), 1);
    EXPECT_EQ(Links::TimesOpened("https://example.org"), 0);
}

// Returns red, green and blue and drops alpha. Pixels are four bytes each, row by row: in a 160
// wide texture, (2, 2) starts at byte (2 * 160 + 2) * 4 = 1288. x and y must lie inside the
// texture.
std::array<int, 3> Pixel(const Texture& t, int x, int y) {
    const auto& p = t.Pixels();
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.Width()) + static_cast<size_t>(x)) * 4;
    return {p[i], p[i + 1], p[i + 2]};
}

TEST(FakeCameras, StreamAMovingPatternWithTheirMarkersAndName) {
    FakeCameraBackend cams(2);
    ASSERT_EQ(cams.List().size(), 2u);
    EXPECT_EQ(cams.List()[1].name, "Fake Camera 1");
    std::string error;
    auto stream = cams.Open("Fake Camera 1", 160, 120, 10, error);
    ASSERT_TRUE(stream) << error;
    Texture t(0, 0);
    // The first frame is ready with no time passed, and it gives the empty texture the size of the
    // stream.
    ASSERT_TRUE(stream->ReadFrame(t, 0.0f));
    ASSERT_EQ(t.Width(), 160);
    ASSERT_EQ(t.Height(), 120);
    EXPECT_EQ(Pixel(t, 2, 2), (std::array<int, 3>{255, 0, 255}));    // magenta top left
    EXPECT_EQ(Pixel(t, 157, 2), (std::array<int, 3>{0, 255, 255}));  // cyan top right
    // The name strip holds bright text pixels.
    int bright = 0;
    for (int y = 96; y < 120; ++y)
        for (int x = 0; x < 160; ++x) bright += Pixel(t, x, y)[0] > 200;
    EXPECT_GT(bright, 20);
    // The next frame comes at the stream's rate, and the picture has moved.
    const auto first = t.Pixels();
    // At 10 frames a second a frame is due every 0.1 s. The first 0.05 s is too short, but it is
    // remembered, so the second call completes the interval.
    EXPECT_FALSE(stream->ReadFrame(t, 0.05f));
    EXPECT_TRUE(stream->ReadFrame(t, 0.05f));
    EXPECT_NE(t.Pixels(), first);
}

TEST(FakeCameras, OpenOnlyWithThePermissionAndAKnownName) {
    std::string error;
    FakeCameraBackend asked(1, CameraPermission::Ask);
    // In the Ask state a request alone grants nothing; the permission is held only after
    // SetPermission stands in for the user's answer.
    asked.RequestPermission();
    EXPECT_FALSE(asked.PermissionHeld());
    EXPECT_FALSE(asked.Open("", 32, 32, 24, error));
    asked.SetPermission(CameraPermission::Granted);
    // An empty name asks for no particular camera, so it opens if permission is granted and a
    // camera exists; with zero cameras, below, it fails.
    EXPECT_TRUE(asked.Open("", 32, 32, 24, error));
    EXPECT_FALSE(asked.Open("Fake Camera 7", 32, 32, 24, error));
    EXPECT_EQ(error, "no camera named 'Fake Camera 7'");
    FakeCameraBackend none(0);
    EXPECT_TRUE(none.List().empty());
    EXPECT_FALSE(none.Open("", 32, 32, 24, error));
}

TEST(V4l2, YuyvConvertsToRgbaWithTheStride) {
    // Two rows of two pixels; rows padded to 6 bytes. Black, white; pure red, pure blue-ish.
    const std::uint8_t src[] = {16, 128, 235, 128, 0, 0,      // Y0=16 U=128 Y1=235 V=128: black, white
                                81, 90, 81, 240, 0, 0};       // BT.601 red
    std::uint8_t dst[16] = {};
    // Each row has 4 bytes of pixels and 2 of padding, hence the stride of 6. Stepping by width *
    // 2 instead would start the second row in the padding.
    YuyvToRgba(src, 2, 2, 6, dst);
    EXPECT_EQ((std::array<int, 4>{dst[0], dst[1], dst[2], dst[3]}), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ((std::array<int, 4>{dst[4], dst[5], dst[6], dst[7]}), (std::array<int, 4>{255, 255, 255, 255}));
    // Red is checked with a margin because the conversion rounds: Y 81, U 90, V 240 gives about
    // 254 for red, and slightly negative green and blue that must clamp to 0.
    EXPECT_GE(dst[8], 250);
    EXPECT_LE(dst[9], 5);
    EXPECT_LE(dst[10], 5);
}

} // namespace

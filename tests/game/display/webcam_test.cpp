// WebCamHandler on the fake cameras: the permission read at the first tick, the feed on the
// widget, switching between the first two cameras, playing and stopping with the handler.
#include "engine/core/Log.h"
#include "engine/platform/DeviceCameras.h"
#include "engine/platform/FakeCameraBackend.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/WebCamHandler.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Drives the webcam handler against fake cameras and checks its feed, its widget and the number of
// permission requests. A test installs the cameras first, then loads the scene, and the first
// frame does the set-up: permission and settings are read there, and the feed is made and put on
// the widget. What that tick decides lasts, so tests that need another outcome start again with a
// new engine. `wct` is empty until a feed exists, so it is checked before use where the set-up may
// have been refused.
class WebCamTest : public EngineTest {
protected:
    // DeviceCameras takes ownership of the fake, and the returned reference stays good only while
    // that backend is installed. Call this before the first frame, because the handler reads the
    // permission then.
    FakeCameraBackend& UseCameras(int count, CameraPermission p = CameraPermission::Granted) {
        auto fake = std::make_unique<FakeCameraBackend>(count, p);
        FakeCameraBackend& ref = *fake;
        DeviceCameras::SetBackend(std::move(fake));
        return ref;
    }
    // `extra` is pasted into the handler's own scene entry right after its type, so it must begin
    // with a comma.
    void LoadCorner(const std::string& extra = "") {
        LoadScene(R"([{"name": "Corner", "components": [{"type": "TextureWidget"}, {"type": "WebCamHandler")" + extra +
                  "}]}]");
    }
    WebCamHandler& Handler() { return *Find("Corner")->GetComponent<WebCamHandler>(); }
    TextureWidget& Widget() { return *Find("Corner")->GetComponent<TextureWidget>(); }
    // Tells a handler without a feed from a feed on the default camera, whose device name is
    // empty.
    std::string Device() { return Handler().wct ? Handler().wct->DeviceName() : "(no feed)"; }
};

TEST_F(WebCamTest, FirstTickPutsThePlayingDefaultCameraOnTheWidget) {
    UseCameras(2);
    LoadCorner(R"(, "requestWidth": 64, "requestHeight": 48)");
    // Instance and the widget link are already set by loading, before any frame runs; only the
    // feed waits for the first tick.
    EXPECT_EQ(WebCamHandler::Instance.Get(), &Handler());
    EXPECT_EQ(Handler().texture.Get(), &Widget());
    Frames(2);
    ASSERT_TRUE(Handler().wct);
    EXPECT_TRUE(Handler().wct->IsPlaying());
    EXPECT_EQ(Device(), "");   // the platform's default camera
    // The scene gives only a width and a height, so the rate of 24 is the handler's own.
    EXPECT_EQ(Handler().wct->RequestedFps(), 24);
    EXPECT_EQ(Handler().devices.size(), 2u);
    ASSERT_EQ(Widget().GetTexture(), Handler().wct->GetTexture());
    EXPECT_EQ(Widget().MainTexture(), Handler().wct->GetTexture());
    EXPECT_EQ(Widget().GetTexture()->Width(), 64);
    EXPECT_GT(Handler().wct->FramesReceived(), 0);
    EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(WebCamTest, TwoCamerasAlternateBetweenCameraOneMirroredAndCameraZeroPlain) {
    // Three cameras, yet the third is never chosen. The first switch goes from the default camera
    // straight to camera 1, and after that the choice alternates between 1 and 0.
    UseCameras(3);
    LoadCorner();
    Frames(1);
    struct Want {
        const char* device;
        bool flip, front;
    };
    for (const Want w : {Want{"Fake Camera 1", true, true}, Want{"Fake Camera 0", false, false},
                         Want{"Fake Camera 1", true, true}}) {
        Handler().SwitchModeCamera();
        EXPECT_EQ(Device(), w.device);
        EXPECT_EQ(Widget().flipX, w.flip);
        EXPECT_EQ(Handler().frontCamera, w.front);
        EXPECT_TRUE(Handler().wct->IsPlaying());
    }
}

TEST_F(WebCamTest, OneCameraOrNoneMakesTheSwitchDoNothingAndStaysQuiet) {
    for (int count : {1, 0}) {
        SCOPED_TRACE(count);
        engine = std::make_unique<Engine>();
        UseCameras(count);
        LoadCorner();
        Frames(2);
        Handler().SwitchModeCamera();
        EXPECT_EQ(Device(), "");
        EXPECT_FALSE(Widget().flipX);
        EXPECT_FALSE(Handler().frontCamera);
        // With no camera at all the feed object still exists, or this line could not read it, but
        // it does not play.
        EXPECT_EQ(Handler().wct->IsPlaying(), count == 1);
        EXPECT_EQ(Log::Lines().size(), 0u);
    }
}

TEST_F(WebCamTest, WithoutThePermissionAtTheFirstTickNoFeedComesEvenIfGrantedLater) {
    FakeCameraBackend& cams = UseCameras(2, CameraPermission::Ask);
    LoadCorner();
    Frames(1);
    // The set-up asks once and does not wait for the answer, so this tick ends without a feed.
    EXPECT_EQ(cams.PermissionRequests(), 1);
    EXPECT_FALSE(Handler().wct);
    cams.SetPermission(CameraPermission::Granted);
    // Tries each way back in after the permission is granted: a direct start, a camera switch and
    // turning the object off and on. None of them makes a feed, opens a camera or fills the device
    // list.
    Handler().StartWebCam();
    Handler().SwitchModeCamera();
    Find("Corner")->SetActive(false);
    Find("Corner")->SetActive(true);
    Frames(5);
    EXPECT_FALSE(Handler().wct);
    EXPECT_EQ(cams.Opened(), 0);
    EXPECT_TRUE(Handler().devices.empty());
}

TEST_F(WebCamTest, ThePlayersSettingOffMeansNoFeed) {
    FakeCameraBackend& cams = UseCameras(2);
    LoadScene(R"([{"name": "Settings", "components": [{"type": "GameSettings", "deviceCamera": false}]},
        {"name": "Corner", "components": [{"type": "TextureWidget"}, {"type": "WebCamHandler"}]}])");
    Frames(1);
    EXPECT_FALSE(Handler().wct);
    // The setting is looked at before the permission, so a player who turned the camera off is not
    // asked for it.
    EXPECT_EQ(cams.PermissionRequests(), 0);
    GameSettings::Instance->ToggleDeviceCamera();
    EXPECT_TRUE(DeviceCameras::HasPermission());
}

TEST_F(WebCamTest, DisablingStopsAndEnablingPlaysUnlessDisableOnStart) {
    UseCameras(2);
    LoadCorner();
    Frames(1);
    // Only the component is switched off here, not its object, and the same feed is stopped and
    // later played again.
    Handler().SetEnabled(false);
    EXPECT_FALSE(Handler().wct->IsPlaying());
    Handler().SetEnabled(true);
    EXPECT_TRUE(Handler().wct->IsPlaying());
    // Stops the feed while the handler stays enabled, so playing and being enabled are separate
    // states.
    Handler().StopWebCam();
    EXPECT_FALSE(Handler().wct->IsPlaying());

    engine = std::make_unique<Engine>();
    LoadCorner(R"(, "disableOnStart": true)");
    Frames(1);
    EXPECT_FALSE(Handler().wct);   // the handler makes no feed by itself
    // The device list is left unread as well, so the whole set-up is skipped and not just the
    // playing.
    EXPECT_TRUE(Handler().devices.empty());
}

TEST_F(WebCamTest, AMissingWidgetStopsTheSetUpBeforeTheFeedPlays) {
    UseCameras(1);
    LoadScene(R"([{"name": "Corner", "components": [{"type": "WebCamHandler"}]}])");
    Frames(1);
    // The feed is created before the widget is needed, so it exists here, but the set-up ends with
    // one error before it starts to play.
    ASSERT_TRUE(Handler().wct);
    EXPECT_FALSE(Handler().wct->IsPlaying());
    EXPECT_EQ(Errors("WebCamHandler.Start"), 1);
}

} // namespace

#include "engine/adsdk/AdSdk.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/backend/AdOverlayView.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

// A shown full-screen advert takes every pointer: taps elsewhere click the advert and never reach
// the game; the close button closes it once allowed.
TEST_F(EngineTest, AFullScreenAdvertTakesThePointerUntilClosed) {
    auto& sdk = AdSdk::Get();
    AdSimSettings sim;
    sim.startupDelay = 0;
    sim.loadLatency = 0;
    sim.closeAllowedAfter = 1;
    sim.interstitialLength = 30;
    sdk.SetSettings(sim);
    sdk.SetSdkKey("test-key");
    sdk.InitializeSdk();
    Frames(2);
    sdk.LoadInterstitial("unit");
    Frames(2);
    ASSERT_TRUE(sdk.IsInterstitialReady("unit"));
    auto& view = AdOverlayView::Of(*engine);
    const glm::vec2 screen{1280, 720};
    EXPECT_FALSE(view.PointerDown({640, 360}, screen));   // nothing on screen: the game gets it

    sdk.ShowInterstitial("unit");
    Frames(1);
    ASSERT_TRUE(view.TakesInput());
    const glm::vec4 close = AdOverlayView::CloseButtonRect(screen);
    const glm::vec2 onClose{close.x + close.z / 2, close.y + close.w / 2};
    EXPECT_TRUE(view.PointerDown(onClose, screen));   // too early: a click on the advert
    EXPECT_TRUE(view.TakesInput());
    Frames(70);
    EXPECT_TRUE(view.PointerDown({640, 360}, screen));
    EXPECT_TRUE(view.TakesInput());
    EXPECT_TRUE(view.PointerDown(onClose, screen));
    Frames(1);
    EXPECT_FALSE(view.TakesInput());
    EXPECT_EQ(sdk.GetStats().closedEarly, 1);
}

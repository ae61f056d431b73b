#pragma once
// What the window draws for adverts: a full-screen advert ("Advertisement", a countdown, a close
// button once allowed) that takes all input until it closes, and the banner strip. Reads the
// advert SDK of the current engine; with none, nothing is showing.
#include "engine/core/Math.h"

namespace dt {

enum class BannerPosition { BottomCenter, TopCenter };
enum class AdFormat { None, Interstitial, Rewarded };

struct AdOverlayState {
    AdFormat fullScreen = AdFormat::None;   // None: no full-screen advert on screen
    float secondsLeft = 0;                  // until the advert's end (a video's reward); 0 after
    bool closeAllowed = false;              // the close button is shown
    float secondsUntilClose = 0;            // until it is shown
    bool bannerShowing = false;
    BannerPosition bannerPosition = BannerPosition::BottomCenter;
    Color bannerColor{0, 0, 0, 0};
};

namespace AdOverlay {
AdOverlayState State();
// The close button: closes the full-screen advert when allowed; false when not.
bool Close();
// A tap on the full-screen advert.
void Click();
} // namespace AdOverlay

} // namespace dt

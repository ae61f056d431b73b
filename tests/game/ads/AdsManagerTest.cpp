// The facade on its own, over a provider double that counts what it is asked.
#include <functional>
#include <string>
#include <vector>

#include "game/ads/AdsManager.h"
#include "game/ads/IAds.h"
#include "tests/support/EngineFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// Provider double that counts requests and keeps reward callbacks instead of running them, so a
// test decides when a reward is earned. It registers with the facade only when a test calls
// InitAds(). IsRewardedAvailable() answers true throughout, so a false from the facade before that
// comes from having no provider.
class CountingAds : public IAds {
public:
    int interstitials = 0, banners = 0, disables = 0;
    std::vector<std::function<void()>> rewardCallbacks;
    void InitAds() override { AdsManager::InitAds(this); }
    void ShowBanner() override { ++banners; }
    void HideBanner() override {}
    void ShowInterstitial() override { ++interstitials; }
    void ShowRewarded(std::function<void()> cb) override { rewardCallbacks.push_back(std::move(cb)); }
    void DisableAds() override { ++disables; }
    bool IsRewardedAvailable() override { return true; }
    static void Describe(TypeBuilder<CountingAds>& t) { t.Base<IAds>(); }
};
DT_REGISTER_COMPONENT(CountingAds)

class AdsManagerTest : public EngineTest {
protected:
    // These initialisers use the base fixture's engine, which must exist before they run. The
    // provider is created here but stays unregistered.
    AdsManager* facade = engine->CreateObject("Ads")->AddComponent<AdsManager>();
    CountingAds* ads = engine->CreateObject("Provider")->AddComponent<CountingAds>();
    // Adding a half rounds to the nearest frame at 60 a second: 60.5 s is 3630 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST_F(AdsManagerTest, NothingHappensBeforeAProviderRegisters) {
    int ran = 0;
    AdsManager::ShowBanner();
    AdsManager::ShowInterstitial(false);
    AdsManager::OnRewardedVideoShown.Add([&] { ++ran; });
    AdsManager::ShowRewarded();
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    EXPECT_EQ(ads->banners + ads->interstitials + static_cast<int>(ads->rewardCallbacks.size()), 0);
    // The gate is still open, so a request that reached no provider didn't start the cool-down.
    EXPECT_TRUE(AdsManager::CanShowInterstitial());
    EXPECT_EQ(ran, 0);
}

TEST_F(AdsManagerTest, InterstitialCoolDown) {
    struct Request {
        float at;   // seconds of game time after the first request
        bool instant;
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;
        int shown;
        // Counted from the first request, like Request::at, not from the last one.
        float opensAt;   // when the gate opens again
    };
    // In the second case the request at 60.5 s is shown and closes the gate until 120.5 s. In the
    // last, the instant one at 0 s leaves the gate open, so the ordinary one at 1 s is shown and
    // closes it until 61 s.
    const Case cases[] = {
        {"ten seconds apart", {{0, false}, {10, false}}, 1, 60},
        {"sixty seconds after the first", {{0, false}, {60.5f, false}}, 2, 120.5f},
        {"an instant one inside the cool-down leaves it alone", {{0, false}, {10, true}}, 2, 60},
        {"an instant one needs no open gate and closes none", {{0, true}, {1, false}}, 2, 61},
    };
    for (const Case& c : cases) {
        // Each case needs an open gate and fresh statics. The old engine goes before the reset and
        // the new one is made after it; facade and ads pointed into the old engine, so both are
        // set again.
        engine.reset();
        Statics::ResetAll();
        engine = std::make_unique<Engine>();
        facade = engine->CreateObject("Ads")->AddComponent<AdsManager>();
        ads = engine->CreateObject("Provider")->AddComponent<CountingAds>();
        ads->InitAds();
        float now = 0;
        for (const Request& r : c.requests) {
            Seconds(r.at - now);
            now = r.at;
            AdsManager::ShowInterstitial(r.instant);
        }
        EXPECT_EQ(ads->interstitials, c.shown) << c.name;
        // Looks half a second either side of the opening. In the first case, now is 10, so 49.5 s
        // more reaches 59.5 s (closed) and another second reaches 60.5 s (open).
        Seconds(c.opensAt - now - 0.5f);
        EXPECT_FALSE(AdsManager::CanShowInterstitial()) << c.name;
        Seconds(1);
        EXPECT_TRUE(AdsManager::CanShowInterstitial()) << c.name;
    }
}

TEST_F(AdsManagerTest, TheCoolDownCountsGameTime) {
    ads->InitAds();
    AdsManager::ShowInterstitial(false);
    Time::SetTimeScale(0);
    // Ninety seconds of frames at time scale 0 add no game time, so the full sixty are still to
    // run afterwards.
    Seconds(90);
    EXPECT_FALSE(AdsManager::CanShowInterstitial());
    Time::SetTimeScale(1);
    Seconds(60);
    EXPECT_TRUE(AdsManager::CanShowInterstitial());
}

TEST_F(AdsManagerTest, ARewardedVideoWithACallbackRestartsTheCoolDown) {
    ads->InitAds();
    AdsManager::ShowInterstitial(false);
    Seconds(50);
    int ran = 0;
    AdsManager::ShowRewarded([&] { ++ran; });
    ASSERT_EQ(ads->rewardCallbacks.size(), 1u);
    // Running the stored callback stands for the reward being earned, 50 s after the interstitial.
    // The gate then opens at 110 s instead of 60 s.
    ads->rewardCallbacks[0]();
    EXPECT_EQ(ran, 1);
    Seconds(20);   // 70 s after the interstitial, 20 s after the restart
    EXPECT_FALSE(AdsManager::CanShowInterstitial());
    Seconds(41);
    EXPECT_TRUE(AdsManager::CanShowInterstitial());

    facade->autoUseRewardEvents = true;   // the callback then also runs at once
    AdsManager::ShowRewarded([&] { ++ran; });
    // The count rose from 1 to 2 though the second stored callback was not run here.
    EXPECT_EQ(ran, 2);
}

TEST_F(AdsManagerTest, QueuedInterstitialCallbacksRunOnceAfterTheNextInterstitial) {
    ads->InitAds();
    std::vector<std::string> ran;
    AdsManager::ShowInterstitial(true, [&] { ran.push_back("a"); });
    AdsManager::ShowInterstitial(true, [&] { ran.push_back("b"); });
    EXPECT_EQ(ads->OnInterstitialPlayedCount(), 3);   // the do-nothing handler and two of ours
    ads->OnInterstitialPlayedInvoke();
    // One raise runs both callbacks, in the order they were queued.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    // Both queued handlers were in the set when the raise began: each ran (the second with an
    // empty list) and removed itself.
    EXPECT_EQ(ads->OnInterstitialPlayedCount(), 1);
    ads->OnInterstitialPlayedInvoke();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(AdsManagerTest, DisableAdsWaitsForTheProvider) {
    // With no provider yet the request is held, and it reaches the provider during InitAds(). The
    // event is empty afterwards, so that request can't be repeated from it.
    AdsManager::DisableAds();
    EXPECT_EQ(ads->disables, 0);
    ads->InitAds();
    EXPECT_EQ(ads->disables, 1);
    EXPECT_TRUE(AdsManager::OnAdsInitEvent.Empty());
    AdsManager::DisableAds();   // registered: at once
    EXPECT_EQ(ads->disables, 2);
}

TEST_F(AdsManagerTest, ASecondSurvivingFacadeDestroysItself) {
    facade->dntDestroyOnLoad = true;
    ads->InitAds();
    LoadScene(R"([{"name": "Ads2", "components": [{"type": "AdsManager", "dntDestroyOnLoad": true}]}])");
    // The duplicate is gone after a frame, while the first facade keeps both its place as Instance
    // and its registered provider.
    Frames(1);
    EXPECT_EQ(Find("Ads2"), nullptr);
    EXPECT_EQ(AdsManager::Instance.Get(), facade);
    EXPECT_TRUE(AdsManager::IsInit());
    // One without the flag takes over and waits for a provider of its own.
    LoadScene(R"([{"name": "Ads3", "components": [{"type": "AdsManager"}]}])");
    EXPECT_EQ(AdsManager::Instance.Get(), Find("Ads3")->GetComponent<AdsManager>());
    EXPECT_FALSE(AdsManager::IsInit());
}

TEST_F(AdsManagerTest, LogLinesOnlyWithUseLogging) {
    ads->InitAds();
    AdsManager::ShowInterstitial(true);
    AdsManager::ShowRewarded();
    EXPECT_EQ(Log::Count("AdsManager"), 0);
    facade->useLogging = true;
    AdsManager::ShowInterstitial(true);
    AdsManager::ShowInterstitial(false);
    AdsManager::IsRewardedAvailable();
    EXPECT_EQ(Log::Count("AdsManager ShowInterstitial! Instant!"), 1);
    // Count matches part of a line, so the instant request's line is counted here along with the
    // ordinary one's.
    EXPECT_EQ(Log::Count("AdsManager ShowInterstitial!"), 2);
    EXPECT_EQ(Log::Count("AdsManager IsRewardedAvailable: True"), 1);
}

} // namespace

// The facade with the real provider on the simulated SDK.
#include "tests/game/ads/AdsFixture.h"
#include "engine/store/SaveStore.h"

using namespace dt;
using namespace dt::test;

namespace {

class ProviderTest : public AdsTest {};

TEST_F(ProviderTest, StartsTheSdkRegistersAndLoadsWhatTheFacadeAsks) {
    Build(R"("useRewardBasedVideo": true, "useLogging": true)");
    // The simulated SDK takes 0.2 s to start, so nothing is registered straight after Build().
    // Ready() runs 0.5 s, enough for that and the 0.2 s load.
    EXPECT_FALSE(AdsManager::IsInit());
    Ready();
    EXPECT_TRUE(AdsManager::IsInit());
    EXPECT_EQ(Log::Count("AdsManager initialized!"), 1);
    EXPECT_TRUE(sdk().IsInterstitialReady(Setting("interstitialID")));
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
    EXPECT_TRUE(provider().IsBannerShowing());
    EXPECT_TRUE(sdk().BannerShowing());
    EXPECT_EQ(Log::Count("Banner ad loaded! " + Setting("bannerID")), 1);
    EXPECT_EQ(sdk().Overlay().bannerPosition, BannerPosition::BottomCenter);
    EXPECT_EQ(sdk().Overlay().bannerColor, (Color{0, 0, 0, 0}));
    // The key is a secret: no line of the log shows it.
    for (const LogLine& line : Log::Lines()) EXPECT_EQ(line.text.find(Setting("sdkKey")), std::string::npos) << line.text;
}

TEST_F(ProviderTest, TheFacadesIdsWinOverTheSettings) {
    Build(R"("useRewardBasedVideo": true, "interstitialID": "0123456789abcdef", "rewardedID": "fedcba9876543210")");
    Ready();
    EXPECT_TRUE(sdk().IsInterstitialReady("0123456789abcdef"));
    EXPECT_TRUE(sdk().IsRewardedAdReady("fedcba9876543210"));
    // The facade's id replaces the one in the settings; the settings' unit is not loaded as well.
    EXPECT_FALSE(sdk().IsInterstitialReady(Setting("interstitialID")));
}

TEST_F(ProviderTest, OnlyTheKindsTheFacadeUsesAreSetUp) {
    // These fields replace Build()'s default ones, so useRewardBasedVideo isn't set here either,
    // which is why no rewarded video is available below.
    Build(R"("useNormalBanner": false, "useInterstitialBanner": false)");
    Ready();
    EXPECT_FALSE(sdk().BannerShowing());
    EXPECT_FALSE(sdk().IsInterstitialReady(Setting("interstitialID")));
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
}

TEST_F(ProviderTest, ARequestWithNothingReadyStillStartsTheCoolDown) {
    Build();
    // Must come after Build(), which puts in fresh settings, and before Ready(), in which the
    // first loads happen.
    Sim().fillRate = 0;
    Ready();
    AdsManager::ShowInterstitial(false);
    EXPECT_FALSE(AdsManager::CanShowInterstitial());
    Sim().fillRate = 1;
    // Ten seconds covers the three-second retry and the load but stays inside the cool-down. With
    // an advert ready, only the cool-down explains the zero shown below.
    Seconds(10);
    ASSERT_TRUE(sdk().IsInterstitialReady(Setting("interstitialID")));
    AdsManager::ShowInterstitial(false);
    EXPECT_EQ(sdk().GetStats().interstitialsShown, 0);
}

TEST_F(ProviderTest, RewardPathRunsTheHandlersOfTheRequestOnce) {
    Build();
    Ready();
    Payee* withdrawer = NewPayee("Withdrawer");
    Payee* unlock = NewPayee("Unlock");
    Payee* late = NewPayee("Late");
    Payee* finish = NewPayee("Finish");
    withdrawer->victim = unlock;   // the dialogs withdraw the lock item's handler in the same dispatch
    AdsManager::OnRewardedVideoShown.Add(withdrawer, &Payee::Pay);
    // The withdrawer was added first, so it takes this handler out of the notification before its
    // turn. It is still paid, because the handlers were fixed when the video was asked for.
    AdsManager::OnRewardedVideoShown.Add(unlock, &Payee::Pay);
    AdsManager::OnRewardedVideoShown_Lock.Add(finish, &Payee::Pay);
    AdsManager::ShowRewarded();
    AdsManager::OnRewardedVideoShown.Add(late, &Payee::Pay);   // after the request: not paid
    // The video lasts 2 s: at 1.9 s nothing is paid yet, at 2.1 s the reward has come.
    Seconds(1.9f);
    EXPECT_EQ(withdrawer->paid, 0);
    Seconds(0.2f);
    EXPECT_EQ(withdrawer->paid, 1);
    EXPECT_EQ(unlock->paid, 1);
    EXPECT_EQ(late->paid, 0);
    EXPECT_EQ(finish->paid, 1);   // raised once, at the reward...
    Seconds(1);
    EXPECT_EQ(finish->paid, 1);   // ...and not again at the close: the list was emptied
    EXPECT_TRUE(AdsManager::OnRewardedVideoShown_Lock.Empty());
    EXPECT_EQ(AdsManager::OnRewardedVideoShown.Count(), 2);   // withdrawer and late
    Seconds(0.3f);
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());   // the next one was loaded at the close
}

TEST_F(ProviderTest, AVideoClosedEarlyPaysNothingButFinishes) {
    Build();
    Ready();
    Payee* payee = NewPayee("Payee");
    Payee* finish = NewPayee("Finish");
    AdsManager::OnRewardedVideoShown.Add(payee, &Payee::Pay);
    AdsManager::OnRewardedVideoShown_Lock.Add(finish, &Payee::Pay);
    // The viewer closes at 0.5 s, the earliest allowed, so no reward comes. The lock list is then
    // raised by the close instead, which lets whatever waits on it finish.
    sdk().Script(AdScript::Close);
    AdsManager::ShowRewarded();
    Seconds(3);
    EXPECT_EQ(payee->paid, 0);
    EXPECT_EQ(finish->paid, 1);
    EXPECT_TRUE(AdsManager::OnRewardedVideoShown_Lock.Empty());
}

TEST_F(ProviderTest, TheNoAdsKeyStopsBannersAndInterstitialsButNotRewardedVideos) {
    // Saved before Build() so that the provider finds the key already set when it starts.
    SaveStore::Of(*engine).SetInt(engine->Service<AdSdk>().Config().Setting("noAdsKey"), 1);
    Build();
    Ready();
    Payee* payee = NewPayee("Payee");
    AdsManager::OnRewardedVideoShown.Add(payee, &Payee::Pay);
    EXPECT_TRUE(provider().AdsDisabled());
    EXPECT_FALSE(sdk().BannerShowing());
    AdsManager::ShowBanner();
    EXPECT_FALSE(sdk().BannerShowing());
    // An instant request passes the cool-down, so the zero count below can only come from the key.
    AdsManager::ShowInterstitial(true);
    AdsManager::ShowRewarded();
    Seconds(3);
    EXPECT_EQ(sdk().GetStats().interstitialsShown, 0);
    EXPECT_EQ(sdk().GetStats().rewardedShown, 1);
    EXPECT_EQ(payee->paid, 1);
}

TEST_F(ProviderTest, DisableAdsBeforeTheProviderRegistersTakesEffectWhenItDoes) {
    Build();
    const std::string key = Setting("noAdsKey");
    AdsManager::DisableAds();
    // One frame is well short of the 0.2 s start, so the request is still waiting and nothing has
    // been saved.
    Frames(1);
    EXPECT_FALSE(SaveStore::Of(*engine).HasKey(key));
    Ready();
    EXPECT_TRUE(SaveStore::Of(*engine).HasKey(key));
    EXPECT_FALSE(sdk().BannerShowing());
    AdsManager::ShowInterstitial(false);
    Seconds(2);
    EXPECT_EQ(sdk().GetStats().interstitialsShown, 0);
}

TEST_F(ProviderTest, DisableAdsHidesAShowingBannerAtTheEndOfTheFrame) {
    Build();
    Ready();
    ASSERT_TRUE(sdk().BannerShowing());
    AdsManager::DisableAds();
    // The disabled state holds at once, but the banner stays up until the frame ends. A check of
    // BannerShowing() straight after DisableAds() therefore still sees it.
    EXPECT_TRUE(provider().AdsDisabled());
    EXPECT_TRUE(sdk().BannerShowing());
    Frames(1);
    EXPECT_FALSE(sdk().BannerShowing());
}

TEST_F(ProviderTest, FailedLoadsAreRetriedAfterThreeSecondsEvenWhilePaused) {
    Build();
    Sim().fillRate = 0;
    Ready();   // the first loads failed at 0.4 s
    Sim().fillRate = 1;
    // Set before the retry falls due, so the retry has to count real time rather than game time.
    Time::SetTimeScale(0);
    const std::string unit = Setting("interstitialID");
    // Ready() ended at 0.5 s, so this reaches 3.4 s, before the load can finish. The next 0.4 s
    // reaches 3.8 s, past the load's end at 3.6 s.
    Seconds(2.9f);   // retry due at 3.4 s, loaded 0.2 s later
    EXPECT_FALSE(sdk().IsInterstitialReady(unit));
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    Seconds(0.4f);
    EXPECT_TRUE(sdk().IsInterstitialReady(unit));
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
}

TEST_F(ProviderTest, FailedDisplaysAndClosesLoadTheNextAdvertAtOnce) {
    Build();
    Ready();
    const std::string unit = Setting("interstitialID");
    // The outcome is scripted twice, once for the interstitial and once for the rewarded video.
    // Interstitials are asked for as instant because the rounds follow within seconds of each
    // other and the cool-down would hold back ordinary ones.
    for (AdScript outcome : {AdScript::Fail, AdScript::Close, AdScript::Reward}) {
        sdk().Script(outcome);
        sdk().Script(outcome);
        AdsManager::ShowInterstitial(true);
        AdsManager::ShowRewarded();
        if (outcome != AdScript::Fail) {   // one full-screen advert at a time: let the first close
            Seconds(1.1f);
            AdsManager::ShowRewarded();
        }
        // Closed after 2 s (watched) or 0.5 s (early), or failed at once; then 0.2 s to load.
        Seconds(outcome == AdScript::Reward ? 2.3f : outcome == AdScript::Close ? 0.8f : 0.3f);
        // The waits are shorter than the three-second retry, so an advert that is ready was loaded
        // by the close or failure itself.
        EXPECT_TRUE(sdk().IsInterstitialReady(unit)) << static_cast<int>(outcome);
        EXPECT_TRUE(AdsManager::IsRewardedAvailable()) << static_cast<int>(outcome);
    }
}

TEST_F(ProviderTest, ALaterScenesCopyLeavesTheServingProviderInPlace) {
    Build(R"("useRewardBasedVideo": true, "dntDestroyOnLoad": true)");
    Ready();
    MediationAdsProvider* serving = &provider();
    LoadScene(R"([{"name": "Ads", "components": [{"type": "AdsManager", "dntDestroyOnLoad": true},
                                                 {"type": "MediationAdsProvider"}]}])");
    // Long enough for the copy to be removed and for a second provider, had it stayed, to start.
    Seconds(1);
    EXPECT_EQ(engine->Roots().size(), 1u);   // the copy is gone
    EXPECT_EQ(MediationAdsProvider::Instance.Get(), serving);
    AdsManager::ShowInterstitial(false);
    Seconds(1.5f);
    // Exactly one shown means the facade still reaches the first provider and its loaded advert.
    EXPECT_EQ(sdk().GetStats().interstitialsShown, 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ProviderTest, ProviderLogLinesNameTheErrorCode) {
    Build(R"("useRewardBasedVideo": true, "useLogging": true)");
    Sim().fillRate = 0;
    Sim().loadError = AdErrorCode::NetworkTimeout;
    Ready();
    // Ready() stops at 0.5 s, before the retry at 3.4 s, so each kind has failed, and logged, just
    // once.
    EXPECT_EQ(Log::Count("Interstitial failed to load with error code: NetworkTimeout"), 1);
    EXPECT_EQ(Log::Count("Rewarded ad failed to load with error code: NetworkTimeout"), 1);
    EXPECT_EQ(Log::Count("Banner ad failed to load! " + Setting("bannerID") + "|NetworkTimeout"), 1);
}

} // namespace

// Over many seeded runs of random viewers, fills, display failures and handler changes, every
// rewarded video that earns its reward pays the handlers of its request exactly once, and a
// video closed early pays nothing.
#include <algorithm>
#include <map>
#include <vector>

#include "tests/game/ads/AdsFixture.h"

using namespace dt;
using namespace dt::test;

namespace {

TEST(RewardProperty, EveryEarnedRewardPaysItsHandlersExactlyOnce) {
    constexpr int kRuns = 10000;
    constexpr float kDt = 0.1f;
    int earnedTotal = 0, closedEarlyTotal = 0, failedTotal = 0;
    for (int run = 0; run < kRuns; ++run) {
        Log::Clear();
        Log::SetEcho(false);
        Statics::ResetAll();
        Random::Seed(static_cast<uint64_t>(run) + 1);
        Engine engine;
        SceneObject* adsObject = engine.CreateObject("Ads");
        auto* facade = adsObject->AddComponent<AdsManager>();
        facade->useRewardBasedVideo = true;
        adsObject->AddComponent<MediationAdsProvider>();
        AdSdk& sdk = engine.Service<AdSdk>();
        AdSimSettings sim = FastAds();
        sim.fillRate = Random::Range(0.3f, 1.0f);
        sim.loadLatency = Random::Range(0.0f, 0.5f);
        sim.videoLength = Random::Range(0.2f, 1.5f);
        sim.closeAllowedAfter = Random::Range(0.0f, 1.0f);
        sim.rewardWeight = Random::Range(0.0f, 1.0f);
        sim.closeWeight = Random::Range(0.0f, 1.0f);
        sim.failWeight = Random::Range(0.0f, 0.5f);
        sdk.SetSettings(sim);

        std::vector<Payee*> payees;
        for (int i = 0; i < 4; ++i) payees.push_back(engine.CreateObject("P")->AddComponent<Payee>());
        payees[0]->victim = payees[1];   // withdraws another handler while the reward is paid
        std::vector<Payee*> model;       // what OnRewardedVideoShown holds, in order
        std::map<Payee*, int> expected;
        std::vector<Payee*> pending;     // the handlers of the video on screen
        bool onScreen = false;
        // The test listens after the provider, so it sees each reward once it has been paid.
        sdk.OnRewardedAdReceivedReward.Add([&](const std::string&) {
            ASSERT_TRUE(onScreen);
            for (Payee* p : pending) ++expected[p];
            for (Payee* p : pending)
                if (p->victim) {
                    auto it = std::find(model.begin(), model.end(), p->victim);
                    if (it != model.end()) model.erase(it);
                }
            pending.clear();
            ++earnedTotal;
        });
        sdk.OnRewardedAdHidden.Add([&](const std::string&) {
            onScreen = false;
            pending.clear();
        });

        for (int step = 0; step < 40; ++step) {
            switch (Random::Range(0, 6)) {
            case 0: {   // a handler added
                Payee* p = payees[static_cast<size_t>(Random::Range(0, 4))];
                AdsManager::OnRewardedVideoShown.Add(p, &Payee::Pay);
                model.push_back(p);
                break;
            }
            case 1: {   // a handler removed
                Payee* p = payees[static_cast<size_t>(Random::Range(0, 4))];
                AdsManager::OnRewardedVideoShown.Remove(p, &Payee::Pay);
                auto it = std::find(model.begin(), model.end(), p);
                if (it != model.end()) model.erase(it);
                break;
            }
            case 2:
            case 3: {   // a rewarded video asked for
                const int before = sdk.GetStats().rewardedShown;
                AdsManager::ShowRewarded();
                if (sdk.GetStats().rewardedShown > before) {
                    onScreen = true;
                    pending = model;
                }
                break;
            }
            case 4:   // an interstitial in the way
                AdsManager::ShowInterstitial(true);
                break;
            default:
                engine.RunFrames(Random::Range(1, 15), kDt);
            }
        }
        engine.RunFrames(40, kDt);   // everything on screen closes
        ASSERT_FALSE(sdk.FullScreenShowing()) << "run " << run;
        for (Payee* p : payees) ASSERT_EQ(p->paid, expected[p]) << "run " << run;
        closedEarlyTotal += sdk.GetStats().closedEarly;
        failedTotal += sdk.GetStats().displayFailures;
    }
    Log::SetEcho(true);
    // The runs covered all three endings.
    EXPECT_GT(earnedTotal, kRuns / 4);
    EXPECT_GT(closedEarlyTotal, kRuns / 2);
    EXPECT_GT(failedTotal, kRuns / 2);
}

} // namespace

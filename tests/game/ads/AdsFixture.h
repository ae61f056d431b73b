#pragma once
// A facade with the real provider on the simulated SDK, with short, fixed advert timings.
#include <string>

#include "engine/adsdk/AdSdk.h"
#include "engine/core/Notification.h"
#include "engine/store/KeyValueStore.h"
#include "game/ads/AdsManager.h"
#include "game/ads/MediationAdsProvider.h"
#include "tests/support/EngineFixture.h"

namespace dt::test {

// A reward handler that counts its runs; a withdrawing one also takes `victim` out of the
// reward notification, as the economy's dialogs withdraw a lock item's handler.
class Payee : public Behaviour {
public:
    int paid = 0;
    Payee* victim = nullptr;
    void Pay() {
        ++paid;
        if (victim) AdsManager::OnRewardedVideoShown.Remove(victim, &Payee::Pay);
    }
    static void Describe(TypeBuilder<Payee>& t) { t.Operation("Pay", &Payee::Pay); }
};

inline AdSimSettings FastAds() {
    AdSimSettings s;
    s.startupDelay = 0.2f;
    s.loadLatency = 0.2f;
    s.videoLength = 2.0f;
    s.interstitialLength = 1.0f;
    s.closeAllowedAfter = 0.5f;
    return s;
}

class AdsTest : public EngineTest {
protected:
    // The facade and provider on one object; `fields` go on the facade.
    void Build(const std::string& fields = R"("useRewardBasedVideo": true)") {
        LoadScene(R"([{"name": "Ads", "components": [{"type": "AdsManager", )" + fields +
                  R"(}, {"type": "MediationAdsProvider"}]}])");
        sdk().SetSettings(FastAds());
    }
    AdSdk& sdk() { return engine->Service<AdSdk>(); }
    AdSimSettings& Sim() { return sdk().MutableConfig().sim; }
    MediationAdsProvider& provider() { return *MediationAdsProvider::Instance; }
    std::string Setting(const char* name) { return sdk().Config().Setting(name); }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Started, registered and with its first adverts loaded.
    void Ready() { Seconds(0.5f); }
    Payee* NewPayee(const std::string& name) { return engine->CreateObject(name)->AddComponent<Payee>(); }
};

} // namespace dt::test

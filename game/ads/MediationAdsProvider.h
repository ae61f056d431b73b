#pragma once
// The advert provider on the mediation SDK (engine/adsdk): sets up the banner, interstitials and
// rewarded videos the facade asks for, keeps one of each loaded, and honours the no-ads flag,
// which the save store keeps as the presence of the settings' no-ads key. The SDK key, unit ids
// and no-ads key come from assets/config/ads.json; the facade's own ids, when set, win.
// Log lines are written only when the facade's useLogging is set. A provider created while
// another one is alive stays idle, as the facade's own duplicate destroys itself.
#include <functional>
#include <string>

#include "engine/adsdk/AdError.h"
#include "game/ads/IAds.h"

namespace dt {

class AdSdk;

class MediationAdsProvider : public IAds {
public:
    static inline Ref<MediationAdsProvider> Instance;

    static void Describe(TypeBuilder<MediationAdsProvider>& type);
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

    void InitAds() override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial() override;
    void ShowRewarded(std::function<void()> rewardCallback) override;
    void DisableAds() override;
    bool IsRewardedAvailable() override;

    void ToggleBannerVisibility();
    void LoadInterstitial();
    void LoadRewardedAd();

    bool IsBannerShowing() const { return isBannerShowing; }
    bool AdsDisabled() const { return adsDisabled; }

protected:
    std::string MediationSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;

private:
    void OnSdkInitialized();
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    void OnBannerAdLoadedEvent(const std::string& adUnitId);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const AdError& error);
    void OnInterstitialLoadedEvent();
    void OnInterstitialFailedEvent(const AdError& error);
    void InterstitialFailedToDisplayEvent(const AdError& error);
    void OnInterstitialDismissedEvent();
    void OnRewardedAdLoadedEvent();
    void OnRewardedAdFailedEvent(const AdError& error);
    void OnRewardedAdFailedToDisplayEvent(const AdError& error);
    void OnRewardedAdDisplayedEvent();
    void OnRewardedAdClickedEvent();
    void OnRewardedAdDismissedEvent();
    void OnRewardedAdReceivedRewardEvent();

    Routine WaitEndOfFrame();
    // A failed load asks again after 3 s of real time, so adverts come back while the game is
    // paused (time scale 0) as well.
    Routine RetryLoad(bool rewarded);
    void Write(const std::string& text) const;
    AdSdk& Sdk() const;

    bool isBannerShowing = false;
    bool adsDisabled = false;
    bool useLogging = false;
    std::string noAdsPrefKey;
    std::function<void()> currentRewardCallback;
    int initListener_ = 0;
    bool duplicate_ = false;   // created while another provider serves: stays idle
};

} // namespace dt

#pragma once
// The ads facade: static operations over the one advert provider (IAds), with a cool-down
// between interstitials, callbacks queued for the next interstitial, the game-wide reward
// notifications and a switch-off of adverts that waits for the provider when it comes early.
// Every log line starts "AdsManager " and is written only when the facade's useLogging is set.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Notification.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class IAds;

class AdsManager : public Behaviour {
public:
    bool useLogging = false;
    bool dntDestroyOnLoad = false;
    bool autoUseRewardEvents = false;
    bool useNormalBanner = true;
    bool useInterstitialBanner = true;
    bool useRewardBasedVideo = false;
    float timeBetweenIntBanner = 60.0f;   // seconds of game time between interstitials
    // Ad unit ids and SDK key; left empty, the provider keeps those of assets/config/ads.json.
    std::string bannerID;
    std::string interstitialID;
    std::string rewardedID;
    std::string sdkKey;

    static inline Ref<AdsManager> Instance;
    // Handlers run when a rewarded video earns its reward.
    static inline Notification OnRewardedVideoShown;
    // Raised once when a rewarded advert finishes, earned or not, and then emptied.
    static inline Notification OnRewardedVideoShown_Lock;
    // Raised when a provider registers.
    static inline Notification OnAdsInitEvent;

    static void Describe(TypeBuilder<AdsManager>& type);
    void OnCreate() override;

    static void InitAds(IAds* newAdsScript);
    static void ShowBanner();
    static void HideBanner();
    static void ShowInterstitial(bool instantShow, std::function<void()> callback = nullptr);
    static void InvokeCallbacks();
    // Shows a rewarded video paying the handlers of OnRewardedVideoShown present now.
    static void ShowRewarded();
    static void ShowRewarded(std::function<void()> _onRewardedVideoShown);
    static void RestartInterstitialTimer();
    static bool IsRewardedAvailable();
    static void DisableAds();
    static void DelayedDisableAds();
    static bool CanShowInterstitial() { return canShowInterstitial; }

    void SetKeys(const std::string& bannerID, const std::string& interstitialID, const std::string& rewardedID,
                 const std::string& sdkKey);
    void UpdateInterstitialAvailable();

    // For tests: whether a provider has registered.
    static bool IsInit() { return isInit; }
    static void ResetStatics();

private:
    static void Write(const std::string& text);
    static void OnRewardedComplete();
    void InvokeCallbacksHandler() { InvokeCallbacks(); }

    std::vector<std::function<void()>> _interstitialShownCallbacks;

    static inline Ref<IAds> adsScript;
    static inline bool isInit = false;
    static inline bool canShowInterstitial = true;
    static inline std::deque<int> pendingDisable;   // ids of DelayedDisableAds in OnAdsInitEvent
};

} // namespace dt

#pragma once
// The advert provider behind AdsManager: banners, interstitials and rewarded videos.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Notification.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class IAds : public Behaviour {
public:
    IAds();

    // Raised when a rewarded advert finishes (after the reward, and again when it closes).
    Notification OnRewardedAdComplete;

    // Raised after an interstitial has been shown; never empty (it holds a do-nothing handler).
    template <class T>
    void AddOnInterstitialPlayed(T* target, void (T::*fn)()) { OnInterstitialPlayed.Add(target, fn); }
    template <class T>
    void RemoveOnInterstitialPlayed(T* target, void (T::*fn)()) { OnInterstitialPlayed.Remove(target, fn); }
    int OnInterstitialPlayedCount() const { return OnInterstitialPlayed.Count(); }

    // Starts the provider and registers it with AdsManager.
    virtual void InitAds() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitial() = 0;
    // Shows a rewarded video; `rewardCallback` runs when it earns its reward.
    virtual void ShowRewarded(std::function<void()> rewardCallback) = 0;
    // Switches banners and interstitials off for good.
    virtual void DisableAds() = 0;
    virtual bool IsRewardedAvailable() = 0;

    void OnInterstitialPlayedInvoke() { OnInterstitialPlayed.Raise(); }
    void RewardedAdCompleteEvent() {
        if (!OnRewardedAdComplete.Empty()) OnRewardedAdComplete.Raise();
    }
    bool OnRewardedAdCompleteIsNull() const { return OnRewardedAdComplete.Empty(); }

    static void Describe(TypeBuilder<IAds>&) {}

private:
    Notification OnInterstitialPlayed;
};

} // namespace dt

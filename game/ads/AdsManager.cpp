/*
 * Passes static advert calls on to the provider that registered through InitAds, and holds them
 * back while isInit is false; an early DisableAds waits on OnAdsInitEvent instead. The provider,
 * the flags and the notifications are static, while the settings, the callback queue and the timer
 * belong to the component behind Instance, so OnCreate has to run before calls that log or use the
 * timer. A plain interstitial closes the canShowInterstitial gate and a delayed Invoke opens it
 * again. Finished adverts come back through the provider's notifications.
 */
#include "game/ads/AdsManager.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "game/ads/IAds.h"

namespace dt {

void AdsManager::Describe(TypeBuilder<AdsManager>& type) {
    type.Field("useLogging", &AdsManager::useLogging)
        .Field("dntDestroyOnLoad", &AdsManager::dntDestroyOnLoad)
        .Field("autoUseRewardEvents", &AdsManager::autoUseRewardEvents)
        .Field("useNormalBanner", &AdsManager::useNormalBanner)
        .Field("useInterstitialBanner", &AdsManager::useInterstitialBanner)
        .Field("useRewardBasedVideo", &AdsManager::useRewardBasedVideo)
        .Field("timeBetweenIntBanner", &AdsManager::timeBetweenIntBanner)
        .Field("bannerID", &AdsManager::bannerID)
        .Field("interstitialID", &AdsManager::interstitialID)
        .Field("rewardedID", &AdsManager::rewardedID)
        .Field("sdkKey", &AdsManager::sdkKey);
    // Invoke and CancelInvoke name this operation by the same string, so a rename has to change
    // them all.
    type.Operation("UpdateInterstitialAvailable", &AdsManager::UpdateInterstitialAvailable);
}
DT_REGISTER_COMPONENT(AdsManager)

void AdsManager::ResetStatics() {
    Instance.Reset();
    adsScript.Reset();
    OnRewardedVideoShown.Clear();
    OnRewardedVideoShown_Lock.Clear();
    OnAdsInitEvent.Clear();
    // Falls together with adsScript, because the show calls test only this flag before they use
    // the provider.
    isInit = false;
    canShowInterstitial = true;
    pendingDisable.clear();
}
DT_STATIC_RESET(AdsManager::ResetStatics())

void AdsManager::Write(const std::string& text) {
    if (Instance->useLogging) Log::Info(text);
}

void AdsManager::OnCreate() {
    if (dntDestroyOnLoad) {
        Object().GetEngine().KeepAcrossLoads(&Object());
        // The earlier facade stays in charge. This copy leaves before it touches Instance or
        // isInit, so the registered provider remains in use.
        if (Instance) {
            Object().GetEngine().Destroy(&Object());
            return;
        }
    }
    Instance = this;
    // A facade that takes over starts without a provider; one has to register again.
    isInit = false;
}

void AdsManager::InitAds(IAds* newAdsScript) {
    adsScript = newAdsScript;
    adsScript->OnRewardedAdComplete.Add([] { OnRewardedComplete(); });
    // Set, like adsScript, before the event is raised, because a waiting DelayedDisableAds uses
    // the provider at once.
    isInit = true;
    if (!OnAdsInitEvent.Empty()) OnAdsInitEvent.Raise();
    Write("AdsManager initialized!");
}

void AdsManager::OnRewardedComplete() {
    if (!OnRewardedVideoShown_Lock.Empty()) OnRewardedVideoShown_Lock.Raise();
    // The provider can report one advert twice, at the reward and at closing; with the list
    // emptied, the second report finds no handlers.
    OnRewardedVideoShown_Lock.Clear();
}

void AdsManager::ShowBanner() {
    if (!isInit) return;
    Write("AdsManager ShowBanner!");
    adsScript->ShowBanner();
}

void AdsManager::HideBanner() {
    if (!isInit) return;
    Write("AdsManager HideBanner!");
    adsScript->HideBanner();
}

void AdsManager::ShowInterstitial(bool instantShow, std::function<void()> callback) {
    // With a 60 s cool-down, a plain call 30 s after the last one is dropped together with its
    // callback, while an instant one goes through and leaves the running timer alone.
    if (!isInit || (!canShowInterstitial && !instantShow)) return;
    Write(instantShow ? "AdsManager ShowInterstitial! Instant!" : "AdsManager ShowInterstitial!");
    if (callback) {
        // Queued before the advert is shown, so it is in place when the provider reports. If
        // nothing is shown, it stays for a later interstitial.
        Instance->_interstitialShownCallbacks.push_back(std::move(callback));
        adsScript->AddOnInterstitialPlayed(Instance.Get(), &AdsManager::InvokeCallbacksHandler);
    }
    adsScript->ShowInterstitial();
    if (!instantShow) {
        // The cool-down starts whether or not an interstitial was ready.
        canShowInterstitial = false;
        Instance->Invoke("UpdateInterstitialAvailable", Instance->timeBetweenIntBanner);
    }
}

void AdsManager::UpdateInterstitialAvailable() {
    canShowInterstitial = true;
    Write("AdsManager Can Show Interstitial!");
}

void AdsManager::RestartInterstitialTimer() {
    // The pending call is cancelled first, or it would open the gate early: restarted 50 s into a
    // 60 s wait, the gate opens at 110 s, not at 60 s.
    Instance->CancelInvoke("UpdateInterstitialAvailable");
    canShowInterstitial = false;
    Instance->Invoke("UpdateInterstitialAvailable", Instance->timeBetweenIntBanner);
    Write("AdsManager Restart Interstitial Timer!");
}

void AdsManager::InvokeCallbacks() {
    AdsManager& self = *Instance;
    // Taken off the provider until ShowInterstitial queues a callback again.
    if (adsScript) adsScript->RemoveOnInterstitialPlayed(&self, &AdsManager::InvokeCallbacksHandler);
    // The list is taken first: a callback that queues another waits for the next interstitial.
    auto callbacks = std::exchange(self._interstitialShownCallbacks, {});
    for (const auto& cb : callbacks) Engine::Guard(&self, "InvokeCallbacks", cb);
}

void AdsManager::ShowRewarded() {
    if (!isInit) return;
    Write("AdsManager ShowRewarded!");
    adsScript->ShowRewarded(OnRewardedVideoShown.Snapshot());
}

void AdsManager::ShowRewarded(std::function<void()> _onRewardedVideoShown) {
    if (_onRewardedVideoShown && Instance->autoUseRewardEvents) _onRewardedVideoShown();
    if (!isInit) return;
    Write("AdsManager ShowRewarded!");
    adsScript->ShowRewarded(std::move(_onRewardedVideoShown));
    // The interstitial cool-down starts anew on the request itself, whether or not a video was
    // ready.
    RestartInterstitialTimer();
}

bool AdsManager::IsRewardedAvailable() {
    if (!isInit) return false;
    if (Instance->useLogging)
        Log::Info(std::string("AdsManager IsRewardedAvailable: ") + (adsScript->IsRewardedAvailable() ? "True" : "False"));
    return adsScript->IsRewardedAvailable();
}

void AdsManager::DisableAds() {
    Write("AdsManager DisableAds!");
    if (isInit) {
        DelayedDisableAds();
        return;
    }
    // The id is kept so that the handler can be removed once it has run.
    pendingDisable.push_back(OnAdsInitEvent.Add([] { DelayedDisableAds(); }));
}

void AdsManager::DelayedDisableAds() {
    Write("AdsManager Delayed DisableAds!");
    // Removes the oldest waiting handler, so that it does not switch adverts off again when
    // another provider registers. The queue is empty on a direct call with nothing waiting.
    if (!pendingDisable.empty()) {
        OnAdsInitEvent.Remove(pendingDisable.front());
        pendingDisable.pop_front();
    }
    adsScript->DisableAds();
}

// Only stores the values. The provider reads them after its SDK has initialised, so they have to
// be set before that.
void AdsManager::SetKeys(const std::string& banner, const std::string& interstitial, const std::string& rewarded,
                         const std::string& key) {
    bannerID = banner;
    interstitialID = interstitial;
    rewardedID = rewarded;
    sdkKey = key;
}

} // namespace dt

/*
 * Links the advert facade to the mediation SDK service. OnCreate reads the ad unit ids, Start has
 * the SDK initialised, and the SDK's answer leads to InitAds, which registers this provider with
 * AdsManager and sets up the formats the facade has switched on. Interstitials and rewarded videos
 * then keep themselves stocked: a closed or undisplayable advert loads the next, and a failed load
 * is tried again after a pause. ShowBanner and ShowInterstitial obey adsDisabled, while rewarded
 * videos do not look at it.
 */
#include "game/ads/MediationAdsProvider.h"
#include "engine/store/SaveStore.h"

#include "engine/adsdk/AdSdk.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/store/KeyValueStore.h"
#include "game/ads/AdsManager.h"

namespace dt {

void MediationAdsProvider::Describe(TypeBuilder<MediationAdsProvider>& type) {
    type.Base<IAds>();
    type.Operation("ShowBanner", &MediationAdsProvider::ShowBanner)
        .Operation("HideBanner", &MediationAdsProvider::HideBanner)
        .Operation("ToggleBannerVisibility", &MediationAdsProvider::ToggleBannerVisibility)
        .Operation("ShowInterstitial", &MediationAdsProvider::ShowInterstitial)
        .Operation("DisableAds", &MediationAdsProvider::DisableAds)
        .Operation("LoadInterstitial", &MediationAdsProvider::LoadInterstitial)
        .Operation("LoadRewardedAd", &MediationAdsProvider::LoadRewardedAd);
}
DT_REGISTER_COMPONENT(MediationAdsProvider)
DT_STATIC_RESET(MediationAdsProvider::Instance.Reset())

AdSdk& MediationAdsProvider::Sdk() const { return Object().GetEngine().Service<AdSdk>(); }

// useLogging is copied from the facade in InitAds; until then its initial value decides.
void MediationAdsProvider::Write(const std::string& text) const {
    if (useLogging) Log::Info(text);
}

void MediationAdsProvider::OnCreate() {
    // A later scene's copy (next to a facade copy that destroys itself) must not start the SDK
    // and register itself in place of the provider that serves the game.
    if (Instance && Instance.Get() != this) {
        // Makes Start return at once, so this copy adds no listener and never registers with the
        // facade.
        duplicate_ = true;
        return;
    }
    Instance = this;
    // These settings are the defaults; ids set on the facade replace them later, when each format
    // is set up.
    const AdSdkConfig& cfg = Sdk().Config();
    MediationSdkKey = cfg.Setting("sdkKey");
    BannerAdUnitId = cfg.Setting("bannerID");
    InterstitialAdUnitId = cfg.Setting("interstitialID");
    RewardedAdUnitId = cfg.Setting("rewardedID");
    noAdsPrefKey = cfg.Setting("noAdsKey");
    // With no key, DisableAds still works, but only for as long as this provider lives.
    if (noAdsPrefKey.empty())
        Log::Warning("MediationAdsProvider on '" + Path() + "': the ads settings name no noAdsKey; the no-ads choice is not kept");
}

void MediationAdsProvider::OnDestroy() {
    // The SDK outlives scenes: nothing of this provider may be called back once it is gone.
    AdSdk* sdk = Object().GetEngine().FindService<AdSdk>();
    // The service may already be gone, and its listener lists with it.
    if (!sdk) return;
    // The listeners were added with `this` as owner, so one call per notification removes them
    // without ids. A notification added to this class needs its line here too, because the lambdas
    // hold a bare `this`.
    sdk->OnSdkInitialized.RemoveOwner(this);
    sdk->OnBannerLoaded.RemoveOwner(this);
    sdk->OnBannerLoadFailed.RemoveOwner(this);
    sdk->OnInterstitialLoaded.RemoveOwner(this);
    sdk->OnInterstitialLoadFailed.RemoveOwner(this);
    sdk->OnInterstitialDisplayFailed.RemoveOwner(this);
    sdk->OnInterstitialHidden.RemoveOwner(this);
    sdk->OnRewardedAdLoaded.RemoveOwner(this);
    sdk->OnRewardedAdLoadFailed.RemoveOwner(this);
    sdk->OnRewardedAdDisplayFailed.RemoveOwner(this);
    sdk->OnRewardedAdDisplayed.RemoveOwner(this);
    sdk->OnRewardedAdClicked.RemoveOwner(this);
    sdk->OnRewardedAdHidden.RemoveOwner(this);
    sdk->OnRewardedAdReceivedReward.RemoveOwner(this);
}

void MediationAdsProvider::Start() {
    if (duplicate_) return;
    AdSdk& sdk = Sdk();
    // Drops the listener of an earlier Start, so that a repeated one does not leave two.
    sdk.OnSdkInitialized.Remove(initListener_);
    // Added before InitializeSdk, so the report is not missed even if it comes within that call.
    initListener_ = sdk.OnSdkInitialized.Add([this] { OnSdkInitialized(); }, this, "OnSdkInitialized");
    sdk.SetSdkKey(MediationSdkKey);
    sdk.InitializeSdk();
}

void MediationAdsProvider::OnSdkInitialized() {
    // Once only: the SDK reports again to every listener when a later provider starts it.
    Sdk().OnSdkInitialized.Remove(initListener_);
    // Zero stands for no listener waiting.
    initListener_ = 0;
    if (!AdsManager::Instance->sdkKey.empty()) MediationSdkKey = AdsManager::Instance->sdkKey;
    InitAds();
}

void MediationAdsProvider::InitAds() {
    // Only the presence of the key counts, not its value. This is read before registering, because
    // AdsManager::InitAds may run a waiting DisableAds, whose choice a later assignment here could
    // undo.
    adsDisabled = !noAdsPrefKey.empty() && SaveStore::Of(Object().GetEngine()).HasKey(noAdsPrefKey);
    useLogging = AdsManager::Instance->useLogging;
    // Raises OnAdsInitEvent before any format is set up, so its handlers run ahead of the first
    // load.
    AdsManager::InitAds(this);
    Write("Mediation SDK initialized");
    const AdsManager& facade = *AdsManager::Instance;
    // Each switch decides whether the format gets listeners and a first load. With a switch off,
    // that format's SDK events are not heard here.
    if (facade.useNormalBanner) InitializeBannerAds();
    if (facade.useInterstitialBanner) InitializeInterstitialAds();
    if (facade.useRewardBasedVideo) InitializeRewardedAds();
}

void MediationAdsProvider::InitializeBannerAds() {
    // A facade id wins over the settings file. It has to be in place before CreateBanner, since
    // the later show and hide calls address the banner by this id.
    if (!AdsManager::Instance->bannerID.empty()) BannerAdUnitId = AdsManager::Instance->bannerID;
    AdSdk& sdk = Sdk();
    sdk.CreateBanner(BannerAdUnitId, BannerPosition::BottomCenter);
    // Zero alpha keeps the area around the banner see-through.
    sdk.SetBannerBackgroundColor(BannerAdUnitId, Color{0, 0, 0, 0});
    // Removing before adding keeps one handler per event if the set-up runs again; with two, a
    // load would be answered twice.
    sdk.OnBannerLoaded.RemoveOwner(this);
    sdk.OnBannerLoadFailed.RemoveOwner(this);
    sdk.OnBannerLoaded.Add([this](const std::string& unit) { OnBannerAdLoadedEvent(unit); }, this,
                           "OnBannerAdLoadedEvent");
    sdk.OnBannerLoadFailed.Add([this](const std::string& unit, const AdError& e) { OnBannerAdLoadFailedEvent(unit, e); },
                               this, "OnBannerAdLoadFailedEvent");
}

void MediationAdsProvider::InitializeInterstitialAds() {
    if (!AdsManager::Instance->interstitialID.empty()) InterstitialAdUnitId = AdsManager::Instance->interstitialID;
    AdSdk& sdk = Sdk();
    // Clears only the interstitial events, so the listeners of the other formats stay.
    sdk.OnInterstitialLoaded.RemoveOwner(this);
    sdk.OnInterstitialLoadFailed.RemoveOwner(this);
    sdk.OnInterstitialDisplayFailed.RemoveOwner(this);
    sdk.OnInterstitialHidden.RemoveOwner(this);
    sdk.OnInterstitialLoaded.Add([this](const std::string&) { OnInterstitialLoadedEvent(); }, this,
                                 "OnInterstitialLoadedEvent");
    sdk.OnInterstitialLoadFailed.Add([this](const std::string&, const AdError& e) { OnInterstitialFailedEvent(e); },
                                     this, "OnInterstitialFailedEvent");
    sdk.OnInterstitialDisplayFailed.Add(
        [this](const std::string&, const AdError& e) { InterstitialFailedToDisplayEvent(e); }, this,
        "InterstitialFailedToDisplayEvent");
    sdk.OnInterstitialHidden.Add([this](const std::string&) { OnInterstitialDismissedEvent(); }, this,
                                 "OnInterstitialDismissedEvent");
    // Comes last, so that the outcome of this first load reaches the listeners added above.
    LoadInterstitial();
}

void MediationAdsProvider::InitializeRewardedAds() {
    if (!AdsManager::Instance->rewardedID.empty()) RewardedAdUnitId = AdsManager::Instance->rewardedID;
    AdSdk& sdk = Sdk();
    // The same remove-then-add as for interstitials. Doubled handlers here would also double the
    // completion reports to the facade.
    sdk.OnRewardedAdLoaded.RemoveOwner(this);
    sdk.OnRewardedAdLoadFailed.RemoveOwner(this);
    sdk.OnRewardedAdDisplayFailed.RemoveOwner(this);
    sdk.OnRewardedAdDisplayed.RemoveOwner(this);
    sdk.OnRewardedAdClicked.RemoveOwner(this);
    sdk.OnRewardedAdHidden.RemoveOwner(this);
    sdk.OnRewardedAdReceivedReward.RemoveOwner(this);
    sdk.OnRewardedAdLoaded.Add([this](const std::string&) { OnRewardedAdLoadedEvent(); }, this, "OnRewardedAdLoadedEvent");
    sdk.OnRewardedAdLoadFailed.Add([this](const std::string&, const AdError& e) { OnRewardedAdFailedEvent(e); }, this,
                                   "OnRewardedAdFailedEvent");
    sdk.OnRewardedAdDisplayFailed.Add(
        [this](const std::string&, const AdError& e) { OnRewardedAdFailedToDisplayEvent(e); }, this,
        "OnRewardedAdFailedToDisplayEvent");
    sdk.OnRewardedAdDisplayed.Add([this](const std::string&) { OnRewardedAdDisplayedEvent(); }, this,
                                  "OnRewardedAdDisplayedEvent");
    sdk.OnRewardedAdClicked.Add([this](const std::string&) { OnRewardedAdClickedEvent(); }, this,
                                "OnRewardedAdClickedEvent");
    sdk.OnRewardedAdHidden.Add([this](const std::string&) { OnRewardedAdDismissedEvent(); }, this,
                               "OnRewardedAdDismissedEvent");
    // The reward and the closing are separate events: this one pays the callback, while the hidden
    // event discards one that was not earned.
    sdk.OnRewardedAdReceivedReward.Add([this](const std::string&) { OnRewardedAdReceivedRewardEvent(); }, this,
                                       "OnRewardedAdReceivedRewardEvent");
    // Requested once the listeners are in place, so that a failure can start the retry.
    LoadRewardedAd();
}

// ---------------------------------------------------------------- banner

void MediationAdsProvider::ShowBanner() {
    // The flag keeps a second call from reaching the SDK. Once adverts are disabled, this method
    // shows nothing more.
    if (isBannerShowing || adsDisabled) return;
    Sdk().ShowBanner(BannerAdUnitId);
    isBannerShowing = true;
}

void MediationAdsProvider::HideBanner() {
    // adsDisabled is deliberately not tested: DisableAds sets it first and then needs this method
    // to take down a banner still on screen.
    if (!isBannerShowing) return;
    Sdk().HideBanner(BannerAdUnitId);
    isBannerShowing = false;
}

void MediationAdsProvider::ToggleBannerVisibility() {
    if (isBannerShowing) {
        HideBanner();
        return;
    }
    Sdk().ShowBanner(BannerAdUnitId);
    isBannerShowing = true;
}

// A loaded banner goes on screen without a call from the game. While one is showing, further loads
// change nothing.
void MediationAdsProvider::OnBannerAdLoadedEvent(const std::string& adUnitId) {
    Write("Banner ad loaded! " + adUnitId);
    ShowBanner();
}

void MediationAdsProvider::OnBannerAdLoadFailedEvent(const std::string& adUnitId, const AdError& error) {
    Write("Banner ad failed to load! " + adUnitId + "|" + error.CodeName());
    // Also resets isBannerShowing, so that the next successful load can show the banner again.
    HideBanner();
}

// ---------------------------------------------------------------- interstitial

void MediationAdsProvider::LoadInterstitial() { Sdk().LoadInterstitial(InterstitialAdUnitId); }

void MediationAdsProvider::ShowInterstitial() {
    AdSdk& sdk = Sdk();
    // When nothing is ready the call does nothing, and callbacks queued in the facade wait for a
    // later interstitial.
    if (sdk.IsInterstitialReady(InterstitialAdUnitId) && !adsDisabled) sdk.ShowInterstitial(InterstitialAdUnitId);
}

void MediationAdsProvider::OnInterstitialLoadedEvent() { Write("Interstitial loaded"); }

void MediationAdsProvider::OnInterstitialFailedEvent(const AdError& error) {
    Write(std::string("Interstitial failed to load with error code: ") + error.CodeName());
    // A failure of the repeated load comes back here, so attempts go on, each after a pause, until
    // one succeeds.
    StartRoutine(RetryLoad(false), "RetryLoad");
}

void MediationAdsProvider::InterstitialFailedToDisplayEvent(const AdError& error) {
    Write(std::string("Interstitial failed to display with error code: ") + error.CodeName());
    // Loads at once, without the retry pause. The played notification is not raised, because
    // nothing was shown.
    LoadInterstitial();
}

void MediationAdsProvider::OnInterstitialDismissedEvent() {
    Write("Interstitial dismissed");
    // The next load is requested before the callbacks run, so it does not wait for whatever they
    // do.
    LoadInterstitial();
    // The facade's queued interstitial callbacks run once an interstitial has been shown.
    OnInterstitialPlayedInvoke();
}

// ---------------------------------------------------------------- rewarded video

bool MediationAdsProvider::IsRewardedAvailable() { return Sdk().IsRewardedAdReady(RewardedAdUnitId); }

void MediationAdsProvider::LoadRewardedAd() { Sdk().LoadRewardedAd(RewardedAdUnitId); }

void MediationAdsProvider::ShowRewarded(std::function<void()> rewardCallback) {
    AdSdk& sdk = Sdk();
    if (!sdk.IsRewardedAdReady(RewardedAdUnitId)) return;   // the callback is dropped
    // Stored before the video starts, so that it is in place when the reward is reported. There is
    // one slot: a new request replaces a callback still held.
    currentRewardCallback = std::move(rewardCallback);
    sdk.ShowRewardedAd(RewardedAdUnitId);
}

void MediationAdsProvider::OnRewardedAdLoadedEvent() { Write("Rewarded ad loaded"); }

void MediationAdsProvider::OnRewardedAdFailedEvent(const AdError& error) {
    Write(std::string("Rewarded ad failed to load with error code: ") + error.CodeName());
    // True selects the rewarded load; as with interstitials, each failure schedules one further
    // attempt.
    StartRoutine(RetryLoad(true), "RetryLoad");
}

void MediationAdsProvider::OnRewardedAdFailedToDisplayEvent(const AdError& error) {
    Write(std::string("Rewarded ad failed to display with error code: ") + error.CodeName());
    // A replacement is requested straight away, as the advert that could not be displayed is of no
    // more use.
    LoadRewardedAd();
}

void MediationAdsProvider::OnRewardedAdDisplayedEvent() { Write("Rewarded ad displayed"); }
void MediationAdsProvider::OnRewardedAdClickedEvent() { Write("Rewarded ad clicked"); }

void MediationAdsProvider::OnRewardedAdReceivedRewardEvent() {
    Write("Rewarded ad received reward");
    // Taken before it runs: a handler that starts another video sets a callback of its own.
    auto callback = std::exchange(currentRewardCallback, nullptr);
    // The reward is paid before completion is reported, so completion handlers see its effects.
    // The callback may be empty, and completion is reported all the same.
    if (callback) callback();
    RewardedAdCompleteEvent();
}

void MediationAdsProvider::OnRewardedAdDismissedEvent() {
    Write("Rewarded ad dismissed");
    LoadRewardedAd();
    // A video closed early pays nothing. After an earned reward the slot is normally empty
    // already; the rule is that the reward must be reported before the dismissal to be paid.
    currentRewardCallback = nullptr;
    // Reports completion for unearned videos as well; after an earned one this is the second
    // report.
    RewardedAdCompleteEvent();
}

// ---------------------------------------------------------------- no-ads

void MediationAdsProvider::DisableAds() { StartRoutine(WaitEndOfFrame(), "WaitEndOfFrame"); }

// The flag and the saved key are set before the wait, so ShowBanner and ShowInterstitial already
// refuse during the rest of the frame; only hiding the banner is left for its end.
Routine MediationAdsProvider::WaitEndOfFrame() {
    Write("Remove ads: banners and interstitials are switched off");
    adsDisabled = true;
    // InitAds looks for this key at the next start; the 1 itself is not read there.
    if (!noAdsPrefKey.empty()) SaveStore::Of(Object().GetEngine()).SetInt(noAdsPrefKey, 1);
    // The qualifier is needed: inside the class the plain name finds this member, which would
    // start itself over and over.
    co_await dt::WaitEndOfFrame();
    HideBanner();
}

// Shared by both formats; the flag picks which load to repeat once the pause is over.
Routine MediationAdsProvider::RetryLoad(bool rewarded) {
    // Real time, so the three seconds also pass while game time is paused or slowed.
    co_await WaitRealtime(3.0f);
    if (rewarded) LoadRewardedAd();
    else LoadInterstitial();
}

} // namespace dt

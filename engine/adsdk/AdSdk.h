#pragma once
// The advert mediation SDK, simulated locally: no network is reached. It offers what a mediation
// SDK offers a game (start-up with a key, a banner, interstitials, rewarded videos, and their
// callbacks) and plays the adverts out by its settings (AdSdkConfig.h): start-up delay, load
// latency, fill rate, the error of a load that gets no advert, advert lengths, and what the
// viewer does.
//
// Every callback is delivered on the main thread from the engine's frame (after Update), never
// from inside the call that caused it, and every delay runs in real time, so adverts play out
// while the game's time scale is 0. Random draws (fill, a mixed viewer) use the engine's seeded
// generator, and only when the outcome is not already certain.
//
// Use: Engine::Current().Service<AdSdk>() (one per engine, kept across scene loads).
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/adsdk/AdCallback.h"
#include "engine/adsdk/AdError.h"
#include "engine/adsdk/AdOverlay.h"
#include "engine/adsdk/AdSdkConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace dt {

// How the simulator treats the next full-screen advert (the runner's "ad" step).
enum class AdScript {
    Reward,   // shown and watched to the end (a rewarded video pays), then closed
    Close,    // shown and closed early (no reward)
    Fail,     // fails to display
    NoFill,   // no advert: the loaded full-screen adverts are withdrawn and their refill gets none
};

class AdSdk : public EngineService {
public:
    explicit AdSdk(Engine& engine);
    ~AdSdk() override;
    static AdSdk& Get() { return Engine::Current().Service<AdSdk>(); }

    // ---- start-up
    void SetSdkKey(const std::string& key);
    // Starts the SDK; OnSdkInitialized follows after the start-up delay. Without a key the SDK
    // does not start (one error line). Asked again once started, it reports at once.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    AdCallback<> OnSdkInitialized;

    // ---- banner
    void CreateBanner(const std::string& unitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& unitId, const Color& color);
    void ShowBanner(const std::string& unitId);
    void HideBanner(const std::string& unitId);
    AdCallback<std::string> OnBannerLoaded;             // unit id
    AdCallback<std::string, AdError> OnBannerLoadFailed;   // unit id, error

    // ---- interstitial
    void LoadInterstitial(const std::string& unitId);
    bool IsInterstitialReady(const std::string& unitId) const;
    void ShowInterstitial(const std::string& unitId);
    AdCallback<std::string> OnInterstitialLoaded;
    AdCallback<std::string, AdError> OnInterstitialLoadFailed;
    AdCallback<std::string, AdError> OnInterstitialDisplayFailed;
    AdCallback<std::string> OnInterstitialHidden;

    // ---- rewarded video
    void LoadRewardedAd(const std::string& unitId);
    bool IsRewardedAdReady(const std::string& unitId) const;
    void ShowRewardedAd(const std::string& unitId);
    AdCallback<std::string> OnRewardedAdLoaded;
    AdCallback<std::string, AdError> OnRewardedAdLoadFailed;
    AdCallback<std::string, AdError> OnRewardedAdDisplayFailed;
    AdCallback<std::string> OnRewardedAdDisplayed;
    AdCallback<std::string> OnRewardedAdClicked;
    AdCallback<std::string> OnRewardedAdHidden;
    AdCallback<std::string> OnRewardedAdReceivedReward;   // before OnRewardedAdHidden

    // ---- the window overlay (AdOverlay.h) and scripting (runner, tests)
    AdOverlayState Overlay() const;
    // Closes the full-screen advert when its close button is allowed; false otherwise.
    bool CloseFullScreen();
    // The viewer taps the full-screen advert (a rewarded video reports a click).
    void ClickFullScreen();
    void Script(AdScript outcome);
    int ScriptedPending() const { return static_cast<int>(script_.size()); }

    struct Stats {
        int interstitialsShown = 0;   // put on screen
        int rewardedShown = 0;
        int rewardsGranted = 0;
        int closedEarly = 0;          // full-screen adverts closed before their end
        int displayFailures = 0;
        int loadFailures = 0;
    };
    const Stats& GetStats() const { return stats_; }
    bool BannerShowing() const;
    bool FullScreenShowing() const { return showing_.has_value(); }

    const AdSdkConfig& Config() const { return config_; }
    AdSdkConfig& MutableConfig() { return config_; }
    void SetSettings(const AdSimSettings& sim) { config_.sim = sim; }

private:
    enum Format { Interstitial = 0, Rewarded = 1 };
    struct Unit {
        bool loading = false;
        bool ready = false;
        uint64_t token = 0;   // the load in flight
    };
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        Color color{0, 0, 0, 0};
        bool loading = false;
        bool loaded = false;
        bool visible = false;
        uint64_t token = 0;
    };
    struct Showing {
        Format format;
        std::string unit;
        uint64_t id;
        double start;
        double length;
        double closeAllowedAt;
        bool rewardSent = false;
    };
    struct Event {
        double due;
        uint64_t seq;
        std::function<void()> fire;
    };

    void Schedule(double delay, std::function<void()> fire);
    void Dispatch();
    double Now() const;
    bool DrawFill();
    AdScript DrawOutcome();
    void Load(Format format, const std::string& unitId);
    void CompleteLoad(Format format, const std::string& unitId, uint64_t token);
    void Show(Format format, const std::string& unitId);
    void EndShow(uint64_t id, bool early);
    void GrantReward(uint64_t id);
    void LoadBanner(const std::string& unitId);
    std::map<std::string, Unit>& Units(Format f) { return units_[f]; }
    const std::map<std::string, Unit>& Units(Format f) const { return units_[f]; }

    Engine& engine_;
    int hook_ = 0;
    AdSdkConfig config_;
    std::string key_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::array<std::map<std::string, Unit>, 2> units_;
    std::array<bool, 2> noFillPending_{false, false};
    std::map<std::string, Banner> banners_;
    std::optional<Showing> showing_;
    uint64_t nextShowId_ = 1;
    std::deque<AdScript> script_;
    std::vector<Event> events_;
    uint64_t nextSeq_ = 1;
    uint64_t nextToken_ = 1;
    Stats stats_;
};

} // namespace dt

/*
 * Plays simulated adverts out through one queue of timed events. A request changes state and puts
 * its outcome in the queue with Schedule; Dispatch, hooked in after each update, fires what is
 * due, and those events call the listeners. Loads carry a token and shows an id, so an event
 * overtaken by a newer load or a closed advert finds a mismatch and does nothing. At most one
 * full-screen advert is up at a time, held in showing_. The end of the file gives the window and
 * the script runner their access to the SDK.
 */
#include "engine/adsdk/AdSdk.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/RunnerExtensions.h"

namespace dt {

AdSdk::AdSdk(Engine& engine) : engine_(engine), config_(AdSdkConfig::Load()) {
    hook_ = engine_.AddHook(HookPoint::AfterUpdate, [this] { Dispatch(); });
}

// The hook captures this object, so it has to be removed before the object goes.
AdSdk::~AdSdk() { engine_.RemoveHook(hook_); }

double AdSdk::Now() const { return Time::RealTimeExact(); }

void AdSdk::Schedule(double delay, std::function<void()> fire) {
    // A negative delay counts as 0, and even then the event waits for a Dispatch. The sequence
    // number keeps events with equal due times in the order they were scheduled.
    events_.push_back({Now() + std::max(0.0, delay), nextSeq_++, std::move(fire)});
}

void AdSdk::Dispatch() {
    // Events scheduled while this dispatch runs wait for the next frame, so one frame never
    // loops on callbacks that cause more callbacks.
    const double now = Now();
    const uint64_t limit = nextSeq_;
    // Due events are moved out before the first one fires: a firing event may call Schedule, and
    // growing events_ would invalidate iterators into it.
    std::vector<Event> due;
    // Waiting events keep their order at the front; due ones gather at the tail, from split on.
    auto split = std::stable_partition(events_.begin(), events_.end(),
                                       [&](const Event& e) { return !(e.due <= now && e.seq < limit); });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(events_.end()));
    events_.erase(split, events_.end());
    // A slow frame can find several events due. With due times 10.2 and 10.1 the one at 10.1 fires
    // first, whatever order they were queued in.
    std::sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (Event& e : due) e.fire();
}

// With a rate of 0.3, a draw of 0.29 fills and a draw of 0.3 does not.
bool AdSdk::DrawFill() {
    const float rate = config_.sim.fillRate;
    if (rate >= 1.0f) return true;
    if (rate <= 0.0f) return false;
    return Random::Value() < rate;
}

AdScript AdSdk::DrawOutcome() {
    const AdSimSettings& s = config_.sim;
    const float total = s.rewardWeight + s.closeWeight + s.failWeight;
    // The three tests settle cases where one outcome alone has weight. With all weights at 0 this
    // first one applies, so the result is Reward.
    if (s.closeWeight <= 0 && s.failWeight <= 0) return AdScript::Reward;
    if (s.rewardWeight <= 0 && s.failWeight <= 0) return AdScript::Close;
    if (s.rewardWeight <= 0 && s.closeWeight <= 0) return AdScript::Fail;
    // The weights lie end to end on a line. With reward 3, close 1 and fail 1 the total is 5: a
    // draw of 2.0 is Reward, 3.5 is Close (below 4) and 4.2 is Fail.
    const float x = Random::Range(0.0f, total);
    if (x < s.rewardWeight) return AdScript::Reward;
    if (x < s.rewardWeight + s.closeWeight) return AdScript::Close;
    return AdScript::Fail;
}

// ---------------------------------------------------------------- start-up

void AdSdk::SetSdkKey(const std::string& key) { key_ = key; }

void AdSdk::InitializeSdk() {
    if (key_.empty()) {
        Log::Error("AdSdk: InitializeSdk without an SDK key; the SDK does not start");
        return;
    }
    if (initialized_) {
        Schedule(0, [this] { OnSdkInitialized.Fire(); });
        return;
    }
    // A second call during start-up queues nothing, so OnSdkInitialized fires once for both.
    if (initializing_) return;
    initializing_ = true;
    Schedule(config_.sim.startupDelay, [this] {
        // Both flags change before the callback, so a listener can create banners and request
        // loads from inside it.
        initializing_ = false;
        initialized_ = true;
        OnSdkInitialized.Fire();
    });
}

// ---------------------------------------------------------------- banner

void AdSdk::CreateBanner(const std::string& unitId, BannerPosition position) {
    if (!initialized_ || unitId.empty()) {
        const AdError err{initialized_ ? AdErrorCode::InvalidAdUnit : AdErrorCode::NotInitialized,
                          initialized_ ? "no banner unit id" : "the SDK has not started"};
        ++stats_.loadFailures;
        Schedule(0, [this, unitId, err] { OnBannerLoadFailed.Fire(unitId, err); });
        return;
    }
    // Creating a banner again for the same unit only moves it: try_emplace keeps the entry with
    // its color, visibility and load state, and no second load starts.
    auto [it, fresh] = banners_.try_emplace(unitId);
    it->second.position = position;
    if (fresh) LoadBanner(unitId);
}

// One attempt at filling a banner. Each attempt takes a new token, and both the completion and the
// retry below compare it, so an older attempt can't act on a newer one's banner.
void AdSdk::LoadBanner(const std::string& unitId) {
    Banner& b = banners_[unitId];
    b.loading = true;
    const uint64_t token = b.token = nextToken_++;
    Schedule(config_.sim.loadLatency, [this, unitId, token] {
        auto it = banners_.find(unitId);
        if (it == banners_.end() || it->second.token != token) return;
        it->second.loading = false;
        if (DrawFill()) {
            // Loaded alone does not put the banner on screen; it also needs the visible flag from
            // ShowBanner, and the two may come in either order.
            it->second.loaded = true;
            OnBannerLoaded.Fire(unitId);
            return;
        }
        ++stats_.loadFailures;
        // A banner keeps asking for an advert, as a refreshing banner does.
        Schedule(config_.sim.bannerRetry, [this, unitId, token] {
            // The retry looks the banner up again, because its state may have changed during the
            // wait. With a loadLatency of 1 and a bannerRetry of 10, an unfilled banner reports a
            // failure about every 11 seconds.
            auto banner = banners_.find(unitId);
            if (banner != banners_.end() && banner->second.token == token && !banner->second.loaded) LoadBanner(unitId);
        });
        OnBannerLoadFailed.Fire(unitId, AdError{config_.sim.loadError, "no banner advert"});
    });
}

void AdSdk::SetBannerBackgroundColor(const std::string& unitId, const Color& color) {
    auto it = banners_.find(unitId);
    if (it == banners_.end()) {
        Log::Warning("AdSdk: SetBannerBackgroundColor for unit '" + unitId + "', which has no banner");
        return;
    }
    it->second.color = color;
}

void AdSdk::ShowBanner(const std::string& unitId) {
    auto it = banners_.find(unitId);
    if (it == banners_.end()) {
        Log::Warning("AdSdk: ShowBanner for unit '" + unitId + "', which has no banner");
        return;
    }
    // Only records the wish to be seen; a banner still loading appears once its advert arrives.
    it->second.visible = true;
}

// Hiding keeps the loaded advert, so a later ShowBanner needs no new load. An unknown unit is
// ignored without a log line.
void AdSdk::HideBanner(const std::string& unitId) {
    auto it = banners_.find(unitId);
    if (it != banners_.end()) it->second.visible = false;
}

bool AdSdk::BannerShowing() const {
    for (const auto& [unit, b] : banners_)
        if (b.loaded && b.visible) return true;
    return false;
}

// ---------------------------------------------------------------- full-screen adverts

void AdSdk::LoadInterstitial(const std::string& unitId) { Load(Interstitial, unitId); }
void AdSdk::LoadRewardedAd(const std::string& unitId) { Load(Rewarded, unitId); }
void AdSdk::ShowInterstitial(const std::string& unitId) { Show(Interstitial, unitId); }
void AdSdk::ShowRewardedAd(const std::string& unitId) { Show(Rewarded, unitId); }

bool AdSdk::IsInterstitialReady(const std::string& unitId) const {
    auto it = Units(Interstitial).find(unitId);
    return it != Units(Interstitial).end() && it->second.ready;
}

bool AdSdk::IsRewardedAdReady(const std::string& unitId) const {
    auto it = Units(Rewarded).find(unitId);
    return it != Units(Rewarded).end() && it->second.ready;
}

void AdSdk::Load(Format format, const std::string& unitId) {
    // Refers to a member of this object, not to a local, so the event that captures it can still
    // use it after Load has returned.
    auto& failed = format == Interstitial ? OnInterstitialLoadFailed : OnRewardedAdLoadFailed;
    if (!initialized_ || unitId.empty()) {
        const AdError err{initialized_ ? AdErrorCode::InvalidAdUnit : AdErrorCode::NotInitialized,
                          initialized_ ? "no unit id" : "the SDK has not started"};
        ++stats_.loadFailures;
        Schedule(0, [&failed, unitId, err] { failed.Fire(unitId, err); });
        return;
    }
    // The first request for a unit creates its entry; IsInterstitialReady and IsRewardedAdReady
    // only look, and give false for a unit never requested.
    Unit& u = Units(format)[unitId];
    if (u.loading || u.ready) return;   // one advert per unit: a second request changes nothing
    u.loading = true;
    const uint64_t token = u.token = nextToken_++;
    Schedule(config_.sim.loadLatency, [this, format, unitId, token] { CompleteLoad(format, unitId, token); });
}

// Decides a load when its latency has passed, not when it was requested, so settings or a Script
// call made in between still affect it.
void AdSdk::CompleteLoad(Format format, const std::string& unitId, uint64_t token) {
    auto it = Units(format).find(unitId);
    if (it == Units(format).end() || it->second.token != token || !it->second.loading) return;
    Unit& u = it->second;
    u.loading = false;
    // The flag is read and cleared together, so it costs one load of this format. If two units are
    // loading, the first to complete gets no advert and the second draws as usual.
    const bool forcedNoFill = noFillPending_[format];
    noFillPending_[format] = false;
    const bool filled = !forcedNoFill && DrawFill();
    if (filled) {
        // Set before the callback, so a listener may show the advert at once.
        u.ready = true;
        (format == Interstitial ? OnInterstitialLoaded : OnRewardedAdLoaded).Fire(unitId);
        return;
    }
    ++stats_.loadFailures;
    // A forced miss reports NoFill whatever the settings say; a miss by chance reports the
    // configured loadError.
    const AdError err{forcedNoFill ? AdErrorCode::NoFill : config_.sim.loadError, "no advert"};
    (format == Interstitial ? OnInterstitialLoadFailed : OnRewardedAdLoadFailed).Fire(unitId, err);
}

// Checks a show request, chooses its outcome, then queues the events that play it. The order of
// the checks decides what a refused request costs.
void AdSdk::Show(Format format, const std::string& unitId) {
    auto& displayFailed = format == Interstitial ? OnInterstitialDisplayFailed : OnRewardedAdDisplayFailed;
    // Counts the failure at once but reports it through the queue, so the caller never gets the
    // callback inside its own Show call.
    auto fail = [&](AdErrorCode code, const char* message) {
        ++stats_.displayFailures;
        const AdError err{code, message};
        Schedule(0, [&displayFailed, unitId, err] { displayFailed.Fire(unitId, err); });
    };
    auto it = Units(format).find(unitId);
    if (it == Units(format).end() || !it->second.ready) return fail(AdErrorCode::AdNotReady, "no advert loaded");
    // Tested before the advert is spent, so a request refused here leaves it ready for later.
    if (showing_) return fail(AdErrorCode::AlreadyShowing, "another advert is on screen");
    it->second.ready = false;   // an advert is shown once, or lost when it cannot be

    const AdSimSettings& s = config_.sim;
    // A scripted outcome takes precedence over both the player and the weights. It is taken from
    // the queue only here, so requests refused above do not use one up.
    const bool scripted = !script_.empty();
    AdScript outcome = AdScript::Reward;
    if (scripted) {
        outcome = script_.front();
        script_.pop_front();
    } else if (!s.playerDecides) {
        outcome = DrawOutcome();
    }
    // By now the advert and any scripted outcome are spent, but showing_ is still empty, so
    // another unit can be shown right away.
    if (outcome == AdScript::Fail) return fail(s.displayError, "the advert could not be displayed");

    const double length = format == Interstitial ? s.interstitialLength : s.videoLength;
    const uint64_t id = nextShowId_++;
    const double now = Now();
    // The close time is capped at the advert's length: a closeAllowedAfter of 30 on a 15 second
    // advert allows closing at 15.
    showing_ = Showing{format, unitId, id, now, length, now + std::min<double>(s.closeAllowedAfter, length)};
    if (format == Interstitial) ++stats_.interstitialsShown;
    else {
        ++stats_.rewardedShown;
        // Queued before the reward and the end, so the displayed callback comes first even when
        // the length is 0.
        Schedule(0, [this, unitId] { OnRewardedAdDisplayed.Fire(unitId); });
    }

    // No end is queued in this branch: the advert stays up until CloseFullScreen, even past its
    // length.
    if (!scripted && s.playerDecides) {
        // The player closes it; a video still pays when it reaches its end.
        if (format == Rewarded) Schedule(length, [this, id] { GrantReward(id); });
        return;
    }
    if (outcome == AdScript::Close) {
        // Closed as soon as the close button shows, but always before the end.
        const double at = std::min<double>(s.closeAllowedAfter, length * 0.5);
        // For a length of 30, a closeAllowedAfter of 5 closes at 5 and one of 20 closes at 15.
        // EndShow does not test closeAllowedAt.
        Schedule(at, [this, id] { EndShow(id, true); });
        return;
    }
    // One event does both, which keeps the reward ahead of the hidden callback. EndShow checks the
    // id again, as a reward listener may already have closed the advert.
    Schedule(length, [this, id, format] {
        if (format == Rewarded) GrantReward(id);
        EndShow(id, false);
    });
}

// Pays at most once per show: the flag is set before the callback, and a closed or replaced advert
// no longer matches the id.
void AdSdk::GrantReward(uint64_t id) {
    if (!showing_ || showing_->id != id || showing_->rewardSent) return;
    showing_->rewardSent = true;
    ++stats_.rewardsGranted;
    // Copied because a listener may close the advert, which destroys the string inside showing_.
    const std::string unit = showing_->unit;
    OnRewardedAdReceivedReward.Fire(unit);
}

void AdSdk::EndShow(uint64_t id, bool early) {
    if (!showing_ || showing_->id != id) return;
    const Showing ended = *showing_;
    // Cleared before the callback, so a listener can show the next advert from it without getting
    // AlreadyShowing.
    showing_.reset();
    // The clock is read again because the event may run late: an early close due at 15 but fired
    // after the end at 30 is not counted.
    if (early && !ended.rewardSent && Now() < ended.start + ended.length) ++stats_.closedEarly;
    (ended.format == Interstitial ? OnInterstitialHidden : OnRewardedAdHidden).Fire(ended.unit);
}

bool AdSdk::CloseFullScreen() {
    if (!showing_ || Now() < showing_->closeAllowedAt) return false;
    const bool early = !showing_->rewardSent && Now() < showing_->start + showing_->length;
    // The advert leaves the screen now; the hidden callback comes with the next delivery.
    const Showing ended = *showing_;
    // From here the show's queued events, a pending reward included, no longer find their id and
    // do nothing.
    showing_.reset();
    if (early) ++stats_.closedEarly;
    Schedule(0, [this, ended] {
        (ended.format == Interstitial ? OnInterstitialHidden : OnRewardedAdHidden).Fire(ended.unit);
    });
    return true;
}

void AdSdk::ClickFullScreen() {
    if (!showing_ || showing_->format != Rewarded) return;
    const std::string unit = showing_->unit;
    Schedule(0, [this, unit] { OnRewardedAdClicked.Fire(unit); });
}

// Reward, Close and Fail wait in a queue, one per show. NoFill acts immediately instead and does
// not add to ScriptedPending.
void AdSdk::Script(AdScript outcome) {
    if (outcome != AdScript::NoFill) {
        script_.push_back(outcome);
        return;
    }
    // No advert for the next full-screen request: what is loaded is withdrawn (and its refill
    // gets none), a load in flight gets none, and otherwise the next load gets none.
    for (Format f : {Interstitial, Rewarded}) {
        // Set for both formats, since either may be requested next; each flag is spent separately
        // in CompleteLoad.
        noFillPending_[f] = true;
        for (auto& [unit, u] : Units(f))
            if (u.ready) {
                // At most one ready unit per format is withdrawn, the first in id order. It goes
                // straight back to loading, so a Load call meanwhile changes nothing, and the game
                // hears of a failed load when the latency has passed.
                u.ready = false;
                u.loading = true;
                const uint64_t token = u.token = nextToken_++;
                const std::string id = unit;
                Schedule(config_.sim.loadLatency, [this, f, id, token] { CompleteLoad(f, id, token); });
                break;
            }
    }
}

AdOverlayState AdSdk::Overlay() const {
    AdOverlayState st;
    const double now = Now();
    if (showing_) {
        st.fullScreen = showing_->format == Interstitial ? AdFormat::Interstitial : AdFormat::Rewarded;
        // Stops at 0, since an advert the player has to close can stay up beyond its length.
        st.secondsLeft = static_cast<float>(std::max(0.0, showing_->start + showing_->length - now));
        st.closeAllowed = now >= showing_->closeAllowedAt;
        st.secondsUntilClose = static_cast<float>(std::max(0.0, showing_->closeAllowedAt - now));
    }
    // Several banners may be loaded and visible, but the state describes one strip: the first by
    // unit id.
    for (const auto& [unit, b] : banners_)
        if (b.loaded && b.visible) {
            st.bannerShowing = true;
            st.bannerPosition = b.position;
            st.bannerColor = b.color;
            break;
        }
    return st;
}

// ---------------------------------------------------------------- overlay access for the window

namespace AdOverlay {
AdOverlayState State() {
    if (!Engine::HasCurrent()) return {};
    // The lookup can give null, in which case the default state says nothing is showing.
    const AdSdk* sdk = Engine::Current().FindService<AdSdk>();
    return sdk ? sdk->Overlay() : AdOverlayState{};
}
bool Close() {
    if (!Engine::HasCurrent()) return false;
    AdSdk* sdk = Engine::Current().FindService<AdSdk>();
    return sdk && sdk->CloseFullScreen();
}
void Click() {
    if (!Engine::HasCurrent()) return;
    if (AdSdk* sdk = Engine::Current().FindService<AdSdk>()) sdk->ClickFullScreen();
}
} // namespace AdOverlay

// ---------------------------------------------------------------- drivetown sim: the "ad" step and "ads:" targets

namespace {
// Initializing this constant registers the step, so no other code has to call for it.
const bool kAdStep = RunnerExtensions::AddStep("ad", [](RunnerStep& s) {
    const auto& v = s.step["ad"];
    // A value that is not a string becomes an empty name, which ends in the same error as an
    // unknown word.
    const std::string name = v.is_string() ? v.get<std::string>() : std::string();
    AdScript outcome;
    if (name == "reward") outcome = AdScript::Reward;
    else if (name == "close") outcome = AdScript::Close;
    else if (name == "fail") outcome = AdScript::Fail;
    else if (name == "nofill") outcome = AdScript::NoFill;
    else throw ScriptError("\"ad\" takes one of: reward, close, fail, nofill");
    s.engine.Service<AdSdk>().Script(outcome);
});

// The three counts run over the SDK's whole life and are never reset, so a script sees totals; the
// two "Showing" targets give the state at this moment.
const bool kAdsTargets = RunnerExtensions::AddTarget("ads:", [](Engine& engine, const std::string& name) {
    const AdSdk& sdk = engine.Service<AdSdk>();
    const AdSdk::Stats& st = sdk.GetStats();
    if (name == "interstitialShown") return nlohmann::json(st.interstitialsShown);
    if (name == "rewardedShown") return nlohmann::json(st.rewardedShown);
    if (name == "bannerShowing") return nlohmann::json(sdk.BannerShowing());
    if (name == "rewardsGranted") return nlohmann::json(st.rewardsGranted);
    if (name == "fullScreenShowing") return nlohmann::json(sdk.FullScreenShowing());
    throw ScriptError("unknown advert target \"ads:" + name +
                      "\" (interstitialShown, rewardedShown, bannerShowing, rewardsGranted, fullScreenShowing)");
});
} // namespace

} // namespace dt

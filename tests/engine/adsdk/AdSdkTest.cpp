/*
 * Tests the simulated advert SDK and the reader of its settings. AdSdkTest sets short fixed
 * timings, writes the callbacks it listens to into `events` as text and moves time on by frames,
 * so a test can compare exact sequences. Tests clear `events` before a step whose callbacks they
 * want to see alone. AdSdkConfigTest feeds good and bad JSON to the reader, from strings and
 * scratch files, and checks both the resulting values and the log lines.
 */
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/adsdk/AdSdk.h"
#include "engine/scene/RunnerExtensions.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Scratch.h"

using namespace dt;
using namespace dt::test;

namespace {

// The times set here are what the waits in the tests are measured against: 1 s to start, 0.5 s to
// load, 4 s for a video, 2 s for an interstitial, and closing allowed after 1 s.
class AdSdkTest : public EngineTest {
protected:
    AdSdkTest() {
        AdSimSettings s;
        s.startupDelay = 1.0f;
        s.loadLatency = 0.5f;
        s.videoLength = 4.0f;
        s.interstitialLength = 2.0f;
        s.closeAllowedAfter = 1.0f;
        sdk.SetSettings(s);
        Listen();
    }
    // Gives access to the live settings, so a test can change the fill rate or the viewer after
    // start-up.
    AdSimSettings& Sim() { return sdk.MutableConfig().sim; }
    // Waits just past the start-up delay of 1 s. It leaves "init" in `events`, which is why tests
    // clear the list afterwards.
    void Start() {
        sdk.SetSdkKey("test-key");
        sdk.InitializeSdk();
        Seconds(1.1f);
    }
    // Counts 60 frames to the second and rounds to the nearest: 0.6 s is 36 frames. The added half
    // keeps a product just below a whole number from losing a frame.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void Listen() {
        // `what` is copied into the returned callback, because the call to note has ended long
        // before the callback fires. The callback's own text argument is dropped.
        auto note = [this](std::string what) { return [this, what](const std::string&) { events.push_back(what); }; };
        // Failures are written as name and code, such as "iLoadFailed:NotInitialized", so one
        // comparison checks both.
        auto noteErr = [this](std::string what) {
            return [this, what](const std::string&, const AdError& e) { events.push_back(what + ":" + e.CodeName()); };
        };
        sdk.OnSdkInitialized.Add([this] { events.push_back("init"); });
        sdk.OnBannerLoaded.Add(note("banner"));
        sdk.OnBannerLoadFailed.Add(noteErr("bannerFailed"));
        sdk.OnInterstitialLoaded.Add(note("iLoaded"));
        sdk.OnInterstitialLoadFailed.Add(noteErr("iLoadFailed"));
        sdk.OnInterstitialDisplayFailed.Add(noteErr("iDisplayFailed"));
        sdk.OnInterstitialHidden.Add(note("iHidden"));
        sdk.OnRewardedAdLoaded.Add(note("rLoaded"));
        sdk.OnRewardedAdLoadFailed.Add(noteErr("rLoadFailed"));
        sdk.OnRewardedAdDisplayFailed.Add(noteErr("rDisplayFailed"));
        sdk.OnRewardedAdDisplayed.Add(note("rDisplayed"));
        sdk.OnRewardedAdClicked.Add(note("rClicked"));
        sdk.OnRewardedAdHidden.Add(note("rHidden"));
        sdk.OnRewardedAdReceivedReward.Add(note("reward"));
    }
    // Member initializers run before the constructor's body, so the body can already use this
    // reference.
    AdSdk& sdk = engine->Service<AdSdk>();
    std::vector<std::string> events;
    using V = std::vector<std::string>;
};

TEST_F(AdSdkTest, StartsAfterItsDelayInRealTimeAndNeverInsideTheCall) {
    Time::SetTimeScale(0);   // adverts run while the game is frozen
    sdk.SetSdkKey("test-key");
    sdk.InitializeSdk();
    EXPECT_TRUE(events.empty());
    // 0.9 s falls short of the 1 s delay, and the next 0.2 s carries the clock past it.
    Seconds(0.9f);
    EXPECT_FALSE(sdk.IsInitialized());
    Seconds(0.2f);
    EXPECT_EQ(events, V{"init"});
    sdk.InitializeSdk();   // asked again: reports again, from the frame
    // The count is still 1 straight after the call, which shows that the second report is not made
    // from inside it.
    EXPECT_EQ(events.size(), 1u);
    Frames(1);
    EXPECT_EQ(events, (V{"init", "init"}));
}

TEST_F(AdSdkTest, WithoutAKeyTheSdkDoesNotStart) {
    sdk.InitializeSdk();
    Seconds(2);
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_TRUE(events.empty());
    // The refusal shows up as one log error and not as a callback.
    EXPECT_EQ(Errors("without an SDK key"), 1);
}

TEST_F(AdSdkTest, LoadsFillOrFailWithTheConfiguredError) {
    // A load that is refused is still answered through the failure callback, by the next frame.
    sdk.LoadInterstitial("i");   // before start-up
    Frames(1);
    EXPECT_EQ(events, V{"iLoadFailed:NotInitialized"});
    Start();
    events.clear();
    sdk.LoadRewardedAd("");
    Frames(1);
    EXPECT_EQ(events, V{"rLoadFailed:InvalidAdUnit"});

    events.clear();
    sdk.LoadInterstitial("i");
    // Two requests for the same unit must end in a single "iLoaded". The checks at 0.4 s and 0.6 s
    // lie on either side of the 0.5 s latency.
    sdk.LoadInterstitial("i");   // one advert per unit
    Seconds(0.4f);
    EXPECT_FALSE(sdk.IsInterstitialReady("i"));
    Seconds(0.2f);
    EXPECT_EQ(events, V{"iLoaded"});
    EXPECT_TRUE(sdk.IsInterstitialReady("i"));

    events.clear();
    // A fill rate of 0 makes the load fail for certain, and loadError chooses the code it reports.
    Sim().fillRate = 0;
    Sim().loadError = AdErrorCode::NetworkTimeout;
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    EXPECT_EQ(events, V{"rLoadFailed:NetworkTimeout"});
    EXPECT_FALSE(sdk.IsRewardedAdReady("r"));
}

TEST_F(AdSdkTest, FullScreenOutcomes) {
    struct Case {
        AdScript script;
        V rewarded;       // callbacks from the show on
        int rewards;
    };
    // A reward is paid before the advert hides, an early close pays nothing, and a failed show
    // reports neither display nor hiding.
    const Case cases[] = {
        {AdScript::Reward, {"rDisplayed", "reward", "rHidden"}, 1},
        {AdScript::Close, {"rDisplayed", "rHidden"}, 0},
        {AdScript::Fail, {"rDisplayFailed:DisplayFailed"}, 0},
    };
    Start();
    for (const Case& c : cases) {
        sdk.LoadRewardedAd("r");
        Seconds(0.6f);
        // The statistics add up over all cases, so each case is judged by the difference.
        const int before = sdk.GetStats().rewardsGranted;
        events.clear();
        sdk.Script(c.script);
        sdk.ShowRewardedAd("r");
        EXPECT_FALSE(sdk.IsRewardedAdReady("r"));   // shown once, or lost
        // 5 s outlasts the 4 s video, so each outcome has run its course.
        Seconds(5);
        EXPECT_EQ(events, c.rewarded) << static_cast<int>(c.script);
        EXPECT_EQ(sdk.GetStats().rewardsGranted - before, c.rewards);
        EXPECT_FALSE(sdk.FullScreenShowing());
    }
    events.clear();
    sdk.ShowInterstitial("i");   // nothing loaded
    Frames(1);
    EXPECT_EQ(events, V{"iDisplayFailed:AdNotReady"});
}

TEST_F(AdSdkTest, OneFullScreenAdvertAtATimeAndTheViewerDecidesByTheSettings) {
    Start();
    sdk.LoadInterstitial("i");
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    events.clear();
    sdk.ShowInterstitial("i");   // the viewer watches it to its end (2 s)
    // This show is refused while the interstitial is up. The fixture does not listen for an
    // interstitial being displayed, so the refusal is the sole entry in `events`.
    sdk.ShowRewardedAd("r");
    Frames(1);
    EXPECT_EQ(events, V{"rDisplayFailed:AlreadyShowing"});
    EXPECT_EQ(sdk.GetStats().interstitialsShown, 1);
    // One frame and 1.8 s stay inside the 2 s interstitial; a further 0.3 s passes its end.
    Seconds(1.8f);
    EXPECT_TRUE(sdk.FullScreenShowing());
    Seconds(0.3f);
    EXPECT_EQ(events.back(), "iHidden");

    // With weights of 0 and 1 the simulated viewer is certain to close early, so the result does
    // not hang on chance.
    Sim().rewardWeight = 0;
    Sim().closeWeight = 1;
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    events.clear();
    sdk.ShowRewardedAd("r");
    Seconds(5);
    EXPECT_EQ(events, (V{"rDisplayed", "rHidden"}));
    EXPECT_EQ(sdk.GetStats().closedEarly, 1);
}

TEST_F(AdSdkTest, ThePlayerClosesOnTheOverlayOnceAllowed) {
    // The simulated viewer is switched off: the advert now waits for calls to AdOverlay.
    Sim().playerDecides = true;
    Start();
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    events.clear();
    sdk.ShowRewardedAd("r");
    Seconds(0.5f);
    AdOverlayState st = AdOverlay::State();
    EXPECT_EQ(st.fullScreen, AdFormat::Rewarded);
    // Of the 4 s video 0.5 s has passed, which leaves 3.5 s. Closing is allowed only after 1 s, so
    // the Close below is refused.
    EXPECT_NEAR(st.secondsLeft, 3.5f, 0.05f);
    EXPECT_FALSE(st.closeAllowed);
    EXPECT_FALSE(AdOverlay::Close());
    AdOverlay::Click();
    Seconds(4);   // the video reaches its end and pays; the advert stays until closed
    EXPECT_EQ(events, (V{"rDisplayed", "rClicked", "reward"}));
    st = AdOverlay::State();
    EXPECT_TRUE(st.closeAllowed);
    EXPECT_FLOAT_EQ(st.secondsLeft, 0.0f);
    EXPECT_TRUE(AdOverlay::Close());
    EXPECT_EQ(AdOverlay::State().fullScreen, AdFormat::None);
    // The overlay reads None as soon as Close returns, but the hidden callback is looked for only
    // after another frame.
    Frames(1);
    EXPECT_EQ(events.back(), "rHidden");

    // Closed as soon as allowed, before the end: no reward.
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    events.clear();
    sdk.ShowRewardedAd("r");
    // 1.1 s is past the 1 s limit for closing and well short of the video's end.
    Seconds(1.1f);
    EXPECT_TRUE(AdOverlay::Close());
    Seconds(5);
    EXPECT_EQ(events, (V{"rDisplayed", "rHidden"}));
    // The total is still 1, from the video watched to its end above.
    EXPECT_EQ(sdk.GetStats().rewardsGranted, 1);
}

TEST_F(AdSdkTest, NoFillWithdrawsTheLoadedAdvertAndItsRefillGetsNone) {
    Start();
    sdk.LoadInterstitial("i");
    Seconds(0.6f);
    events.clear();
    // The script takes back the loaded advert at once. No load is requested after it, so the
    // failure below comes from the SDK's own refill once the latency has passed.
    sdk.Script(AdScript::NoFill);
    EXPECT_FALSE(sdk.IsInterstitialReady("i"));
    Seconds(0.6f);
    EXPECT_EQ(events, V{"iLoadFailed:NoFill"});
    sdk.LoadInterstitial("i");   // the next one fills again
    Seconds(0.6f);
    EXPECT_TRUE(sdk.IsInterstitialReady("i"));
}

TEST_F(AdSdkTest, BannerLoadsShowsAndKeepsAskingWhenUnfilled) {
    Start();
    events.clear();
    Sim().fillRate = 0;
    // The first try fails at 0.5 s. A retry 2 s later plus 0.5 s of loading brings the banner at
    // about 3 s, inside the 3.2 s waited in all.
    Sim().bannerRetry = 2;
    sdk.CreateBanner("b", BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor("b", Color{0, 0, 0, 0});
    sdk.ShowBanner("b");
    Seconds(0.6f);
    EXPECT_EQ(events, V{"bannerFailed:NoFill"});
    EXPECT_FALSE(sdk.BannerShowing());
    Sim().fillRate = 1;
    Seconds(2.6f);
    EXPECT_EQ(events.back(), "banner");
    // ShowBanner was called before there was anything to show, and the request still holds when
    // the retry fills.
    EXPECT_TRUE(sdk.BannerShowing());
    EXPECT_TRUE(AdOverlay::State().bannerShowing);
    sdk.HideBanner("b");
    EXPECT_FALSE(sdk.BannerShowing());
}

TEST_F(AdSdkTest, ListenersOfDeadOwnersAreSkippedAndAFaultStopsOnlyItsListener) {
    SceneObject* obj = engine->CreateObject("Owner");
    Component* owner = obj->GetComponents<Component>().front();   // its transform
    int ownerCalls = 0, laterCalls = 0;
    sdk.OnSdkInitialized.Add([&] { ++ownerCalls; }, owner, "Counted");
    // Using an empty Ref raises a fault. It must be logged under this listener's name and must not
    // keep the listener added after it from running.
    sdk.OnSdkInitialized.Add([] { Ref<SceneObject> empty; empty->Name(); }, nullptr, "Faulty");
    sdk.OnSdkInitialized.Add([&] { ++laterCalls; });
    Start();
    EXPECT_EQ(ownerCalls, 1);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(Errors("Faulty"), 1);
    engine->DestroyImmediate(obj);
    // Initializing again reports again, so the last listener reaches 2 while the one whose owner
    // was destroyed stays at 1.
    sdk.InitializeSdk();
    Frames(1);
    EXPECT_EQ(ownerCalls, 1);
    EXPECT_EQ(laterCalls, 2);
}

TEST_F(AdSdkTest, RunnerStepScriptsTheNextAdvertAndTargetsReadTheCounts) {
    const RunnerStepHandler* step = RunnerExtensions::FindStep("ad");
    std::string rest;
    const RunnerTargetReader* target = RunnerExtensions::FindTarget("ads:rewardedShown", rest);
    ASSERT_TRUE(step && target);
    auto run = [&](const nlohmann::json& value) {
        const nlohmann::json j{{"ad", value}};
        RunnerStep s{*engine, j, 1.0f / 60.0f, [this](int n) { Frames(n); }};
        (*step)(s);
    };
    Start();
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    // Scripted outcomes queue up in order: the first show below takes "close" and the second takes
    // "fail".
    run("close");
    run("fail");
    EXPECT_EQ(sdk.ScriptedPending(), 2);
    sdk.ShowRewardedAd("r");
    Seconds(5);
    EXPECT_EQ((*target)(*engine, "rewardedShown"), 1);
    // The advert was closed early, so it counts as shown but grants no reward.
    EXPECT_EQ((*target)(*engine, "rewardsGranted"), 0);
    EXPECT_EQ((*target)(*engine, "bannerShowing"), false);
    sdk.LoadRewardedAd("r");
    Seconds(0.6f);
    events.clear();
    sdk.ShowRewardedAd("r");
    Frames(1);
    EXPECT_EQ(events, V{"rDisplayFailed:DisplayFailed"});
    // An unknown word, a value that is not a string and an unknown target name must each throw, so
    // a mistake in a script does not pass silently.
    EXPECT_THROW(run("skip"), ScriptError);
    EXPECT_THROW(run(3), ScriptError);
    EXPECT_THROW((*target)(*engine, "clicks"), ScriptError);
}

// ---------------------------------------------------------------- settings

class AdSdkConfigTest : public EngineTest {};

// Each kind of bad value has its own result: numbers out of range are clamped, a wrong type or an
// unknown code leaves the default, and a setting that is not a string reads as empty.
TEST_F(AdSdkConfigTest, ReadsTheSettingsAndKeepsDefaultsForBadValues) {
    const nlohmann::json doc = nlohmann::json::parse(R"({
        "sdkKey": "k", "bannerID": "b", "rewardedID": 5,
        "simulator": { "startupDelay": 2, "loadLatency": -1, "fillRate": 7, "loadError": "NoSuchCode",
                       "displayError": "NetworkError", "videoLength": "long", "viewer": {"reward": 3, "close": 1},
                       "speed": 1 } })");
    const AdSdkConfig cfg = AdSdkConfig::FromJson(doc, "ads.json");
    const AdSimSettings defaults;
    EXPECT_EQ(cfg.Setting("sdkKey"), "k");
    EXPECT_EQ(cfg.Setting("rewardedID"), "");
    EXPECT_FLOAT_EQ(cfg.sim.startupDelay, 2.0f);
    EXPECT_FLOAT_EQ(cfg.sim.loadLatency, 0.0f);   // clamped
    EXPECT_FLOAT_EQ(cfg.sim.fillRate, 1.0f);      // clamped
    EXPECT_EQ(cfg.sim.loadError, defaults.loadError);
    EXPECT_EQ(cfg.sim.displayError, AdErrorCode::NetworkError);
    EXPECT_FLOAT_EQ(cfg.sim.videoLength, defaults.videoLength);
    EXPECT_FLOAT_EQ(cfg.sim.rewardWeight, 3.0f);
    EXPECT_FLOAT_EQ(cfg.sim.closeWeight, 1.0f);
    EXPECT_EQ(Errors("rewardedID"), 1);
    EXPECT_EQ(Errors("loadError"), 1);
    EXPECT_EQ(Errors("videoLength"), 1);
    // An unknown key is reported as a warning, while the bad values above are errors.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "speed"), 1);
    // No log line may contain the sdkKey value followed by its closing quote.
    EXPECT_EQ(Log::Count("k\""), 0);

    // The three faults are an unknown word, a reward weight of 0 alone and an unknown key. Each
    // must log one error and leave the reward weight at its default of 1.
    for (const char* bad : {R"({"simulator": {"viewer": "sometimes"}})", R"({"simulator": {"viewer": {"reward": 0}}})",
                            R"({"simulator": {"viewer": {"skip": 1}}})"}) {
        // Clearing the log here lets every round expect a count of exactly 1.
        Log::Clear();
        const AdSdkConfig c = AdSdkConfig::FromJson(nlohmann::json::parse(bad), "ads.json");
        EXPECT_EQ(Errors("viewer"), 1) << bad;
        EXPECT_FLOAT_EQ(c.sim.rewardWeight, 1.0f) << bad;
    }
}

TEST_F(AdSdkConfigTest, ThePathSettingNamesAnotherFile) {
    const std::string path = (dt::test::ScratchDir("ads") / "ads-override.json").string();
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // Load reads it.
    std::ofstream(path) << R"({"interstitialID": "override", "simulator": {"viewer": "player"}})";
    AdSdkConfig::SetPath(path);
    const AdSdkConfig cfg = AdSdkConfig::Load();
    EXPECT_EQ(cfg.Setting("interstitialID"), "override");
    EXPECT_TRUE(cfg.sim.playerDecides);

    // Text that does not parse logs an error and yields the defaults. A file that is not there,
    // tried further down, brings only a warning.
    std::ofstream(path) << "{ not json";
    EXPECT_FLOAT_EQ(AdSdkConfig::Load().sim.videoLength, AdSimSettings{}.videoLength);
    EXPECT_EQ(Errors("not valid JSON"), 1);
    std::remove(path.c_str());
    AdSdkConfig::SetPath(path);
    AdSdkConfig::Load();
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no settings file"), 1);
}

TEST_F(AdSdkConfigTest, TheShippedSettingsAreComplete) {
    AdSdkConfig::SetPath("");
    const AdSdkConfig cfg = AdSdkConfig::Load();
    // Warnings count as lines too, so an unknown key in the settings would fail this test as well.
    EXPECT_EQ(Log::Lines().size(), 0u);
    for (const char* name : {"sdkKey", "bannerID", "interstitialID", "rewardedID", "noAdsKey"})
        EXPECT_FALSE(cfg.Setting(name).empty()) << name;
}

} // namespace

// Each fault of a config file says where it is, so a designer can go straight to it.
TEST_F(AdSdkConfigTest, FaultsInAFileNameTheirLineAndColumn) {
    const std::string path = (dt::test::ScratchDir("ads") / "ads-lines.json").string();
    // The columns expected below point at the value, not at its key. In the second line the key
    // and its quotes end at column 12, the colon is at 13 and the 7 at 15. The unknown key "sped"
    // is also placed by its value, at column 13.
    std::ofstream(path) << "{\n  \"bannerID\": 7,\n  \"simulator\": {\n    \"fillRate\": \"half\",\n"
                           "    \"viewer\": {\"reward\": -1},\n    \"sped\": 2\n  }\n}\n";
    AdSdkConfig::SetPath(path);
    AdSdkConfig::Load();
    EXPECT_EQ(Log::Count(path + ": line 2, column 15: setting bannerID must be a string"), 1);
    EXPECT_EQ(Log::Count(path + ": line 4, column 17: simulator.fillRate must be"), 1);
    EXPECT_EQ(Log::Count(path + ": line 5, column 26: simulator.viewer.reward must be"), 1);
    EXPECT_EQ(Log::Count(path + ": line 6, column 13: unknown simulator setting sped"), 1);

    Log::Clear();
    // 1e400 is beyond the range of a double, so the parser itself reports the fault, and its
    // message must carry the position as well.
    std::ofstream(path) << "{\"simulator\": {\n  \"fillRate\": 1e400}}";
    AdSdkConfig::Load();
    EXPECT_EQ(Errors("line 2, column 15: number overflow"), 1);
    std::remove(path.c_str());
}

#pragma once
// Settings of the advert SDK, read from a JSON file: assets/config/ads.json unless the app names
// another (drivetown --ads-config FILE). The file holds the app's keys and unit ids as plain
// strings at the top level, and the simulator's behaviour under "simulator":
//
//   { "sdkKey": "...", "bannerID": "...", "interstitialID": "...", "rewardedID": "...",
//     "noAdsKey": "...",
//     "simulator": { "startupDelay": 1, "loadLatency": 0.5, "fillRate": 1, "loadError": "NoFill",
//                    "displayError": "DisplayFailed", "videoLength": 15, "interstitialLength": 5,
//                    "closeAllowedAfter": 5, "bannerRetry": 10,
//                    "viewer": "reward" } }
//
// "viewer" says what the simulated viewer does with each full-screen advert: "reward" (watch it
// to the end, then close it), "close" (close it early), "fail" (it fails to display), "player"
// (nothing: the player closes it on the window overlay), or an object of weights such as
// {"reward": 8, "close": 1, "fail": 1} for a random mix. All times are real seconds.
//
// A missing or broken file, or a bad value, costs one log line and keeps the default; key
// values are never written to the log.
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/adsdk/AdError.h"

namespace dt {

enum class ViewerAction { Reward, Close, Fail };

struct AdSimSettings {
    float startupDelay = 1.0f;         // from InitializeSdk to the initialised callback
    float loadLatency = 0.5f;          // from a load request to loaded or load-failed
    float fillRate = 1.0f;             // chance (0..1) that a load gets an advert
    AdErrorCode loadError = AdErrorCode::NoFill;          // reported when a load gets none
    AdErrorCode displayError = AdErrorCode::DisplayFailed; // reported when the viewer "fails"
    float videoLength = 15.0f;         // a rewarded video, up to its reward
    float interstitialLength = 5.0f;   // an interstitial, up to its end
    float closeAllowedAfter = 5.0f;    // the close button shows this long after the start
    float bannerRetry = 10.0f;         // a banner that got no advert asks again after this
    // Viewer: weights of the three outcomes (only one non-zero for a fixed behaviour), or the
    // player decides (the window overlay's close button).
    float rewardWeight = 1.0f;
    float closeWeight = 0.0f;
    float failWeight = 0.0f;
    bool playerDecides = false;
};

class AdSdkConfig {
public:
    // The file named by --ads-config; empty means the default assets/config/ads.json.
    static void SetPath(std::string path);
    static const std::string& PathOverride();
    static std::string ResolvedPath();

    // Reads ResolvedPath(); faults are logged, one line each.
    static AdSdkConfig Load();
    // Reads a parsed document; `source` names it in log lines, and with the document's `text`
    // each line also says where the faulty value is ("line 4, column 17").
    static AdSdkConfig FromJson(const nlohmann::json& doc, const std::string& source, std::string_view text = {});

    AdSimSettings sim;
    // A top-level string setting ("sdkKey", "bannerID", ...); "" when absent.
    std::string Setting(const std::string& name) const;
    void SetSetting(const std::string& name, std::string value) { strings_[name] = std::move(value); }

private:
    std::map<std::string, std::string> strings_;
};

} // namespace dt

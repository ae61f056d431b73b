#include "engine/adsdk/AdSdkConfig.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace dt {
namespace {
std::string& OverridePath() {
    static std::string path;
    return path;
}
DT_STATIC_RESET(OverridePath().clear())

// Reads a finite number into `out`, clamped to [0, max] (seconds, or a chance with max 1).
void ReadNumber(const nlohmann::json& sim, const char* name, float& out, const std::string& source,
                float max = 3600.0f) {
    auto it = sim.find(name);
    if (it == sim.end()) return;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        Log::Error(source + ": simulator." + name + (max == 1.0f ? " must be a number from 0 to 1" : " must be a number of seconds"));
        return;
    }
    const double v = it->get<double>();
    out = static_cast<float>(v < 0.0 ? 0.0 : (v > max ? max : v));
}

void ReadError(const nlohmann::json& sim, const char* name, AdErrorCode& out, const std::string& source) {
    auto it = sim.find(name);
    if (it == sim.end()) return;
    if (it->is_string())
        if (auto code = AdErrorCodeFromName(it->get<std::string>())) {
            out = *code;
            return;
        }
    Log::Error(source + ": simulator." + name + " must name an error code such as \"NoFill\"");
}

void ReadViewer(const nlohmann::json& sim, AdSimSettings& s, const std::string& source) {
    auto it = sim.find("viewer");
    if (it == sim.end()) return;
    const auto& v = *it;
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (name == "player") {
            s.playerDecides = true;
            return;
        }
        float reward = 0, close = 0, fail = 0;
        if (name == "reward") reward = 1;
        else if (name == "close") close = 1;
        else if (name == "fail") fail = 1;
        else {
            Log::Error(source + ": simulator.viewer \"" + name + "\" is not reward, close, fail or player");
            return;
        }
        s.rewardWeight = reward, s.closeWeight = close, s.failWeight = fail, s.playerDecides = false;
        return;
    }
    if (v.is_object()) {
        float w[3] = {0, 0, 0};
        const char* names[3] = {"reward", "close", "fail"};
        for (const auto& [key, value] : v.items()) {
            int i = 0;
            while (i < 3 && key != names[i]) ++i;
            if (i == 3 || !value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
                Log::Error(source + ": simulator.viewer." + key + " must be a non-negative weight of reward, close or fail");
                return;
            }
            w[i] = static_cast<float>(std::min(value.get<double>(), 1e6));
        }
        if (w[0] + w[1] + w[2] <= 0) {
            Log::Error(source + ": simulator.viewer needs at least one positive weight");
            return;
        }
        s.rewardWeight = w[0], s.closeWeight = w[1], s.failWeight = w[2], s.playerDecides = false;
        return;
    }
    Log::Error(source + ": simulator.viewer must be a name or an object of weights");
}
} // namespace

void AdSdkConfig::SetPath(std::string path) { OverridePath() = std::move(path); }
const std::string& AdSdkConfig::PathOverride() { return OverridePath(); }

std::string AdSdkConfig::ResolvedPath() {
    if (!OverridePath().empty()) return OverridePath();
    return Assets::Root() + "/config/ads.json";
}

AdSdkConfig AdSdkConfig::Load() {
    const std::string path = ResolvedPath();
    std::ifstream in(path);
    if (!in) {
        Log::Warning("AdSdk: no settings file at " + path + "; using the built-in simulator defaults");
        return AdSdkConfig{};
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        Log::Error("AdSdk: " + path + " is not valid JSON; using the built-in simulator defaults");
        return AdSdkConfig{};
    }
    return FromJson(doc, path);
}

AdSdkConfig AdSdkConfig::FromJson(const nlohmann::json& doc, const std::string& source) {
    AdSdkConfig cfg;
    if (!doc.is_object()) {
        Log::Error("AdSdk: " + source + " must hold a JSON object");
        return cfg;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key == "simulator") continue;
        if (value.is_string()) cfg.strings_[key] = value.get<std::string>();
        else Log::Error("AdSdk: " + source + ": setting " + key + " must be a string");
    }
    auto simIt = doc.find("simulator");
    if (simIt == doc.end()) return cfg;
    if (!simIt->is_object()) {
        Log::Error("AdSdk: " + source + ": simulator must be an object");
        return cfg;
    }
    const auto& sim = *simIt;
    const std::string where = "AdSdk: " + source;
    AdSimSettings& s = cfg.sim;
    ReadNumber(sim, "startupDelay", s.startupDelay, where);
    ReadNumber(sim, "loadLatency", s.loadLatency, where);
    ReadNumber(sim, "fillRate", s.fillRate, where, 1.0f);
    ReadError(sim, "loadError", s.loadError, where);
    ReadError(sim, "displayError", s.displayError, where);
    ReadNumber(sim, "videoLength", s.videoLength, where);
    ReadNumber(sim, "interstitialLength", s.interstitialLength, where);
    ReadNumber(sim, "closeAllowedAfter", s.closeAllowedAfter, where);
    ReadNumber(sim, "bannerRetry", s.bannerRetry, where);
    ReadViewer(sim, s, where);
    static const char* known[] = {"startupDelay", "loadLatency", "fillRate", "loadError", "displayError", "videoLength",
                                  "interstitialLength", "closeAllowedAfter", "bannerRetry", "viewer"};
    for (const auto& [key, value] : sim.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) Log::Warning(where + ": unknown simulator setting " + key);
    }
    return cfg;
}

std::string AdSdkConfig::Setting(const std::string& name) const {
    auto it = strings_.find(name);
    return it == strings_.end() ? std::string() : it->second;
}

} // namespace dt

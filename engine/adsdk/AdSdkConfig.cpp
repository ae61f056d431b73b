/*
 * Finds, reads and checks the advert settings, falling back to built-in defaults. Load settles the
 * path, reads and parses the file and passes the document to FromJson, which fills the simulator
 * settings through the Read helpers and keeps other top-level strings for Setting. A missing or
 * unreadable file gives the defaults as a whole; after that a fault is logged and costs only its
 * own setting, which keeps its default.
 */
#include "engine/adsdk/AdSdkConfig.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace dt {
namespace {
// A static inside a function is created on first use, so the path is usable even while other
// statics are still being initialized.
std::string& OverridePath() {
    static std::string path;
    return path;
}
DT_STATIC_RESET(OverridePath().clear())

// The config being read: its name and text, so that a fault names the line and column of the
// value at fault.
struct Source {
    std::string name;
    // A view, not a copy: the caller's text has to outlive the Source. It may be empty, and
    // messages then carry the name without a position.
    std::string_view text;
    // Takes a JSON pointer such as "/simulator/fillRate" and gives the start of a log line.
    std::string At(const std::string& pointer) const {
        const std::string where = text.empty() ? std::string() : JsonFile::Where(text, pointer);
        return "AdSdk: " + name + (where.empty() ? "" : ": " + where);
    }
};

// Reads a finite number into `out`, clamped to [0, max] (seconds, or a chance with max 1).
void ReadNumber(const nlohmann::json& sim, const char* name, float& out, const Source& src,
                float max = 3600.0f) {
    const std::string source = src.At(std::string("/simulator/") + name);
    auto it = sim.find(name);
    if (it == sim.end()) return;
    // Finiteness is tested before the clamp because NaN would pass through it: both comparisons
    // there are false for NaN.
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        Log::Error(source + ": simulator." + name + (max == 1.0f ? " must be a number from 0 to 1" : " must be a number of seconds"));
        return;
    }
    const double v = it->get<double>();
    // A number out of range is clamped without a log line: a fillRate of 1.5 becomes 1, a delay of
    // -2 becomes 0.
    out = static_cast<float>(v < 0.0 ? 0.0 : (v > max ? max : v));
}

void ReadError(const nlohmann::json& sim, const char* name, AdErrorCode& out, const Source& src) {
    const std::string source = src.At(std::string("/simulator/") + name);
    auto it = sim.find(name);
    if (it == sim.end()) return;
    // A value of another type and an unknown name both fall through to the one error below,
    // leaving `out` as it was.
    if (it->is_string())
        if (auto code = AdErrorCodeFromName(it->get<std::string>())) {
            out = *code;
            return;
        }
    Log::Error(source + ": simulator." + name + " must name an error code such as \"NoFill\"");
}

// Accepts either a name or an object of weights. The settings are written only once the whole
// value has passed, so a faulty viewer leaves the earlier choice intact.
void ReadViewer(const nlohmann::json& sim, AdSimSettings& s, const Source& src) {
    const std::string source = src.At("/simulator/viewer");
    auto it = sim.find("viewer");
    if (it == sim.end()) return;
    const auto& v = *it;
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (name == "player") {
            // The weights can stay as they are, because AdSdk::Show does not draw an outcome while
            // the player decides.
            s.playerDecides = true;
            return;
        }
        // A name is shorthand for one weight of 1 and the rest 0, which DrawOutcome settles
        // without a random draw.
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
        // Weights left out stay 0: {"reward": 3, "close": 1} means three rewards to one early
        // close and no failures.
        float w[3] = {0, 0, 0};
        const char* names[3] = {"reward", "close", "fail"};
        for (const auto& [key, value] : v.items()) {
            int i = 0;
            while (i < 3 && key != names[i]) ++i;
            // The type test comes before the reads of the value, so get is called only on numbers.
            // One bad entry rejects the whole object.
            if (i == 3 || !value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
                Log::Error(src.At("/simulator/viewer/" + EscapePointer(key)) + ": simulator.viewer." + key + " must be a non-negative weight of reward, close or fail");
                return;
            }
            // The cap keeps the sum finite as a float: three weights at the cap add up to 3e6.
            w[i] = static_cast<float>(std::min(value.get<double>(), 1e6));
        }
        // Without this test, all-zero weights would reach DrawOutcome and count as Reward.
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

// Takes effect at the next Load. AdSdk loads its settings in its constructor, so the path has to
// be set before the SDK is created.
void AdSdkConfig::SetPath(std::string path) { OverridePath() = std::move(path); }
const std::string& AdSdkConfig::PathOverride() { return OverridePath(); }

std::string AdSdkConfig::ResolvedPath() {
    if (!OverridePath().empty()) return OverridePath();
    return Assets::Root() + "/config/ads.json";
}

AdSdkConfig AdSdkConfig::Load() {
    const std::string path = ResolvedPath();
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing target counts as present and
    // ends in the read error below instead of this warning. Passing ec keeps the call from
    // throwing.
    if (!JsonFile::NameFits(path) || std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        Log::Warning("AdSdk: no settings file at " + path + "; using the built-in simulator defaults");
        return AdSdkConfig{};
    }
    std::string error;
    const auto text = JsonFile::ReadText(path, error);
    if (!text) {
        Log::Error("AdSdk: " + path + ": " + error + "; using the built-in simulator defaults");
        return AdSdkConfig{};
    }
    const auto doc = JsonFile::Parse(*text, error);
    if (!doc) {
        Log::Error("AdSdk: " + path + " is not valid JSON (" + error + "); using the built-in simulator defaults");
        return AdSdkConfig{};
    }
    return FromJson(*doc, path, *text);
}

// The text serves only to place faults; the values come from the parsed document.
AdSdkConfig AdSdkConfig::FromJson(const nlohmann::json& doc, const std::string& name, std::string_view text) {
    AdSdkConfig cfg;
    const Source src{name, text};
    if (!doc.is_object()) {
        Log::Error(src.At("") + ": the settings must be a JSON object");
        return cfg;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key == "simulator") continue;
        if (value.is_string()) cfg.strings_[key] = value.get<std::string>();
        else Log::Error(src.At("/" + EscapePointer(key)) + ": setting " + key + " must be a string");
    }
    auto simIt = doc.find("simulator");
    // The simulator part is optional; the strings gathered above are still returned.
    if (simIt == doc.end()) return cfg;
    if (!simIt->is_object()) {
        Log::Error(src.At("/simulator") + ": simulator must be an object");
        return cfg;
    }
    const auto& sim = *simIt;
    AdSimSettings& s = cfg.sim;
    ReadNumber(sim, "startupDelay", s.startupDelay, src);
    ReadNumber(sim, "loadLatency", s.loadLatency, src);
    ReadNumber(sim, "fillRate", s.fillRate, src, 1.0f);
    ReadError(sim, "loadError", s.loadError, src);
    ReadError(sim, "displayError", s.displayError, src);
    ReadNumber(sim, "videoLength", s.videoLength, src);
    ReadNumber(sim, "interstitialLength", s.interstitialLength, src);
    ReadNumber(sim, "closeAllowedAfter", s.closeAllowedAfter, src);
    ReadNumber(sim, "bannerRetry", s.bannerRetry, src);
    ReadViewer(sim, s, src);
    // Has to match the names read above: a setting added there but not here would work and still
    // be warned about as unknown.
    static const char* known[] = {"startupDelay", "loadLatency", "fillRate", "loadError", "displayError", "videoLength",
                                  "interstitialLength", "closeAllowedAfter", "bannerRetry", "viewer"};
    for (const auto& [key, value] : sim.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) Log::Warning(src.At("/simulator/" + EscapePointer(key)) + ": unknown simulator setting " + key);
    }
    return cfg;
}

// An unknown name gives an empty string without a log line, so the caller has to check for it.
std::string AdSdkConfig::Setting(const std::string& name) const {
    auto it = strings_.find(name);
    return it == strings_.end() ? std::string() : it->second;
}

} // namespace dt

/*
 * Keeps one shared set of fog, ambient and sky values for the whole process, which RenderSystem
 * reads when it builds a frame's settings. A component copies its fields into that set when
 * enabled, and static setters change it afterwards. Fog density, sun size and shadow distance are
 * checked on the way in, so readers get finite, bounded numbers. Resetting replaces the whole set
 * at once.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Statics.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/RunnerExtensions.h"

#include <algorithm>
#include <cmath>

namespace dt {
namespace {
// These defaults equal the component's field defaults, so enabling an untouched component after a
// reset changes nothing. Keep both in step.
struct Values {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    Color ambientSky{0.45f, 0.50f, 0.58f, 1.0f};
    Color ambientGround{0.25f, 0.23f, 0.21f, 1.0f};
    RenderSettings::SkyValues sky;
};
// Built on the first call, so code running during static initialisation can use it whatever the
// file order.
Values& Current() {
    static Values v;
    return v;
}
} // namespace

DT_STATIC_RESET(RenderSettings::ResetToDefaults())

void RenderSettings::Describe(TypeBuilder<RenderSettings>& type) {
    type.Field("fog", &RenderSettings::fog);
    type.Field("fogColor", &RenderSettings::fogColor);
    type.Field("fogDensity", &RenderSettings::fogDensity);
    type.Field("ambientSkyColor", &RenderSettings::ambientSkyColor);
    type.Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
    type.Field("sky", &RenderSettings::sky);
    type.Field("skyColor", &RenderSettings::skyColor);
    type.Field("horizonColor", &RenderSettings::horizonColor);
    type.Field("sunSize", &RenderSettings::sunSize);
    type.Field("shadows", &RenderSettings::shadows);
    type.Field("shadowDistance", &RenderSettings::shadowDistance);
}

// Copies once: a field changed later has no effect until the next enable, and with several
// components the last one enabled wins.
void RenderSettings::OnEnable() {
    RenderSystem::Of(Object().GetEngine()); // so that the next scene load resets the values
    SetFog(fog);
    SetFogColor(fogColor);
    SetFogDensity(fogDensity);
    Current().ambientSky = ambientSkyColor;
    Current().ambientGround = ambientGroundColor;
    // Positional, so the order must follow the members of SkyValues.
    SetSky({sky, skyColor, horizonColor, sunSize, shadows, shadowDistance});
}

bool RenderSettings::Fog() { return Current().fog; }
void RenderSettings::SetFog(bool on) { Current().fog = on; }
Color RenderSettings::FogColor() { return Current().fogColor; }
void RenderSettings::SetFogColor(const Color& c) { Current().fogColor = c; }
float RenderSettings::FogDensity() { return Current().fogDensity; }
void RenderSettings::SetFogDensity(float density) {
    // Infinity also becomes 0, and at 0 visibility is exp(0) = 1, which means no fog.
    Current().fogDensity = (std::isfinite(density) && density > 0.0f) ? density : 0.0f;
}
Color RenderSettings::AmbientSkyColor() { return Current().ambientSky; }
Color RenderSettings::AmbientGroundColor() { return Current().ambientGround; }
const RenderSettings::SkyValues& RenderSettings::Sky() { return Current().sky; }
void RenderSettings::SetSky(const SkyValues& sky) {
    SkyValues& s = Current().sky;
    s = sky;
    // Finiteness is tested first because clamping would not remove a NaN. A size of 45 becomes 30,
    // and NaN becomes 0, which draws no disc.
    s.sunSize = std::isfinite(sky.sunSize) ? std::clamp(sky.sunSize, 0.0f, 30.0f) : 0.0f;
    // A distance of 2 becomes 5, while a non-finite one falls back to the default 80.
    s.shadowDistance = std::isfinite(sky.shadowDistance) ? std::clamp(sky.shadowDistance, 5.0f, 500.0f) : 80.0f;
}
void RenderSettings::ResetToDefaults() { Current() = Values{}; }

DT_REGISTER_COMPONENT(RenderSettings)

// The runner's "fog:on", "fog:density" and "fog:color": the fog in force now.
static const bool kFogTarget = RunnerExtensions::AddTarget("fog:", [](Engine&, const std::string& what) {
    // Each branch wraps its value in json so that the lambda has a single return type.
    if (what == "on") return nlohmann::json(RenderSettings::Fog());
    if (what == "density") return nlohmann::json(RenderSettings::FogDensity());
    if (what == "color") {
        const Color c = RenderSettings::FogColor();
        return nlohmann::json::array({c.x, c.y, c.z, c.w});
    }
    throw ScriptError("unknown target 'fog:" + what + "' (fog:on, fog:density, fog:color)");
});

} // namespace dt

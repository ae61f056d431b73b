/*
 * Swaps the scene's global fog settings when this object crosses the water level. Start saves the
 * scene's fog, which has to happen before Update first overwrites it. isUnderwater remembers the
 * side the object was last on, so the settings are written on a crossing and not every frame.
 */
#include "game/frontend/Underwater.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

namespace dt {
namespace {
const Color kWaterBlue{0.0f, 0.4f, 0.7f, 1.0f};
const Color kUnderwaterFog{0.0f, 0.4f, 0.7f, 0.6f};
} // namespace

void Underwater::Describe(TypeBuilder<Underwater>& type) {
    type.Field("underwaterLevel", &Underwater::underwaterLevel);
    type.Field("defaultFog", &Underwater::defaultFog);
    type.Field("defaultFogColor", &Underwater::defaultFogColor);
    type.Field("defaultFogDensity", &Underwater::defaultFogDensity);
    type.Field("fogDensityMyValue", &Underwater::fogDensityMyValue);
    type.Field("isUnderwater", &Underwater::isUnderwater);
}
DT_REGISTER_COMPONENT(Underwater)

void Underwater::Start() {
    Camera::Main()->SetBackgroundColor(kWaterBlue);
    defaultFog = RenderSettings::Fog();
    defaultFogColor = RenderSettings::FogColor();
    defaultFogDensity = RenderSettings::FogDensity();
}

void Underwater::Update() {
    const float y = GetTransform().Position().y;
    const float level = static_cast<float>(underwaterLevel);
    // With the level at 7, a height of 6.9 switches the water fog on and exactly 7 switches it
    // off. Between crossings neither branch runs.
    if (y < level && !isUnderwater) {
        isUnderwater = true;
        RenderSettings::SetFog(true);
        RenderSettings::SetFogColor(kUnderwaterFog);
        RenderSettings::SetFogDensity(fogDensityMyValue);
    } else if (y >= level && isUnderwater) {
        isUnderwater = false;
        // Puts back the values saved in Start, not those in force just before the dive.
        RenderSettings::SetFog(defaultFog);
        RenderSettings::SetFogColor(defaultFogColor);
        RenderSettings::SetFogDensity(defaultFogDensity);
    }
}

} // namespace dt

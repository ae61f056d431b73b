#pragma once
// The scene's render settings: exponential-squared fog and the ambient light. The values are
// global (game code reads and sets them through the static functions); a RenderSettings
// component in a scene sets them from its fields when it becomes live, and every scene load
// starts again from the defaults.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class RenderSettings : public Behaviour {
public:
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;             // visibility = exp(-(density * distance)^2)
    Color ambientSkyColor{0.45f, 0.50f, 0.58f, 1.0f};
    Color ambientGroundColor{0.25f, 0.23f, 0.21f, 1.0f};

    static void Describe(TypeBuilder<RenderSettings>& type);
    void OnEnable() override;

    static bool Fog();
    static void SetFog(bool on);
    static Color FogColor();
    static void SetFogColor(const Color& c);
    static float FogDensity();
    static void SetFogDensity(float density);   // negative or NaN reads as 0
    static Color AmbientSkyColor();
    static Color AmbientGroundColor();
    static void ResetToDefaults();
};

} // namespace dt

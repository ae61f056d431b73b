#pragma once
// The scene's render settings: exponential-squared fog, the ambient light, the sky and the
// sun's shadows. The values are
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
    // A sky drawn behind everything instead of the camera's plain background: skyColor at the
    // zenith fading to the horizon (the fog colour when there is fog, so that far things melt
    // into it; horizonColor without fog), and a sun disc where the light comes from.
    bool sky = false;
    Color skyColor{0.28f, 0.48f, 0.82f, 1.0f};
    Color horizonColor{0.75f, 0.83f, 0.92f, 1.0f};
    float sunSize = 2.0f;                 // disc diameter in degrees; 0: no disc
    // Shadows of opaque meshes from the light, cast within shadowDistance metres of the camera.
    bool shadows = false;
    float shadowDistance = 80.0f;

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
    struct SkyValues {
        bool on = false;
        Color zenith{0.28f, 0.48f, 0.82f, 1.0f};
        Color horizon{0.75f, 0.83f, 0.92f, 1.0f};
        float sunSize = 2.0f;
        bool shadows = false;
        float shadowDistance = 80.0f;
    };
    static const SkyValues& Sky();
    static void SetSky(const SkyValues& sky);   // sizes and distances clamped to sane ranges
    static void ResetToDefaults();
};

} // namespace dt

#pragma once
// Underwater view: while its object (the camera) is below the water level the scene's fog
// turns into a dense blue one; above it the fog the scene had at the first tick comes back.
// The first tick also makes the main camera's background water blue. Standing exactly at the
// level counts as above water.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Underwater : public Behaviour {
public:
    int32_t underwaterLevel = 7;        // world height of the water surface (m)
    bool defaultFog = false;            // the scene's fog at the first tick
    Color defaultFogColor{0, 0, 0, 0};
    float defaultFogDensity = 0.0f;
    float fogDensityMyValue = 0.04f;    // fog density under water
    bool isUnderwater = false;

    static void Describe(TypeBuilder<Underwater>& type);
    void Start() override;
    void Update() override;
};

} // namespace dt

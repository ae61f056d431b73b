#pragma once
// Gets a car out of the water: once the car's origin has stayed below `waterLevel` for
// `secondsUnderwater` of game time, it is put at `resetPoint` and given the vehicle's own reset
// (upright, lifted a little, at rest).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

class SubmergedCarReset : public Behaviour {
public:
    Ref<VehicleController> car;
    Ref<Transform> resetPoint;          // where the car comes back, facing the way it faces
    float waterLevel = 0.0f;            // world height (m); set it a car's height below the surface
    float secondsUnderwater = 3.0f;

    static void Describe(TypeBuilder<SubmergedCarReset>& type);
    void Update() override;
    void ResetNow();

private:
    float submerged_ = 0.0f;
};

} // namespace dt

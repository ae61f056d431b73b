#pragma once
// One wheel of a VehicleController, as designer data: an object in a scene file's "wheels" list,
//   {"position": [-0.8, 0.35, 1.3], "radius": 0.35, "steer": true, "drive": false}
// with any key left out keeping its default.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/FieldCodec.h"

namespace dt {

struct VehicleWheel {
    Vector3 position{0, 0, 0};        // wheel centre with the spring unloaded, in the car's frame (m)
    float radius = 0.35f;             // m
    float suspensionDistance = 0.3f;  // spring length at rest (m); the mount sits this far above `position`
    float suspensionTravel = 0.25f;   // how far the spring may compress (m)
    float spring = 30.0f;             // stiffness: (m/s^2) per metre of compression per kg of car
    float damper = 3.0f;              // damping while extending; compression uses 70 % of it
    float grip = 2.0f;                // tyre friction coefficient
    float rollInfluence = 0.1f;       // how much side forces tip the car (0..1)
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
    Ref<Transform> visual;            // optional: the drawn wheel, placed every physics step
};

DT_DECLARE_CODEC(VehicleWheel)

} // namespace dt

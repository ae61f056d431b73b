#pragma once
// A speed gauge and gear label that read their own car every frame, with or without a driving
// game in the level. Same needle and gear rules as the HUD (GameUIController).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

class Speedometer : public Behaviour {
public:
    Ref<VehicleController> Car;       // the car shown
    Vector2 speedometerAngles{0, 0};  // degrees: x at standstill and upper bound, y lower bound
    Ref<Transform> SpeedometerArrow;  // the needle
    Ref<TextLabel> Gear;              // the gear label
    float nStep = 0.5f;               // m/s: half-width of the band shown as "P"

    static void Describe(TypeBuilder<Speedometer>& type);
    void Update() override;

private:
    float speed = 0.0f;                     // the car's signed speed, last read (m/s)
    Vector3 speedometerRotation{0, 0, 0};   // the needle's Euler angles, degrees
};

} // namespace dt

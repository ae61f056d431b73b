#pragma once
// The driving game's HUD: speedometer needle, gear and distance labels, and the buttons that
// swap the visible on-screen control set. VRGame pushes speed, gear and distance every running
// frame. The needle and gear rules are shared with the stand-alone Speedometer.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleInput.h"

namespace dt {

class GameUIController : public Behaviour {
public:
    static inline Ref<GameUIController> Instance;

    Ref<SceneObject> controlsContainer;       // controls dialog of the HUD
    Ref<SceneObject> accelerometerControls;   // on-screen controls for tilt steering
    Ref<SceneObject> simpleControls;          // on-screen controls for touch steering
    Ref<TextLabel> gearLabel;                 // "R", "P" or the gear number
    Ref<TextLabel> distanceLabel;             // metres driven
    Ref<Transform> speedometerSprite;         // the needle
    Vector2 speedometerAngles{-132, 132};     // degrees: x at standstill and upper bound, y lower bound
    float nStep = 0.5f;                       // m/s: half-width of the band shown as "P"
    Ref<VehicleInput> vehicleInput;           // optional: steers by tilt while the tilt set shows

    static void Describe(TypeBuilder<GameUIController>& type);
    void OnCreate() override;
    // The level opens with the control set that the settings hold.
    void Start() override;

    void UpdateGearLabel(int32_t gearValue, float speedValue);
    void UpdateDistanceLabel(int32_t value);
    void UpdateSpeedometer(float value);

    void OpenControlsChooser();
    void CloseControlsChooser();
    void SelectAcceleration();
    void SelectSimpleControls();

    // Needle angle in degrees for a signed speed: 3 degrees per m/s down from x, then bounded,
    // the lower bound y tested first (so with x < y every speed lands on one of the bounds).
    static float NeedleAngle(const Vector2& angles, float speed);
    // "R" below -nStep, "P" strictly inside (-nStep, nStep), else the 1-based gear number.
    static std::string GearText(int32_t gear, float speed, float nStep);

private:
    Vector3 speedometerRotation{0, 0, 0};   // the needle's Euler angles, degrees
};

} // namespace dt

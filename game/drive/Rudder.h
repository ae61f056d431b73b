#pragma once
// A steering-wheel picture that follows the steering angle of a car's first wheel, turned the
// other way and twice as far, easing toward it at `smooth` per second. It follows its own `Car`
// when set, and the driving game's car while that car is live.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

class VRGame;

class Rudder : public Behaviour {
public:
    Ref<SpriteImage> rudder;      // the steering-wheel picture
    float smooth = 0.0f;          // easing rate per second
    Ref<VehicleController> Car;   // optional: a car to follow directly

    static void Describe(TypeBuilder<Rudder>& type);
    void Start() override;
    void Update() override;

    // The picture's target rotation for a wheel steering angle in degrees.
    static Quaternion TargetFor(float steerAngle);

private:
    void Follow(const VehicleController& car);
    bool GameCarLive() const;
    Ref<VRGame> GS;   // absent in a level without a driving game
};

} // namespace dt

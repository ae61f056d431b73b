#include "game/drive/Rudder.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/drive/VRGame.h"

namespace dt {

void Rudder::Describe(TypeBuilder<Rudder>& type) {
    type.Field("rudder", &Rudder::rudder, Required);
    type.Field("smooth", &Rudder::smooth);
    type.Field("Car", &Rudder::Car, Optional);
}
DT_REGISTER_COMPONENT(Rudder)

Quaternion Rudder::TargetFor(float steerAngle) { return math::Euler(0.0f, 0.0f, -2.0f * steerAngle); }

void Rudder::Start() { GS = VRGame::Instance; }

void Rudder::Follow(const VehicleController& car) {
    const Quaternion target = TargetFor(car.SteerAngle(0));
    rudder->GetTransform().SetRotation(math::Slerp(GetTransform().Rotation(), target, Time::DeltaTime() * smooth));
}

// The driving game's car is live once Open has chosen its controller and while it is in play:
// the shared car active with its controller enabled, or the dedicated car active.
bool Rudder::GameCarLive() const {
    if (!GS->carController) return false;
    if (GS->isOneCarController) return GS->carDummy->ActiveSelf() && GS->carController->Enabled();
    return GS->car->ActiveSelf();
}

void Rudder::Update() {
    if (Car) Follow(*Car);
    if (GS && GameCarLive()) Follow(*GS->carController);
}

} // namespace dt

/*
 * Counts the game time a car spends under the water level and moves it to the reset point when the
 * limit is reached.
 */
#include "game/frontend/SubmergedCarReset.h"

#include "engine/core/Time.h"

namespace dt {

void SubmergedCarReset::Describe(TypeBuilder<SubmergedCarReset>& type) {
    type.Field("car", &SubmergedCarReset::car, Required);
    type.Field("resetPoint", &SubmergedCarReset::resetPoint, Required);
    type.Field("waterLevel", &SubmergedCarReset::waterLevel);
    type.Field("secondsUnderwater", &SubmergedCarReset::secondsUnderwater);
    type.Operation("ResetNow", &SubmergedCarReset::ResetNow);
}
DT_REGISTER_COMPONENT(SubmergedCarReset)

void SubmergedCarReset::Update() {
    // One frame at or above the level discards the whole count, so 2.9 seconds under water and a
    // brief surfacing start again from zero.
    if (car->GetTransform().Position().y >= waterLevel) {
        submerged_ = 0.0f;
        return;
    }
    submerged_ += Time::DeltaTime();
    if (submerged_ >= secondsUnderwater) ResetNow();
}

void SubmergedCarReset::ResetNow() {
    submerged_ = 0.0f;
    Transform& t = car->GetTransform();
    t.SetPosition(resetPoint->Position());
    t.SetRotation(resetPoint->Rotation());
    // Comes after the move, so the vehicle's reset acts at resetPoint.
    car->ResetVehicle();
}

} // namespace dt

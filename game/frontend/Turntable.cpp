/*
 * Adds one frame's share of yaw to the object's local angles, leaving the other two axes as read.
 */
#include "game/frontend/Turntable.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace dt {

void Turntable::Describe(TypeBuilder<Turntable>& type) { type.Field("degreesPerSecond", &Turntable::degreesPerSecond); }
DT_REGISTER_COMPONENT(Turntable)

void Turntable::Update() {
    // A NaN or infinite speed would spoil the angle that later frames build on.
    if (!std::isfinite(degreesPerSecond)) return;
    Transform& t = GetTransform();
    Vector3 e = t.LocalEulerAngles();
    // Wraps the angle to stay within one turn: 350 plus 15 gives 5.
    e.y = std::fmod(e.y + degreesPerSecond * Time::UnscaledDeltaTime(), 360.0f);
    t.SetLocalEulerAngles(e);
}

} // namespace dt

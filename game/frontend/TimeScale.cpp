/*
 * Set writes a time scale of 1 whatever it was before; Update changes nothing and only logs the
 * current scale while Deb is on.
 */
#include "game/frontend/TimeScale.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

namespace dt {

void TimeScale::Describe(TypeBuilder<TimeScale>& type) {
    type.Field("Deb", &TimeScale::Deb);
    type.Operation("Set", &TimeScale::Set);
}
DT_REGISTER_COMPONENT(TimeScale)

void TimeScale::Set() { Time::SetTimeScale(1.0f); }

void TimeScale::Update() {
    if (Deb) Log::Info(fmt::format("{}", Time::TimeScale()));
}

} // namespace dt

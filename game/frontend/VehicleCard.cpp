/*
 * Builds one line of text from the car's settings at Start; the label isn't refreshed if they
 * change later.
 */
#include "game/frontend/VehicleCard.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/SafeMath.h"

namespace dt {

void VehicleCard::Describe(TypeBuilder<VehicleCard>& type) {
    type.Field("car", &VehicleCard::car, Required);
    type.Field("figures", &VehicleCard::figures, Required);
}
DT_REGISTER_COMPONENT(VehicleCard)

std::string VehicleCard::FiguresOf(const VehicleController& c) {
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // A zero or negative mass gives 0 instead of a meaningless quotient.
    const float accel = c.mass > 0.0f ? finite(c.engineForce / c.mass) : 0.0f;
    float grip = 0.0f;
    // A non-finite grip adds 0 but its wheel still counts: 2, 2, 2 and NaN average 1.5.
    for (const VehicleWheel& w : c.wheels) grip += finite(w.grip);
    if (!c.wheels.empty()) grip /= static_cast<float>(c.wheels.size());
    // A top speed of 28.1 m/s times 3.6 is 101.16, shown as 101.
    return fmt::format("TOP {} km/h   ACCEL {:.1f} m/s\u00b2   GRIP {:.1f}", TruncToInt(finite(c.topSpeed) * 3.6f), accel, grip);
}

void VehicleCard::Start() { figures->SetText(FiguresOf(*car)); }

} // namespace dt

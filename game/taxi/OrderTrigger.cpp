#include "game/taxi/OrderTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/core/DesignerData.h"

namespace dt {

void OrderTrigger::OnCreate() {
    order = Object().GetComponentInParent<Order>();
    if (!order) throw ConfigurationFault("no Order on this object or above it; the trigger stays silent");
}

Order* OrderTrigger::OrderFor(Collider& other) const {
    if (!other.Object().CompareTag("Car")) return nullptr;
    return order.Get();
}

} // namespace dt

/*
 * Looks up the owning Order once at creation and filters contacts by tag for the derived triggers.
 */
#include "game/taxi/OrderTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/core/DesignerData.h"

namespace dt {

void OrderTrigger::OnCreate() {
    order_ = Object().GetComponentInParent<Order>();
    // order_ is null here, so OrderFor gives null for the taxi too.
    if (!order_) throw ConfigurationFault("no Order on this object or above it; the trigger stays silent");
}

Order* OrderTrigger::OrderFor(Collider& other) const {
    if (!other.Object().CompareTag("Car")) return nullptr;
    return order_.Get();
}

} // namespace dt

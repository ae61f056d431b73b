/*
 * Exposes the point list and its direction to scene data, with no behaviour.
 */
#include "game/traffic/WaypointParent.h"

namespace dt {

void WaypointParent::Describe(TypeBuilder<WaypointParent>& type) {
    type.Field("waypoints", &WaypointParent::waypoints, Required).Field("inverse", &WaypointParent::inverse);
}
DT_REGISTER_COMPONENT(WaypointParent)

} // namespace dt

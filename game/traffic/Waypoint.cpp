/*
 * Hides the marker's mesh once in Start unless the Traffic holder keeps markers visible. Traffic
 * sets its Instance in OnCreate, so the holder must have been created before this Start runs.
 */
#include "game/traffic/Waypoint.h"

#include "engine/render/MeshRenderer.h"
#include "engine/core/DesignerData.h"
#include "game/traffic/Traffic.h"

namespace dt {

void Waypoint::Describe(TypeBuilder<Waypoint>&) {}
DT_REGISTER_COMPONENT(Waypoint)

void Waypoint::Start() {
    Traffic* traffic = Traffic::Instance.Get();
    if (!traffic) throw ConfigurationFault("no Traffic holder in the scene (Traffic.Instance is empty)");
    if (traffic->debugModeWaypoint) return;
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer) throw ConfigurationFault("the marker has no MeshRenderer to hide");
    renderer->SetEnabled(false);
}

} // namespace dt

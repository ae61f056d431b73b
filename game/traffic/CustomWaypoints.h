#pragma once
// A layout tool: joins groups of waypoints (each with a WaypointParent) into one chain of copies,
// numbered "1", "2", ... as children of this object, and hides the source points. A circuit on
// this object then reads the chain after its CachePositions. Run from scene data or a runner
// `call` step; removals happen at once.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class CustomWaypoints : public Behaviour {
public:
    std::vector<Ref<SceneObject>> listWaypointParents;   // groups in chain order
    std::vector<Ref<SceneObject>> listWaypoints;         // copies of the last collection

    static void Describe(TypeBuilder<CustomWaypoints>& type);

    // Rebuilds the chain from the source points of every group.
    void CollectWaypoints();
    // Activates every source point of every group.
    void ShowWaypoints();
    // Destroys every copy at once and empties the list.
    void ClearWaypoints();
};

} // namespace dt

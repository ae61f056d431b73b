#pragma once
// Marks a group of waypoints for CustomWaypoints: its points in their order along the way, and
// whether the chain takes them from the last to the first.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class WaypointParent : public Behaviour {
public:
    std::vector<Ref<SceneObject>> waypoints;
    bool inverse = false;

    static void Describe(TypeBuilder<WaypointParent>& type);
};

} // namespace dt

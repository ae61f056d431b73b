#pragma once
// A waypoint marker: its mesh is drawn only while the Traffic holder's debugModeWaypoint is on
// (read on the first tick). The object itself stays active either way.
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Waypoint : public Behaviour {
public:
    static void Describe(TypeBuilder<Waypoint>& type);
    void Start() override;
};

} // namespace dt

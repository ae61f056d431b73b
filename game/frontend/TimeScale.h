#pragma once
// Puts the game's clock back to normal speed on request (Set), for scenes that must run after a
// paused game; with Deb set it writes the time scale to the log every frame.
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class TimeScale : public Behaviour {
public:
    bool Deb = false;

    static void Describe(TypeBuilder<TimeScale>& type);
    void Update() override;
    void Set();
};

} // namespace dt

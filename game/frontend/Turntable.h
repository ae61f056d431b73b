#pragma once
// Turns its object slowly about the vertical, in real time, so it keeps turning while the world
// stands still behind the selection screen (the cars on the vehicle cards).
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Turntable : public Behaviour {
public:
    float degreesPerSecond = 30.0f;

    static void Describe(TypeBuilder<Turntable>& type);
    void Update() override;
};

} // namespace dt

#pragma once
// The dashboard's ignition key: on its first tick it hands its own picture to the driving game,
// which shows the "on" picture there when the key is turned (VRGame::Engine).
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Lever : public Behaviour {
public:
    static void Describe(TypeBuilder<Lever>& type);
    void Start() override;
};

} // namespace dt

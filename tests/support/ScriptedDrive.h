#pragma once
// The scripted vehicle double: it holds the chassis at an exact forward speed on every physics
// step, so the car's controller reports exactly `speed` (from the second step after it became
// active, once its body is in the world).
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt::test {

class ScriptedDrive : public Behaviour {
public:
    float speed = 0;   // m/s, negative in reverse
    static void Describe(TypeBuilder<ScriptedDrive>& type);
    void FixedUpdate() override;
};

} // namespace dt::test

#pragma once
// A directional light (the sun): it shines along its object's +Z. The first live light lights
// the scene; with none, a default sun from above and ahead is used.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;

    static void Describe(TypeBuilder<Light>& type);
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace dt

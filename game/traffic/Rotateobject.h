#pragma once
// Keeps its object turning about its own vertical axis at `speed` degrees per second of game
// time, from a random start angle.
#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class Rotateobject : public Behaviour {
public:
    float speed = 0.0f;   // degrees per second, negative turns the other way

    static void Describe(TypeBuilder<Rotateobject>& type);
    void Start() override;
    void Update() override;
};

} // namespace dt

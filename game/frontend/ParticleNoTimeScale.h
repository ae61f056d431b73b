#pragma once
// Keeps the particle system on the same object moving while the game is paused (time scale
// below 0.01): each frame it advances the system and its child systems by the real frame time,
// in fixed steps, without restarting it. At normal speed the system runs on game time as usual.
// The system draws over other transparent things (sorting order 1).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"

namespace dt {

class ParticleNoTimeScale : public Behaviour {
public:
    static void Describe(TypeBuilder<ParticleNoTimeScale>& type);
    void OnCreate() override;
    void Update() override;

private:
    Ref<ParticleSystem> particle;
    Ref<ParticleSystemRenderer> psRenderer;
};

} // namespace dt

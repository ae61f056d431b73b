/*
 * Finds the particle system and its renderer on its own object once, then steps the system by hand
 * while time is nearly stopped.
 */
#include "game/frontend/ParticleNoTimeScale.h"

#include "engine/core/Time.h"

namespace dt {

void ParticleNoTimeScale::Describe(TypeBuilder<ParticleNoTimeScale>& type) {
    type.Field("particle", &ParticleNoTimeScale::particle);
    type.Field("psRenderer", &ParticleNoTimeScale::psRenderer);
}
DT_REGISTER_COMPONENT(ParticleNoTimeScale)

void ParticleNoTimeScale::OnCreate() {
    particle = GetComponent<ParticleSystem>();
    psRenderer = particle->Renderer();
    psRenderer->sortingOrder = 1;
}

void ParticleNoTimeScale::Update() {
    // At slow but running speeds, such as 0.5, no manual step is added to the system's own.
    if (Time::TimeScale() < 0.01f) particle->Simulate(Time::UnscaledDeltaTime(), true, false, true);
}

} // namespace dt

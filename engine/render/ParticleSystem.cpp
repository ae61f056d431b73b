/*
 * Connects a ParticleEmitter to a scene object: designer fields are copied into the emitter's
 * settings, and time is fed to it each frame or by hand. Update and Simulate both go through
 * Advance, which refreshes the settings and reads the object's placement first. playing_ decides
 * whether Update advances time, while the emitter keeps its own flag for whether new particles are
 * born. Stopping emission therefore leaves the live particles moving.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

namespace dt {

void ParticleSystemRenderer::Describe(TypeBuilder<ParticleSystemRenderer>& type) {
    type.Field("texture", &ParticleSystemRenderer::texture);
    type.Field("renderMode", &ParticleSystemRenderer::renderMode);
    type.Field("sortingOrder", &ParticleSystemRenderer::sortingOrder);
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
    type.Field("duration", &ParticleSystem::duration);
    type.Field("looping", &ParticleSystem::looping);
    type.Field("playOnAwake", &ParticleSystem::playOnAwake);
    type.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    type.Field("startLifetime", &ParticleSystem::startLifetime);
    type.Field("startSpeed", &ParticleSystem::startSpeed);
    type.Field("startSize", &ParticleSystem::startSize);
    type.Field("endSize", &ParticleSystem::endSize);
    type.Field("startColor", &ParticleSystem::startColor);
    type.Field("endColor", &ParticleSystem::endColor);
    type.Field("rateOverTime", &ParticleSystem::rateOverTime);
    type.Field("burst", &ParticleSystem::burst);
    type.Field("maxParticles", &ParticleSystem::maxParticles);
    type.Field("gravityModifier", &ParticleSystem::gravityModifier);
    type.Field("coneAngle", &ParticleSystem::coneAngle);
    type.Field("radius", &ParticleSystem::radius);
    type.Field("spin", &ParticleSystem::spin);
    type.Field("seed", &ParticleSystem::seed);
    type.Operation("Play", &ParticleSystem::Play);
    type.Operation("Stop", &ParticleSystem::Stop);
    type.Operation("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::OnCreate() {
    if (!GetComponent<ParticleSystemRenderer>()) Object().AddComponent<ParticleSystemRenderer>();
    // Assigning a new emitter resets its settings as well, so the seed goes in before
    // ApplySettings.
    emitter_ = ParticleEmitter(static_cast<std::uint32_t>(seed));
    ApplySettings();
    playing_ = playOnAwake;
    // A system that waits for Play emits nothing, also when it is simulated by hand.
    if (!playOnAwake) emitter_.StopEmitting();
}

void ParticleSystem::OnEnable() { RenderSystem::Of(Object().GetEngine()).Register(this); }
void ParticleSystem::OnDisable() { RenderSystem::Of(Object().GetEngine()).Unregister(this); }

ParticleSystemRenderer* ParticleSystem::Renderer() const { return GetComponent<ParticleSystemRenderer>(); }

// Touches only settings, not the clock or the live particles, so it may run in mid-cycle. Size,
// colour and gravity changes reach live particles, while speed, lifetime and spin are fixed at
// birth.
void ParticleSystem::ApplySettings() {
    ParticleSettings& s = emitter_.settings;
    s.duration = duration;
    s.looping = looping;
    s.lifetime = startLifetime;
    s.speed = startSpeed;
    s.startSize = startSize;
    s.endSize = endSize;
    s.startColour = startColor;
    s.endColour = endColor;
    s.rate = rateOverTime;
    s.burst = burst;
    // The upper limit bounds memory and the work of each step, whatever the field says.
    s.maxParticles = std::clamp(maxParticles, 0, 100000);
    s.gravity = gravityModifier;
    s.coneAngle = coneAngle;
    s.radius = radius;
    s.spin = spin;
}

void ParticleSystem::Play() {
    // An emitter that is already emitting is left alone, so a repeated Play does not disturb the
    // running cycle.
    if (!emitter_.IsEmitting()) emitter_.Play();
    playing_ = true;
}

// playing_ stays set, so Update keeps moving and ageing the particles still alive.
void ParticleSystem::Stop() { emitter_.StopEmitting(); }

void ParticleSystem::Clear() {
    // Restart switches emission on, so the earlier state is remembered and put back. It also
    // rewinds the cycle and the random sequence.
    const bool wasEmitting = emitter_.IsEmitting();
    emitter_.Restart();
    if (!wasEmitting) emitter_.StopEmitting();
}

void ParticleSystem::Advance(float t, bool fixedStep) {
    // A zero delta ends here, so nothing moves while the chosen clock stands still.
    if (!std::isfinite(t) || t <= 0.0f) return;
    ApplySettings(); // designer values may have changed since the last step
    // Read once for the whole span: every sub-step below emits from the object's present
    // placement.
    const glm::mat4 at = GetTransform().LocalToWorldMatrix();
    if (!fixedStep) {
        emitter_.Simulate(t, at);
        return;
    }
    // The floor avoids dividing by zero. With a step of 0.02, a span of 0.05 runs two full steps
    // and one of 0.01.
    const float step = std::max(Time::FixedDeltaTime(), 1e-3f);
    // At most 1000 steps, however long the span asked for.
    int steps = static_cast<int>(std::min(std::floor(t / step), 1000.0f));
    float left = t - static_cast<float>(steps) * step;
    for (int i = 0; i < steps; ++i) emitter_.Simulate(step, at);
    // At the cap the rest of the span is dropped rather than run as one huge step: 0.02 second
    // steps cover at most 20 seconds. The small threshold skips rounding residue.
    if (left > 1e-6f && steps < 1000) emitter_.Simulate(left, at);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedStep) {
    if (restart) emitter_.Restart();
    Advance(t, fixedStep);
    // The nested calls below pass false for withChildren, so each system found advances only
    // itself and starts no walk of its own.
    if (!withChildren) return;
    for (Transform* child : GetTransform().Children())
        for (ParticleSystem* p : child->Object().GetComponentsInChildren<ParticleSystem>())
            p->Simulate(t, false, restart, fixedStep);
}

void ParticleSystem::Update() {
    if (!playing_) return;
    // One step of the frame's length, without splitting it into fixed steps.
    Advance(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime(), false);
}

DT_REGISTER_COMPONENT(ParticleSystemRenderer)
DT_REGISTER_COMPONENT(ParticleSystem)

} // namespace dt

#pragma once
// CPU particles at an object: it emits along its object's +Z (see ParticleEmitter for the
// model) and advances with the game's time every frame while playing, or with real time when
// `useUnscaledTime` is set. Simulate advances it by hand (a paused game can still animate one).
// How the particles look is on the ParticleSystemRenderer of the same object, added when
// missing.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"

#include <memory>

namespace dt {

class ParticleSystemRenderer : public Component {
public:
    std::shared_ptr<Sprite> texture;   // none: a soft round spot
    BlendMode renderMode = BlendMode::Transparent;
    int32_t sortingOrder = 0;          // higher draws over lower

    static void Describe(TypeBuilder<ParticleSystemRenderer>& type);
};

class ParticleSystem : public Behaviour {
public:
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    float startLifetime = 2.0f;
    float startSpeed = 3.0f;
    float startSize = 0.5f;
    float endSize = 1.0f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float rateOverTime = 10.0f;
    int32_t burst = 0;
    int32_t maxParticles = 500;
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f;
    float radius = 0.0f;
    float spin = 0.0f;
    int32_t seed = 1;

    static void Describe(TypeBuilder<ParticleSystem>& type);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play();
    void Stop();    // no new particles; the live ones finish
    void Clear();   // removes the live particles
    // Playing and not yet finished (a one-shot cycle ends when its last particle dies).
    bool IsPlaying() const { return playing_ && emitter_.IsAlive(); }
    int ParticleCount() const { return emitter_.Count(); }

    // Advances by t seconds now. withChildren: the systems on child objects too; restart: from
    // the beginning first; fixedStep: in steps of the engine's fixed delta (the last one
    // shorter), else in one step. The system keeps playing as before.
    void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedStep = true);

    ParticleSystemRenderer* Renderer() const;
    void Collect(std::vector<Particle>& out) const { emitter_.Collect(out); }

private:
    void Advance(float t, bool fixedStep);
    void ApplySettings();
    ParticleEmitter emitter_;
    bool playing_ = false;
};

} // namespace dt

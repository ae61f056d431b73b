#pragma once
// CPU particles: an emitter that spawns particles in a cone along its +Z, moves them under
// gravity and fades and grows them over their life. Deterministic for a given seed.
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <vector>

namespace dt {

struct ParticleSettings {
    float duration = 5.0f;       // seconds of one emission cycle
    bool looping = true;         // start a new cycle when one ends
    float lifetime = 2.0f;       // seconds a particle lives
    float speed = 3.0f;          // m/s at birth
    float startSize = 0.5f;      // metres
    float endSize = 1.0f;
    glm::vec4 startColour{1.0f};
    glm::vec4 endColour{1.0f, 1.0f, 1.0f, 0.0f};
    float rate = 10.0f;          // particles per second during a cycle
    int burst = 0;               // particles emitted at once when a cycle begins
    int maxParticles = 500;
    float gravity = 0.0f;        // multiples of 9.81 m/s^2, downward
    float coneAngle = 25.0f;     // degrees off the emitter's +Z
    float radius = 0.0f;         // particles are born within this distance of the emitter
    float spin = 0.0f;           // degrees per second, random sign
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(std::uint32_t seed = 1) : seed_(seed), rng_(seed ? seed : 1) {}

    ParticleSettings settings;

    // Advances by dt seconds; new particles are born at the emitter's current placement.
    void Simulate(float dt, const glm::mat4& emitterToWorld);
    // Clears all particles and starts a fresh cycle (with the same random sequence).
    void Restart();
    // Stops emitting; live particles still finish their lives.
    void StopEmitting() { emitting_ = false; }
    // Emits again; a one-shot cycle that has ended begins anew.
    void Play();
    bool IsEmitting() const { return emitting_; }
    bool IsAlive() const { return emitting_ || !live_.empty(); }
    float Time() const { return cycleTime_; }

    int Count() const { return static_cast<int>(live_.size()); }
    // Appends the particles as they look now.
    void Collect(std::vector<Particle>& out) const;

private:
    struct Live {
        glm::vec3 position, velocity;
        float age, life, rotation, spin;
    };
    float Random01();
    void Emit(int count, const glm::mat4& emitterToWorld);

    std::uint32_t seed_;
    std::uint32_t rng_;
    std::vector<Live> live_;
    float cycleTime_ = 0.0f;
    float toEmit_ = 0.0f;
    bool burstDone_ = false;
    bool emitting_ = true;
};

} // namespace dt

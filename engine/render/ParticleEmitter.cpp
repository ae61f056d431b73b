/*
 * Simulates particles on the CPU: Simulate ages and moves the live ones, drops the dead, then
 * emits new ones through Emit, and Collect turns the live list into drawable particles. The random
 * state, the emission clock and the fractional particle debt carry over between calls. The same
 * seed, settings and sequence of steps therefore repeat the same effect.
 */
#include "engine/render/ParticleEmitter.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace dt {

float ParticleEmitter::Random01() {
    // xorshift32: small, fast and the same on every platform.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::Restart() {
    live_.clear();
    // Xorshift never leaves a state of zero, so seed 0 is replaced by 1.
    rng_ = seed_ ? seed_ : 1;
    cycleTime_ = 0.0f;
    toEmit_ = 0.0f;
    burstDone_ = false;
    emitting_ = true;
}

void ParticleEmitter::Play() {
    // Emission stopped in mid-cycle resumes where it was; only a cycle that has run its full
    // duration is rewound.
    if (!emitting_ && cycleTime_ >= std::max(settings.duration, 1e-3f)) {
        cycleTime_ = 0.0f;
        toEmit_ = 0.0f;
        burstDone_ = false;
    }
    emitting_ = true;
}

void ParticleEmitter::Emit(int count, const glm::mat4& emitterToWorld) {
    // Room can be negative after maxParticles is lowered; count then goes negative too and the
    // loop does not run.
    const int room = std::max(settings.maxParticles, 0) - static_cast<int>(live_.size());
    count = std::min(count, room);
    const float cone = glm::radians(std::clamp(settings.coneAngle, 0.0f, 180.0f));
    const glm::vec3 origin = glm::vec3(emitterToWorld[3]);
    const glm::mat3 axes = glm::mat3(emitterToWorld);
    for (int i = 0; i < count; ++i) {
        // A direction within the cone around +Z, uniform over the cap.
        const float cosTheta = 1.0f - Random01() * (1.0f - std::cos(cone));
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = Random01() * glm::two_pi<float>();
        const glm::vec3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        glm::vec3 dir = axes * local;
        const float len = glm::length(dir);
        // Normalising keeps the emitter's scale out of the speed; a collapsed matrix falls back to
        // world +Z.
        dir = len > 1e-6f ? dir / len : glm::vec3(0, 0, 1);
        const glm::vec3 offset = axes * (glm::vec3(Random01() - 0.5f, Random01() - 0.5f, 0.0f) * (2.0f * settings.radius));
        Live p;
        p.position = origin + offset;
        p.velocity = dir * settings.speed;
        p.age = 0.0f;
        // Lives vary from 80 to 120 percent, so 2 seconds becomes 1.6 to 2.4. The lower limit
        // keeps Collect from dividing by zero.
        p.life = std::max(settings.lifetime * (0.8f + 0.4f * Random01()), 1e-3f);
        p.rotation = Random01() * 360.0f;
        p.spin = settings.spin * (Random01() < 0.5f ? -1.0f : 1.0f);
        live_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt, const glm::mat4& emitterToWorld) {
    if (!(dt > 0.0f)) return;
    dt = std::min(dt, 10.0f);
    const glm::vec3 g{0.0f, -9.81f * settings.gravity, 0.0f};
    // Live particles move before any are emitted, so newborns leave this step at age 0 and at
    // their birth place.
    for (Live& p : live_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Live& p) { return p.age >= p.life; }), live_.end());

    if (!emitting_) return;
    if (!burstDone_) {
        Emit(settings.burst, emitterToWorld);
        burstDone_ = true;
    }
    const float duration = std::max(settings.duration, 1e-3f);
    // Only the part of the step inside the cycle emits: at 4.9 of 5 seconds, a step of 0.3 counts
    // as 0.1.
    const float active = std::min(dt, std::max(duration - cycleTime_, 0.0f));
    toEmit_ += std::max(settings.rate, 0.0f) * active;
    // The fraction stays in toEmit_ for later steps, so low rates still emit at high frame rates.
    // Particles refused for lack of room are not owed afterwards.
    const float whole = std::floor(std::min(toEmit_, 1e6f));
    Emit(static_cast<int>(whole), emitterToWorld);
    toEmit_ -= whole;
    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (settings.looping) {
            // The overshoot carries into the new cycle, 5.2 of 5 becoming 0.2, and the burst
            // follows on the next Simulate.
            cycleTime_ = std::fmod(cycleTime_, duration);
            burstDone_ = false;
        } else {
            emitting_ = false;
        }
    }
}

void ParticleEmitter::Collect(std::vector<Particle>& out) const {
    out.reserve(out.size() + live_.size());
    for (const Live& p : live_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        out.push_back({p.position, settings.startSize + (settings.endSize - settings.startSize) * t,
                       settings.startColour + (settings.endColour - settings.startColour) * t, p.rotation});
    }
}

} // namespace dt

#pragma once
// The knocks of a car's crashes: on each collision it plays one of its clips, ordered from a soft
// knock to a hard crash, picked and scaled by how hard the bodies met (the contact's impulse).
// Contacts softer than lightImpulse make no sound; heavyImpulse and above take the last clip at
// full volume. One-shots go to `source` (optional: this object's AudioSource, added when missing).
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class AudioSource;
class SoundClip;

class ImpactSound : public Behaviour {
public:
    Ref<AudioSource> source;
    std::vector<std::shared_ptr<SoundClip>> clips;   // soft to hard
    float lightImpulse = 800.0f;     // N s
    float heavyImpulse = 12000.0f;   // N s
    float volume = 1.0f;
    float minInterval = 0.15f;       // s of game time: a scrape does not rattle off a knock every step
    float lastImpulse = 0.0f;        // read-only: the last contact's impulse that made a sound
    int32_t hits = 0;                // read-only: knocks played

    static void Describe(TypeBuilder<ImpactSound>& type);
    void Start() override;
    void OnCollisionEnter(Collision& collision) override;

    // 0..1 on a log scale from lightImpulse to heavyImpulse; negative when too soft to hear.
    float StrengthOf(float impulse) const;

private:
    float quietUntil_ = -1.0f;
};

} // namespace dt

#pragma once
// An AI driver's impatience: when its car has been held up by something in its way for
// `patience` seconds of game time, it sounds the horn once on `source` (a spatial source on the
// car, so it is heard from there), then waits at least `pause` seconds before it honks again.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class AudioSource;
class CarAI;
class SoundClip;

class TrafficHorn : public Behaviour {
public:
    Ref<CarAI> driver;                   // optional: the CarAI on this object
    Ref<AudioSource> source;             // where the horn sounds
    std::shared_ptr<SoundClip> hornClip;
    float patience = 6.0f;               // s blocked before the first honk
    float pause = 20.0f;                 // s between honks while still blocked
    float blockedFor = 0.0f;             // read-only
    int32_t honks = 0;                   // read-only

    static void Describe(TypeBuilder<TrafficHorn>& type);
    void OnCreate() override;
    void Update() override;

private:
    float quiet_ = 0.0f;   // s left before the horn may sound again
};

} // namespace dt

#pragma once
// The squeal of a car's tyres: a looped clip on this object's AudioSource that sounds while the
// wheels slide (the physics' wheel slip) and the car moves, louder and a little higher the harder
// they slide. Silent (no voice) while the tyres grip.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class AudioSource;
class SoundClip;
class VehicleController;

class TyreSound : public Behaviour {
public:
    Ref<VehicleController> car;          // optional: the controller on this object or above it
    std::shared_ptr<SoundClip> squealClip;
    float threshold = 0.15f;             // slip below this is quiet
    float fullSlip = 0.6f;               // slip at which the squeal is at full volume
    float minSpeed = 3.0f;               // m/s: slower than this the tyres scrub without a squeal
    float volume = 0.7f;
    float slip = 0.0f;                   // read-only: the largest wheel slip of the last frame
    float loudness = 0.0f;               // read-only: the squeal's volume now (0 when silent)

    static void Describe(TypeBuilder<TyreSound>& type);
    void OnCreate() override;
    void Update() override;
    void OnDisable() override;

    // Volume of the squeal for a slip and speed: 0 below threshold or minSpeed, rising to 1 at fullSlip.
    float LoudnessFor(float wheelSlip, float speed) const;

private:
    Ref<AudioSource> source_;
};

} // namespace dt

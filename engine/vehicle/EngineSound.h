#pragma once
// The engine note of a car: the current gear from speed bands of the car's top speed (gear
// g covers g/gearCount .. (g+1)/gearCount of it, 0-based), the revs within that band, and, when
// a clip is set, an engine loop on an AudioSource whose pitch follows the revs.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class AudioSource;
class SoundClip;
class VehicleController;

class EngineSound : public Behaviour {
public:
    Ref<VehicleController> car;           // optional: the controller on this object or above it
    int32_t gearCount = 5;
    std::shared_ptr<SoundClip> engineClip;
    float lowPitch = 0.8f;                // pitch at the bottom of a gear
    float highPitch = 2.0f;               // pitch at the top of the last gear
    float volume = 0.6f;
    int32_t currentGear = 0;              // read-only
    float revs = 0.0f;                    // 0..1 within the gear, read-only
    float pitch = 1.0f;                   // read-only

    static void Describe(TypeBuilder<EngineSound>& type);
    int CurrentGear() const { return currentGear; }

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Gear and revs for a speed (m/s) and top speed; what Update uses.
    static void GearFor(float speed, float topSpeed, int gearCount, int& gear, float& revs);

private:
    Ref<AudioSource> source_;
};

} // namespace dt

#pragma once
// The engine note of a car: the current gear from speed bands of the car's top speed (gear
// g covers g/gearCount .. (g+1)/gearCount of it, 0-based), the revs within that band, and, when
// a clip is set, an engine loop on an AudioSource whose pitch and volume follow the revs: both
// climb through each gear and fall back at the change up, and higher gears start a little higher.
#include <memory>
#include <vector>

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
    // A car rig that wears one of several bodies: the clip of the first active body, where it has
    // one, is played instead of engineClip (a roadster growls, a cab hums).
    std::vector<Ref<SceneObject>> bodies;
    std::vector<std::shared_ptr<SoundClip>> bodyClips;
    float lowPitch = 0.8f;                // pitch at the bottom of a gear
    float highPitch = 2.0f;               // pitch at the top of the last gear
    float volume = 0.6f;                  // at the top of the last gear
    float lowVolume = 0.5f;               // share of `volume` at the bottom of the first gear
    int32_t currentGear = 0;              // read-only
    float revs = 0.0f;                    // 0..1 within the gear, read-only
    float pitch = 1.0f;                   // read-only
    float loudness = 0.0f;                // read-only: the source's volume now

    static void Describe(TypeBuilder<EngineSound>& type);
    int CurrentGear() const { return currentGear; }

    void OnCreate() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Gear and revs for a speed (m/s) and top speed; what Update uses.
    static void GearFor(float speed, float topSpeed, int gearCount, int& gear, float& revs);
    // How hard the engine works, 0..1, for a gear and the revs within it: pitch and volume follow it.
    static float Load(int gear, float revs, int gearCount);

    // The clip that should sound now (a body's, or engineClip); may be empty.
    std::shared_ptr<SoundClip> ClipNow() const;

private:
    void Voice();
    Ref<AudioSource> source_;
};

} // namespace dt

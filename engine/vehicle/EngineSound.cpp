/*
 * Plays a looping engine clip whose pitch and volume follow the car's forward speed. Each Update
 * splits the speed into a gear and revs, blends them into a load and maps that to pitch and
 * loudness. Voice keeps the source on the clip ClipNow picks; source_ stays null until a clip is
 * found, hence the checks on it. Update needs `car` set, by its field or by OnCreate.
 */
#include "engine/vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/SceneObject.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

void EngineSound::Describe(TypeBuilder<EngineSound>& type) {
    type.Field("car", &EngineSound::car);
    type.Field("gearCount", &EngineSound::gearCount);
    type.Field("engineClip", &EngineSound::engineClip);
    type.Field("bodies", &EngineSound::bodies);
    type.Field("bodyClips", &EngineSound::bodyClips);
    type.Field("lowPitch", &EngineSound::lowPitch);
    type.Field("highPitch", &EngineSound::highPitch);
    type.Field("volume", &EngineSound::volume);
    type.Field("lowVolume", &EngineSound::lowVolume);
    type.Field("currentGear", &EngineSound::currentGear);
    type.Field("revs", &EngineSound::revs);
    type.Field("pitch", &EngineSound::pitch);
    type.Field("loudness", &EngineSound::loudness);
}

// Splits 0..topSpeed into equal bands, one per gear. At three quarters of top speed with 5 gears
// the band is 3.75: gear 3, revs 0.75. At full speed it is 5, which the min keeps in gear 4 with
// revs 1. Reversing counts like driving forwards.
void EngineSound::GearFor(float speed, float topSpeed, int gearCount, int& gear, float& revs) {
    gearCount = std::max(gearCount, 1);
    float f = topSpeed > 0.0f && std::isfinite(speed) ? std::fabs(speed) / topSpeed : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    float band = f * static_cast<float>(gearCount);
    gear = std::min(static_cast<int>(band), gearCount - 1);   // band is in [0, gearCount]
    revs = std::clamp(band - static_cast<float>(gear), 0.0f, 1.0f);
}

// Revs weigh most, so the load drops at each upshift: with 5 gears, from 0.85 at the end of gear 2
// to 0.15 at the start of gear 3.
float EngineSound::Load(int gear, float revs, int gearCount) {
    const float g = static_cast<float>(std::max(gear, 0)) / static_cast<float>(std::max(gearCount, 1));
    return std::clamp(0.25f * g + 0.75f * revs, 0.0f, 1.0f);
}

void EngineSound::OnCreate() {
    if (!car) car = Object().GetComponentInParent<VehicleController>();
}

std::shared_ptr<SoundClip> EngineSound::ClipNow() const {
    // The first active body with a clip wins; entries without a partner in the other list are
    // ignored.
    for (std::size_t i = 0; i < bodies.size() && i < bodyClips.size(); ++i)
        if (bodies[i] && bodies[i]->ActiveInHierarchy() && bodyClips[i]) return bodyClips[i];
    return engineClip;
}

// Starts the loop, or swaps it when the car now wears a body with another clip.
void EngineSound::Voice() {
    std::shared_ptr<SoundClip> clip = ClipNow();
    if (!clip) return;
    if (!source_) {
        AudioSource* s = GetComponent<AudioSource>();
        source_ = s ? s : Object().AddComponent<AudioSource>();
        // Idle level, set before the first Play so that the loop does not start at the source's
        // previous volume.
        source_->SetVolume(volume * lowVolume);
        source_->SetPitch(pitch);
    }
    // Update calls this each time, so a loop already playing the right clip must not be restarted.
    if (source_->clip == clip && source_->IsPlaying()) return;
    source_->clip = clip;
    source_->SetLoop(true);
    source_->Play();
}

void EngineSound::Start() { Voice(); }

void EngineSound::OnEnable() {
    // Resumes the loop that OnDisable stopped; before Voice has set source_ there is nothing to
    // resume.
    if (source_ && !source_->IsPlaying()) source_->Play();
}

void EngineSound::Update() {
    int gear = 0;
    float r = 0.0f;
    GearFor(car->ForwardSpeed(), car->TopSpeed(), gearCount, gear, r);
    currentGear = gear;
    revs = r;
    Voice();
    const float load = Load(gear, r, gearCount);
    pitch = lowPitch + (highPitch - lowPitch) * load;
    // A non-finite lowVolume becomes 1, which makes loudness independent of load. With 0.4 and a
    // load of 0.5, loudness is 0.7 of volume.
    const float quiet = std::isfinite(lowVolume) ? std::clamp(lowVolume, 0.0f, 1.0f) : 1.0f;
    loudness = volume * (quiet + (1.0f - quiet) * load);
    if (source_) {
        source_->SetPitch(pitch);
        source_->SetVolume(loudness);
    }
}

void EngineSound::OnDisable() {
    if (source_) source_->Stop();
}

DT_REGISTER_COMPONENT(EngineSound)

} // namespace dt

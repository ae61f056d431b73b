/*
 * Takes the largest slip among the car's wheels, turns it into a loudness and keeps one looping
 * voice in step with it. Update starts the voice when the loudness rises above zero, adjusts it
 * while it plays and stops it at zero. OnDisable silences it as well.
 */
#include "engine/vehicle/TyreSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/SceneObject.h"
#include "engine/vehicle/VehicleController.h"

namespace dt {

void TyreSound::Describe(TypeBuilder<TyreSound>& type) {
    type.Field("car", &TyreSound::car);
    type.Field("squealClip", &TyreSound::squealClip);
    type.Field("threshold", &TyreSound::threshold);
    type.Field("fullSlip", &TyreSound::fullSlip);
    type.Field("minSpeed", &TyreSound::minSpeed);
    type.Field("volume", &TyreSound::volume);
    type.Field("slip", &TyreSound::slip);
    type.Field("loudness", &TyreSound::loudness);
}
DT_REGISTER_COMPONENT(TyreSound)

void TyreSound::OnCreate() {
    if (!car) car = Object().GetComponentInParent<VehicleController>();
}

float TyreSound::LoudnessFor(float wheelSlip, float speed) const {
    if (!std::isfinite(wheelSlip) || !std::isfinite(speed) || std::fabs(speed) < minSpeed) return 0.0f;
    // The floor avoids dividing by zero when fullSlip is not above threshold. With 0.15 and 0.6, a
    // slip of 0.375 gives half of volume.
    const float span = std::max(fullSlip - threshold, 1e-3f);
    return volume * std::clamp((wheelSlip - threshold) / span, 0.0f, 1.0f);
}

void TyreSound::Update() {
    slip = 0.0f;
    for (int i = 0; i < car->WheelCount(); ++i) slip = std::max(slip, car->WheelSlip(i));
    loudness = LoudnessFor(slip, car->ForwardSpeed());
    // slip and loudness are set by now, so they can be read even without a clip.
    if (!squealClip) return;
    if (!source_) {
        AudioSource* s = GetComponent<AudioSource>();
        source_ = s ? s : Object().AddComponent<AudioSource>();
    }
    AudioSource& s = *source_;
    if (loudness <= 0.0f) {
        if (s.IsPlaying()) s.Stop();
        return;
    }
    s.SetVolume(loudness);
    s.SetPitch(0.9f + 0.3f * slip);
    if (!s.IsPlaying()) {
        // Set only at a start, so a changed squealClip is heard from the next start on.
        s.clip = squealClip;
        s.SetLoop(true);
        s.Play();
    }
}

void TyreSound::OnDisable() {
    if (source_) source_->Stop();
    loudness = 0.0f;
}

} // namespace dt

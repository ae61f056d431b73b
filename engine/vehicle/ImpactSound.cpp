/*
 * Turns a collision's impulse into a strength from 0 to 1, and that strength into both the choice
 * of clip and the volume of a one-shot. Start settles which AudioSource is used, so it has to run
 * before a knock can play. OnCollisionEnter drops contacts that are too soft or come within the
 * quiet time set by the last knock.
 */
#include "engine/vehicle/ImpactSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/DesignerData.h"
#include "engine/core/SafeMath.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"

namespace dt {

void ImpactSound::Describe(TypeBuilder<ImpactSound>& type) {
    type.Field("source", &ImpactSound::source);
    type.Field("clips", &ImpactSound::clips);
    type.Field("lightImpulse", &ImpactSound::lightImpulse);
    type.Field("heavyImpulse", &ImpactSound::heavyImpulse);
    type.Field("volume", &ImpactSound::volume);
    type.Field("minInterval", &ImpactSound::minInterval);
    type.Field("lastImpulse", &ImpactSound::lastImpulse);
    type.Field("hits", &ImpactSound::hits);
}
DT_REGISTER_COMPONENT(ImpactSound)

void ImpactSound::Start() {
    if (source || clips.empty()) return;
    AudioSource* s = GetComponent<AudioSource>();
    source = s ? s : Object().AddComponent<AudioSource>();
}

float ImpactSound::StrengthOf(float impulse) const {
    const float light = std::max(lightImpulse, 1e-3f);
    if (!std::isfinite(impulse) || impulse < light) return -1.0f;
    // Kept above light so the divisor below stays above zero. With 800 and 12000, an impulse of
    // about 3098 gives 0.5, as equal ratios count as equal steps.
    const float heavy = std::max(heavyImpulse, light * 1.001f);
    return std::clamp(std::log(impulse / light) / std::log(heavy / light), 0.0f, 1.0f);
}

void ImpactSound::OnCollisionEnter(Collision& collision) {
    const float strength = StrengthOf(collision.impulse);
    if (strength < 0.0f || clips.empty() || Time::GameTime() < quietUntil_) return;
    const int count = static_cast<int>(clips.size());
    // A strength of 1 gives count itself, one past the end, hence the cap. With four clips, 0.5
    // picks index 2.
    const int pick = std::min(TruncToInt(strength * static_cast<float>(count)), count - 1);
    source->PlayOneShot(At(clips, pick), volume * (0.35f + 0.65f * strength));
    quietUntil_ = Time::GameTime() + minInterval;
    lastImpulse = collision.impulse;
    hits = SaturatingAdd(hits, 1);
}

} // namespace dt

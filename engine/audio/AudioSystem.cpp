/*
 * Keeps the list of sounding voices and works out their time, gain, pitch and place, with or
 * without a device. StartVoice adds a voice and tells the output; Advance, hooked to the end of
 * each frame, moves it on and removes it when its clip ends or its source is gone. Voices hold
 * their source by handle, so it has to be resolved again at each use. The list is the authority on
 * what is playing: the output is only told of changes and is not asked.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace dt {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(HookPoint::EndOfFrame, [this] { Advance(); });
}

AudioSystem::~AudioSystem() {
    if (output_)
        for (const auto& v : voices_) output_->Stop(v.id);
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }

void AudioSystem::SetPaused(bool paused) {
    paused_ = paused;
    if (output_) output_->SetPaused(paused);
}

int AudioSystem::TimesPlayed(const std::string& clipName) const {
    return static_cast<int>(std::count_if(history_.begin(), history_.end(),
                                          [&](const PlayRecord& r) { return r.clip == clipName; }));
}

int AudioSystem::PlayingVoices() const { return static_cast<int>(voices_.size()); }

// Leaves out the distance fade, which the OpenAL output applies from the VoicePlace; with the fade
// in here too, a far sound would be faded twice. A source that is gone gives 0.
float AudioSystem::GainOf(const Voice& v) const {
    auto* s = static_cast<AudioSource*>(HandleTable::Resolve(v.source));
    return s ? GainFor(*s, v.volumeScale) : 0.0f;
}

float AudioSystem::GainFor(const AudioSource& s, float volumeScale) const {
    if (s.mute || muted_) return 0.0f;
    // A music source at volume 0.8, with a voice scale of 0.5 and a music volume of 0.5, gets 0.8
    // * 0.5 * 0.5 = 0.2.
    return std::clamp(s.volume, 0.0f, 1.0f) * volumeScale * (s.music ? musicVolume_ : soundVolume_);
}

void AudioSystem::SetMix(float soundVolume, float musicVolume, bool muted) {
    // A value that is not finite counts as full volume; std::clamp alone would let NaN through.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    soundVolume_ = unit(soundVolume);
    musicVolume_ = unit(musicVolume);
    muted_ = muted;
    if (output_)
        for (const auto& v : voices_) output_->Update(v.id, GainOf(v), PitchOf(v));
}

float AudioSystem::PitchOf(const Voice& v) const {
    auto* s = static_cast<AudioSource*>(HandleTable::Resolve(v.source));
    return s ? s->pitch : 1.0f;
}

void AudioSystem::SetListener(const Vector3& position, const Quaternion& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
    if (output_) output_->SetListener(position, rotation);
}

// With limits 5 and 150, a distance of 20 gives 5 / 20 = 0.25, and 300 is held at 150, which gives
// about 0.033. Raising near to at least 0.01 and far to at least near keeps the divisor above zero
// and the clamp range in order.
float AudioSystem::Attenuation(float distance, float minDistance, float maxDistance) {
    const float near = std::isfinite(minDistance) ? std::max(minDistance, 0.01f) : 1.0f;
    const float far = std::isfinite(maxDistance) ? std::max(maxDistance, near) : near;
    const float d = std::isfinite(distance) ? std::clamp(distance, near, far) : far;
    return near / d;
}

bool AudioSystem::Locate(Voice& v, const AudioSource& source, VoicePlace& place) const {
    if (!source.spatial) return false;
    v.place = source.Object().GetTransform().Position();
    place = {v.place, source.minDistance, source.maxDistance};
    return true;
}

AudioSystem::Heard AudioSystem::HearingOf(const Voice& v, const AudioSource& source) const {
    Heard h;
    h.playing = true;
    h.pitch = source.pitch;
    h.gain = GainFor(source, v.volumeScale);
    if (!source.spatial) return h;
    const Vector3 offset = v.place - listenerPosition_;
    h.distance = glm::length(offset);
    h.attenuation = Attenuation(h.distance, source.minDistance, source.maxDistance);
    h.gain *= h.attenuation;
    // Pan is how much of the direction to the voice lies along the listener's right. For an
    // unturned listener at the origin, a voice at (3, 0, 4) is 5 m away and gives 3 / 5 = 0.6.
    // Almost on top of the listener there is no usable direction, so pan stays 0.
    if (h.distance > 1e-4f) h.pan = glm::dot(offset / h.distance, listenerRotation_ * Vector3(1, 0, 0));
    return h;
}

AudioSystem::Heard AudioSystem::HeardOf(const AudioSource& source) const {
    Heard loudest;
    const Handle handle = source.GetHandle();
    for (const auto& v : voices_) {
        if (v.source != handle) continue;
        const Heard h = HearingOf(v, source);
        // The first match is taken whatever its gain, so a muted source still reports that it is
        // playing.
        if (!loudest.playing || h.gain > loudest.gain) loudest = h;
    }
    return loudest;
}

int AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<SoundClip> clip, bool loop, float volume,
                            bool oneShot) {
    // The volume argument becomes the voice's own scale; the source's volume is read afresh in
    // GainFor. The record and the output use v.clip, so both must come before v is moved into the
    // list.
    Voice v{nextVoice_++, source.GetHandle(), std::move(clip), loop, volume, 0.0, oneShot};
    history_.push_back({v.clip->Name(), source.Path(), oneShot, loop, Time::FrameCount()});
    VoicePlace place;
    const bool spatial = Locate(v, source, place);
    if (output_) output_->Start(v.id, *v.clip, loop, GainOf(v), PitchOf(v), 0.0f, spatial ? &place : nullptr);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioSystem::StopVoice(int voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    if (output_) output_->Stop(it->id);
    voices_.erase(it);
}

void AudioSystem::StopAll(const AudioSource& source) {
    const Handle h = source.GetHandle();
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->source == h) {
            if (output_) output_->Stop(it->id);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

bool AudioSystem::IsPlaying(int voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

bool AudioSystem::AnyPlaying(const AudioSource& source) const {
    const Handle h = source.GetHandle();
    return std::any_of(voices_.begin(), voices_.end(), [h](const Voice& v) { return v.source == h; });
}

float AudioSystem::VoiceTime(int voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return static_cast<float>(v.position);
    return 0.0f;
}

void AudioSystem::Refresh(const AudioSource& source) {
    if (!output_) return;
    const Handle h = source.GetHandle();
    for (const auto& v : voices_)
        if (v.source == h) output_->Update(v.id, GainOf(v), PitchOf(v));
}

void AudioSystem::Advance() {
    if (paused_) return;
    const double dt = Time::UnscaledDeltaTime();
    for (auto it = voices_.begin(); it != voices_.end();) {
        auto* source = static_cast<AudioSource*>(HandleTable::Resolve(it->source));
        if (!source) {
            if (output_) output_->Stop(it->id);
            it = voices_.erase(it);
            continue;
        }
        // The place is stored in the voice even without an output, because HearingOf measures
        // distance from it.
        if (VoicePlace place; Locate(*it, *source, place) && output_) output_->Place(it->id, place);
        const double length = it->clip->Length();
        // A negative pitch moves the position forwards, as the OpenAL output plays it. At pitch 0
        // the position stands still and the voice stays in the list.
        const float pitch = std::fabs(PitchOf(*it));
        it->position += dt * pitch;
        if (it->loop && length > 0) {
            // Keeps the overshoot: a 2 s loop at 1.9 s that advances by 0.2 s goes on at 0.1 s. A
            // looping clip of length 0 must not get here, as fmod by 0 gives NaN; it is removed
            // below.
            it->position = std::fmod(it->position, length);
        } else if (it->position >= length) {
            if (output_) output_->Stop(it->id);
            it = voices_.erase(it);
            continue;
        }
        ++it;
    }
}

} // namespace dt

/*
 * Turns the play and stop calls of one object into voices of AudioSystem, which does the timing
 * and mixing. Only the main clip's voice id is kept, in voice_; one-shots are found again through
 * the source's handle. The setters store a checked value and then call Refresh, so that voices
 * already sounding follow the change.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"

namespace dt {

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip);
    type.Field("loop", &AudioSource::loop);
    type.Field("volume", &AudioSource::volume);
    type.Field("pitch", &AudioSource::pitch);
    type.Field("mute", &AudioSource::mute);
    type.Field("playOnAwake", &AudioSource::playOnAwake);
    type.Field("music", &AudioSource::music);
    type.Field("spatial", &AudioSource::spatial);
    type.Field("minDistance", &AudioSource::minDistance);
    type.Field("maxDistance", &AudioSource::maxDistance);
    type.Operation("Play", &AudioSource::Play);
    type.Operation("Stop", &AudioSource::Stop);
}
DT_REGISTER_COMPONENT(AudioSource)

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (auto* audio = Object().GetEngine().FindService<AudioSystem>()) audio->StopAll(*this);
    voice_ = 0;
}

void AudioSource::Play() {
    auto& audio = AudioSystem::Get();
    // Only the main voice restarts; one-shots go on. It is stopped before the clip check, so Play
    // without a clip still ends the old sound.
    if (voice_) audio.StopVoice(voice_);
    voice_ = 0;
    if (!clip || !IsActiveAndEnabled()) return;
    voice_ = audio.StartVoice(*this, clip, loop, 1.0f, false);
}

void AudioSource::Stop() {
    if (auto* audio = Object().GetEngine().FindService<AudioSystem>()) audio->StopAll(*this);
    voice_ = 0;
}

// The id from StartVoice is dropped, so PlaybackTime does not follow a one-shot and Play does not
// cut it off.
void AudioSource::PlayOneShot(std::shared_ptr<SoundClip> oneShot, float volumeScale) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    AudioSystem::Get().StartVoice(*this, std::move(oneShot), false, std::clamp(volumeScale, 0.0f, 1.0f), true);
}

bool AudioSource::IsPlaying() const {
    auto* audio = Object().GetEngine().FindService<AudioSystem>();
    return audio && audio->AnyPlaying(*this);
}

// The id of a voice that has ended gives 0: ids count up without reuse, so VoiceTime finds no
// match.
float AudioSource::PlaybackTime() const {
    auto* audio = Object().GetEngine().FindService<AudioSystem>();
    return audio && voice_ ? audio->VoiceTime(voice_) : 0.0f;
}

void AudioSource::SetVolume(float v) {
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (auto* audio = Object().GetEngine().FindService<AudioSystem>()) audio->Refresh(*this);
}

void AudioSource::SetPitch(float p) {
    pitch = std::isfinite(p) ? p : 1.0f;
    if (auto* audio = Object().GetEngine().FindService<AudioSystem>()) audio->Refresh(*this);
}

void AudioSource::SetMute(bool m) {
    mute = m;
    if (auto* audio = Object().GetEngine().FindService<AudioSystem>()) audio->Refresh(*this);
}

} // namespace dt

#pragma once
// Plays sound clips on its object: one main clip (Play, Stop, loop) and overlapping one-shots.
// A spatial source is heard from where its object is: panned to the listener's side and fading
// from minDistance (full volume) out to maxDistance (no further fade), inversely with distance.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class SoundClip;

class AudioSource : public Behaviour {
public:
    std::shared_ptr<SoundClip> clip;
    bool loop = false;
    float volume = 1.0f;   // 0..1
    float pitch = 1.0f;    // playback speed
    bool mute = false;
    bool playOnAwake = false;
    bool music = false;    // mixed at the music volume instead of the sound volume
    bool spatial = false;  // heard from the object's place in the world
    float minDistance = 5.0f;    // m: full volume up to here
    float maxDistance = 150.0f;  // m: beyond it the sound fades no further

    static void Describe(TypeBuilder<AudioSource>& type);
    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void PlayOneShot(std::shared_ptr<SoundClip> oneShot, float volumeScale = 1.0f);
    // The main clip or a one-shot is sounding.
    bool IsPlaying() const;
    // Seconds into the main clip.
    float PlaybackTime() const;

    void SetVolume(float v);
    void SetPitch(float p);
    void SetMute(bool m);
    void SetLoop(bool l) { loop = l; }

private:
    int voice_ = 0;
};

} // namespace dt

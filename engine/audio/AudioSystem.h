#pragma once
// The audio service. It keeps the playing voices (one per AudioSource play or one-shot) and
// advances them with unscaled frame time, so sounds go on while the game is paused. Every start
// is recorded, so tests and the runner can ask what played. An output (OpenAL, or none) mirrors
// the voices to a device. Spatial voices are placed relative to the listener (the main camera,
// set each frame from the render layer): the system works out distance fade and pan itself, the
// same model that the OpenAL output hands the device, so a headless run can check what a player
// would hear.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace dt {

class SoundClip;
class AudioSource;

// Where a spatial voice sounds from, and its distance fade (see AudioSystem::Attenuation).
struct VoicePlace {
    Vector3 position{0, 0, 0};
    float minDistance = 5.0f;
    float maxDistance = 150.0f;
};

// A device that plays the voices; the headless engine has none.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // `place` is null for a voice heard at the listener; a spatial one starts where it is.
    virtual void Start(int voice, const SoundClip& clip, bool loop, float gain, float pitch, float offsetSeconds,
                       const VoicePlace* place) = 0;
    virtual void Update(int voice, float gain, float pitch) = 0;
    virtual void Place(int voice, const VoicePlace& place) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetListener(const Vector3& position, const Quaternion& rotation) = 0;
    virtual void SetPaused(bool paused) = 0;
};

class AudioSystem : public EngineService {
public:
    struct PlayRecord {
        std::string clip;
        std::string source;   // object path
        bool oneShot;
        bool loop;
        long long frame;
    };

    // What the listener hears of a source's loudest voice now.
    struct Heard {
        bool playing = false;
        float gain = 0.0f;          // mix gain times the distance fade
        float attenuation = 1.0f;   // distance fade alone, 1 for a source that is not spatial
        float pan = 0.0f;           // -1 left of the listener .. 1 right
        float distance = 0.0f;      // m from the listener
        float pitch = 1.0f;
    };

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    static AudioSystem& Get() { return Engine::Current().Service<AudioSystem>(); }

    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* Output() const { return output_.get(); }
    // Focus loss: voices stand still.
    void SetPaused(bool paused);

    // The player's mix: sound and music volumes (0..1) and mute, on top of each source's volume.
    void SetMix(float soundVolume, float musicVolume, bool muted);
    // The gain a source's voices play at now (its volume, mute and the mix).
    float GainFor(const AudioSource& source, float volumeScale = 1.0f) const;

    // The ear: where sound is heard from and which way it faces (+X of the rotation is right).
    void SetListener(const Vector3& position, const Quaternion& rotation);
    const Vector3& ListenerPosition() const { return listenerPosition_; }
    // Inverse-distance fade, clamped: 1 up to minDistance, minDistance / d beyond, held at maxDistance.
    static float Attenuation(float distance, float minDistance, float maxDistance);
    Heard HeardOf(const AudioSource& source) const;

    int TimesPlayed(const std::string& clipName) const;
    const std::vector<PlayRecord>& History() const { return history_; }
    int PlayingVoices() const;

    // Used by AudioSource.
    int StartVoice(AudioSource& source, std::shared_ptr<SoundClip> clip, bool loop, float volume, bool oneShot);
    void StopVoice(int voice);
    void StopAll(const AudioSource& source);
    bool IsPlaying(int voice) const;
    bool AnyPlaying(const AudioSource& source) const;
    void Refresh(const AudioSource& source);   // volume, pitch or mute changed
    float VoiceTime(int voice) const;

private:
    struct Voice {
        int id;
        Handle source;
        std::shared_ptr<SoundClip> clip;
        bool loop;
        float volumeScale;
        double position = 0;   // seconds into the clip
        bool oneShot;
        Vector3 place{0, 0, 0};   // world place of a spatial voice, as last placed
    };
    void Advance();
    // Takes a spatial voice's place from its source; false for a voice heard at the listener.
    bool Locate(Voice& v, const AudioSource& source, VoicePlace& place) const;
    Heard HearingOf(const Voice& v, const AudioSource& source) const;
    float GainOf(const Voice& v) const;
    float PitchOf(const Voice& v) const;

    Engine& engine_;
    std::vector<Voice> voices_;
    std::vector<PlayRecord> history_;
    std::unique_ptr<AudioOutput> output_;
    int nextVoice_ = 1;
    float soundVolume_ = 1.0f, musicVolume_ = 1.0f;
    bool muted_ = false;
    int hook_ = 0;
    bool paused_ = false;
    Vector3 listenerPosition_{0, 0, 0};
    Quaternion listenerRotation_{1, 0, 0, 0};
};

} // namespace dt

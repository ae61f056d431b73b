/*
 * Mirrors the voices of AudioSystem as OpenAL sources, one per voice id, and uploads each clip
 * once as a 16-bit buffer that its voices share. Start creates a source, Update and Place adjust
 * it, and Stop deletes it; calls for an unknown id do nothing. World positions and directions
 * change the sign of Z on their way to OpenAL, for the listener and the sources alike.
 * OpenOpenAlOutput makes the context current before it builds the object, which then owns device
 * and context.
 */
#include "engine/audio/backend/OpenAlOutput.h"

#include "engine/audio/SoundClip.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace dt {
namespace {

class OpenAlOutput final : public AudioOutput {
public:
    OpenAlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    // The order matters: OpenAL refuses to delete a buffer that a source still uses, a context
    // should not be current when it is destroyed, and the device can close only after its contexts
    // are gone.
    ~OpenAlOutput() override {
        alcMakeContextCurrent(context_);
        for (auto& [voice, source] : sources_) {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    void Start(int voice, const SoundClip& clip, bool loop, float gain, float pitch, float offsetSeconds,
               const VoicePlace* place) override {
        // A source still held under this id would otherwise be lost when the map entry is
        // overwritten.
        Stop(voice);
        const ALuint buffer = BufferOf(clip);
        if (!buffer) return;
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        if (place) {
            SetPlace(source, *place);
        } else {
            // Relative to the listener at offset zero, the sound stays centred and unfaded
            // wherever the listener goes.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        }
        SetGainPitch(source, gain, pitch);
        if (offsetSeconds > 0.0f && std::isfinite(offsetSeconds)) alSourcef(source, AL_SEC_OFFSET, offsetSeconds);
        // During a pause the source is left in its initial state, and SetPaused starts it later.
        if (!paused_) alSourcePlay(source);
        sources_[voice] = source;
    }

    void Update(int voice, float gain, float pitch) override {
        auto it = sources_.find(voice);
        if (it != sources_.end()) SetGainPitch(it->second, gain, pitch);
    }

    void Place(int voice, const VoicePlace& place) override {
        auto it = sources_.find(voice);
        if (it != sources_.end()) SetPlace(it->second, place);
    }

    void Stop(int voice) override {
        auto it = sources_.find(voice);
        if (it == sources_.end()) return;
        alSourceStop(it->second);
        alDeleteSources(1, &it->second);
        sources_.erase(it);
    }

    void SetListener(const Vector3& position, const Quaternion& rotation) override {
        // OpenAL looks along -Z; the world looks along +Z, so Z changes sign here.
        const Vector3 at = rotation * Vector3(0, 0, 1), up = rotation * Vector3(0, 1, 0);
        // OpenAL takes the forward vector first, then up. An unturned listener gives (0, 0, -1)
        // and (0, 1, 0).
        const float orientation[6] = {at.x, at.y, -at.z, up.x, up.y, -up.z};
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }

    void SetPaused(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        for (auto& [voice, source] : sources_) {
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // A source that has already stopped is left alone in both directions, so the end of a
            // pause does not replay a finished sound. AL_INITIAL covers voices started during the
            // pause.
            if (paused && state == AL_PLAYING) alSourcePause(source);
            else if (!paused && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(source);
        }
    }

private:
    // What was uploaded for a clip. The data pointer is only compared, never read through, since
    // the clip it came from may be gone.
    struct Buffer {
        ALuint id = 0;
        const float* data = nullptr; // tells a new clip at a freed clip's address from the old one
        std::size_t count = 0;
    };

    // A world position with the inverse-distance fade of AudioSystem::Attenuation.
    static void SetPlace(ALuint source, const VoicePlace& place) {
        const Vector3& p = place.position;
        // A broken position leaves the source where it was last placed.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        // These limits must stay the same as in AudioSystem::Attenuation, or HeardOf would report
        // a different fade from the one the device plays.
        const float near = std::isfinite(place.minDistance) ? std::max(place.minDistance, 0.01f) : 1.0f;
        const float far = std::isfinite(place.maxDistance) ? std::max(place.maxDistance, near) : near;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, near);
        alSourcef(source, AL_MAX_DISTANCE, far);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        alSource3f(source, AL_POSITION, p.x, p.y, -p.z);
    }

    // Both values are brought into range here: a gain of 1.3 becomes 1, and a pitch of -1.5 plays
    // forwards at 1.5.
    static void SetGainPitch(ALuint source, float gain, float pitch) {
        alSourcef(source, AL_GAIN, std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f);
        // OpenAL wants a positive pitch; a stopped engine (pitch 0) gets the slowest it takes.
        alSourcef(source, AL_PITCH, std::isfinite(pitch) ? std::clamp(std::fabs(pitch), 0.01f, 4.0f) : 1.0f);
    }

    // Returns the clip's buffer, uploading it on first use, or 0 if it cannot be played. On 0,
    // Start creates no source, while AudioSystem still times the voice.
    ALuint BufferOf(const SoundClip& clip) {
        const auto& samples = clip.Samples();
        auto it = buffers_.find(&clip);
        if (it != buffers_.end()) {
            // The address alone does not identify a clip, so the sample pointer and count must
            // match too; otherwise the entry is dropped and the clip uploaded again.
            if (it->second.data == samples.data() && it->second.count == samples.size()) return it->second.id;
            alDeleteBuffers(1, &it->second.id);
            buffers_.erase(it);
        }
        const int channels = clip.Channels();
        if (samples.empty() || (channels != 1 && channels != 2) || clip.SampleRate() <= 0) return 0;
        std::vector<ALshort> pcm(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
            // Scales to 16 bits: 0.5 becomes 16383.5 and rounds to 16384, and -1 becomes -32767.
            // The clamp above keeps the result within ALshort.
            pcm[i] = static_cast<ALshort>(std::lround(s * 32767.0f));
        }
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip.SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            id = 0;
        }
        // A failed upload is stored as id 0, so later starts of the same samples return at once
        // without another try.
        buffers_[&clip] = {id, samples.data(), samples.size()};
        return id;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    // Keyed by the voice ids that AudioSystem hands out.
    std::unordered_map<int, ALuint> sources_;
    std::unordered_map<const SoundClip*, Buffer> buffers_;
    bool paused_ = false;
};

} // namespace

// Returns null when there is no usable device, with the reason in error unless that is null. Each
// failure releases what was opened before it, context first and then device.
std::unique_ptr<AudioOutput> OpenOpenAlOutput(std::string* error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "no sound device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "the sound device gave no context";
        return nullptr;
    }
    // The fade that AudioSystem::Attenuation describes: reference distance over distance, clamped.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::make_unique<OpenAlOutput>(device, context);
}

} // namespace dt

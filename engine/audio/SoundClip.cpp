/*
 * Decodes sound files into interleaved float samples and shares the result by resource path.
 * LoadAsset looks in the cache first, then for a file, and stores only a decoded clip, so a failed
 * path is tried again on the next call. The cache owns a reference to each clip it holds, and
 * clips from FromSamples do not enter it.
 */
#include "engine/audio/SoundClip.h"

#include <sndfile.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "engine/core/Assets.h"

namespace dt {
namespace {
std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<SoundClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<SoundClip>> cache;
    return cache;
}
} // namespace

float SoundClip::Length() const {
    if (channels_ <= 0 || sampleRate_ <= 0) return 0.0f;
    // The first division turns samples into frames: 88200 stereo samples are 44100 frames, which
    // is 1 s at 44100 Hz.
    return static_cast<float>(samples_.size() / static_cast<size_t>(channels_)) / static_cast<float>(sampleRate_);
}

std::shared_ptr<SoundClip> SoundClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate) {
    auto clip = std::make_shared<SoundClip>();
    // Copied before the next line moves name away.
    clip->path_ = name;
    clip->name_ = std::move(name);
    clip->samples_ = std::move(interleaved);
    clip->channels_ = channels > 0 ? channels : 1;
    clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
    return clip;
}

std::shared_ptr<SoundClip> SoundClip::LoadAsset(const std::string& path, std::string& error) {
    {
        std::lock_guard lock(CacheMutex());
        if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    }
    std::optional<std::string> file;
    // The order decides between files of the same name: a .wav wins over an .ogg, and that over a
    // .flac.
    for (const char* ext : {".wav", ".ogg", ".flac"}) {
        auto candidate = Assets::Resolve("Resources", path + ext);
        if (!candidate) {
            error = "'" + path + "' is not a valid resource path";
            return nullptr;
        }
        std::error_code ec;
        if (std::filesystem::is_regular_file(*candidate, ec)) {
            file = candidate;
            break;
        }
    }
    if (!file) {
        error = "no sound 'Resources/" + path + "' (.wav, .ogg or .flac)";
        return nullptr;
    }
    // libsndfile expects a zeroed format field when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* snd = sf_open(file->c_str(), SFM_READ, &info);
    if (!snd) {
        error = "cannot decode '" + *file + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    auto clip = std::make_shared<SoundClip>();
    clip->path_ = path;
    clip->name_ = std::filesystem::path(path).filename().string();
    clip->channels_ = info.channels > 0 ? info.channels : 1;
    clip->sampleRate_ = info.samplerate > 0 ? info.samplerate : 44100;
    // Outside these bounds the clip keeps no samples and its Length is 0.
    if (info.frames > 0 && info.frames < (1LL << 28)) {
        clip->samples_.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(clip->channels_));
        const sf_count_t got = sf_readf_float(snd, clip->samples_.data(), info.frames);
        // Cuts the buffer to what was decoded. The count is in frames, so 900 frames of a stereo
        // file leave 1800 floats.
        clip->samples_.resize(static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(clip->channels_));
    }
    sf_close(snd);
    std::lock_guard lock(CacheMutex());
    Cache()[path] = clip;
    return clip;
}

} // namespace dt

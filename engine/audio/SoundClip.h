#pragma once
// A decoded sound (wav, ogg, flac) from assets/Resources/. Clips are shared: a path loads once.
#include <memory>
#include <string>
#include <vector>

namespace dt {

class SoundClip {
public:
    // "Sounds/pickup" -> assets/Resources/Sounds/pickup.(wav|ogg|flac); nullptr with `error` set
    // when no such file decodes.
    static std::shared_ptr<SoundClip> LoadAsset(const std::string& path, std::string& error);
    // A clip made in code (tests, generated tones).
    static std::shared_ptr<SoundClip> FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate);

    const std::string& Name() const { return name_; }        // file name without extension
    const std::string& AssetPath() const { return path_; }   // "Sounds/pickup"
    float Length() const;                                    // seconds
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    const std::vector<float>& Samples() const { return samples_; }   // interleaved, -1..1

private:
    std::string name_;
    std::string path_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::vector<float> samples_;
};

} // namespace dt

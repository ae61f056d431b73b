// OpenAL Soft's wave-file driver, chosen through its config file, records what the engine plays
// through the OpenAL output. It runs in real time, so the engine loop runs on the wall clock.
#include "../support/EngineFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/backend/OpenAlOutput.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include "tests/support/Scratch.h"

namespace dt {
namespace {

class OpenAlWave : public test::EngineTest {};

TEST_F(OpenAlWave, TheWaveDriverRecordsNonSilentAudioWhileTheLoopPlays) {
    namespace fs = std::filesystem;
    const fs::path dir = dt::test::ScratchDir("openal-wave");
    const fs::path wav = dir / "out.wav", conf = dir / "alsoft.conf";
    fs::remove(wav);
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    // The driver is chosen at the first call into OpenAL of the process.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");

    std::string error;
    auto output = OpenOpenAlOutput(&error);
    ASSERT_TRUE(output) << error;
    AudioSystem::Get().SetOutput(std::move(output));

    // Half a second of a 440 Hz tone, looped.
    std::vector<float> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / 44100.0f);
    SceneObject* obj = engine->CreateObject("Speaker");
    auto* source = obj->AddComponent<AudioSource>();
    source->clip = SoundClip::FromSamples("tone", samples, 1, 44100);
    source->loop = true;
    source->Play();
    auto last = std::chrono::steady_clock::now();
    const auto end = last + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        const auto now = std::chrono::steady_clock::now();
        engine->Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    EXPECT_TRUE(source->IsPlaying());
    engine.reset(); // closes the device, which completes the file's header

    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_TRUE(file) << sf_strerror(nullptr);
    std::vector<float> recorded(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, recorded.data(), info.frames);
    sf_close(file);
    fs::remove_all(dir);
    EXPECT_GT(info.frames, info.samplerate / 4); // a good part of the 0.7 s
    float peak = 0.0f;
    double energy = 0.0;
    for (float s : recorded) {
        peak = std::max(peak, std::fabs(s));
        energy += static_cast<double>(s) * s;
    }
    EXPECT_GT(peak, 0.2f);
    EXPECT_GT(energy / static_cast<double>(std::max<std::size_t>(recorded.size(), 1)), 0.01);
}

} // namespace
} // namespace dt

// The audio system's share of a frame: spatial voices (traffic engines) placed against a moving
// main camera: what the traffic's engines cost a frame, against a frame with no voice.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

using namespace dt;

namespace {

void BM_FrameWithSpatialVoices(benchmark::State& state) {
    Engine engine;
    SceneObject* cam = engine.CreateObject("Cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    auto hum = SoundClip::FromSamples("hum", std::vector<float>(44100, 0.1f), 1, 44100);
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        SceneObject* car = engine.CreateObject("Car" + std::to_string(i));
        car->GetTransform().SetPosition({static_cast<float>(i % 10) * 20.0f, 0.0f, static_cast<float>(i / 10) * 20.0f});
        auto* s = car->AddComponent<AudioSource>();
        s->clip = hum;
        s->loop = true;
        s->spatial = true;
        s->Play();
    }
    float z = 0.0f;
    for (auto _ : state) {
        cam->GetTransform().SetPosition({50.0f, 2.0f, z += 0.1f});
        engine.Frame(1.0f / 60.0f);
    }
    state.SetLabel(std::to_string(AudioSystem::Get().PlayingVoices()) + " voices");
}
BENCHMARK(BM_FrameWithSpatialVoices)->Arg(0)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

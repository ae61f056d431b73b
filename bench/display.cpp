// Device-camera frames and link checks: a fake camera frame drawn into a texture at the menu
// corner's size and at 640 x 480, a YUYV frame converted as the V4L2 backend does, and the
// check a link button runs before it opens a link.
#include <benchmark/benchmark.h>

#include "engine/platform/FakeCameraBackend.h"
#include "engine/platform/Links.h"
#include "engine/platform/backend/V4l2Cameras.h"
#include "engine/render/Sprite.h"

#include <vector>

namespace {

void FakeCameraFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    dt::FakeCameraBackend cams(1);
    std::string error;
    auto stream = cams.Open("", w, h, 1000, error);
    dt::Texture t(0, 0);
    for (auto _ : state) benchmark::DoNotOptimize(stream->ReadFrame(t, 0.01f));
}
BENCHMARK(FakeCameraFrame)->Arg(320)->Arg(640);

void YuyvToRgba(benchmark::State& state) {
    const int w = 640, h = 480;
    std::vector<std::uint8_t> src(static_cast<size_t>(w) * h * 2, 128), dst(static_cast<size_t>(w) * h * 4);
    for (auto _ : state) {
        dt::YuyvToRgba(src.data(), w, h, w * 2, dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(YuyvToRgba);

void LinkCheck(benchmark::State& state) {
    const std::string url = "https://example.org/drivetown/privacy?lang=en";
    for (auto _ : state) benchmark::DoNotOptimize(dt::Links::Refusal(url));
}
BENCHMARK(LinkCheck);

} // namespace

BENCHMARK_MAIN();

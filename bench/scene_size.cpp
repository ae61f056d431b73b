// How a scene's size costs frame time: one 1/60 s frame of a scene with N static colliders of
// one kind around a car that drives. `drivetown check` warns from the sizes where a frame takes
// more than 1/60 s on this machine (docs/reliability.md has the figures).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

namespace {

using namespace dt;

std::string SceneJson(const std::string& collider, int count) {
    std::string objects = R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]},
      {"name": "Car", "position": [0, 1, 0], "components": [
        {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [1.8, 0.8, 4.2]},
        {"type": "VehicleController", "centreOfMass": [0, 0.4, 0], "topSpeed": 20, "wheels": [
          {"position": [-0.8, 0.35, 1.35], "steer": true}, {"position": [0.8, 0.35, 1.35], "steer": true},
          {"position": [-0.8, 0.35, -1.35], "drive": true}, {"position": [0.8, 0.35, -1.35], "drive": true}]}]})";
    for (int i = 0; i < count; ++i) {
        const int x = i % 100, z = i / 100;
        objects += R"(, {"name": "C)" + std::to_string(i) + R"(", "position": [)" + std::to_string(20 + x * 6) +
                   ", 0, " + std::to_string(20 + z * 6) + R"(], "components": [{"type": ")" + collider + R"("}]})";
    }
    return R"({"format": 1, "objects": [)" + objects + "]}";
}

void Frame(benchmark::State& state, const std::string& collider) {
    Log::SetEcho(false);
    Engine engine;
    std::vector<DataError> errors;
    SceneLoader::BuildScene(engine, Json::parse(SceneJson(collider, static_cast<int>(state.range(0)))), "size.json", errors);
    if (!errors.empty()) state.SkipWithError(errors.front().ToString().c_str());
    engine.RunFrames(10, 1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.counters["colliders"] = static_cast<double>(state.range(0));
}

void BM_FrameWithPlanes(benchmark::State& state) { Frame(state, "PlaneCollider"); }
void BM_FrameWithBoxes(benchmark::State& state) { Frame(state, "BoxCollider"); }

BENCHMARK(BM_FrameWithPlanes)->Arg(100)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithBoxes)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

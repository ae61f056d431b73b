// The city with its life, headless: a whole frame of each driving level after Play with its full
// traffic (24 AI cars), its props and its pick-ups, beside the physics step of that same world
// alone; and how the frame grows from 10 to 100 AI cars (the route quotas scaled, cars spread
// over the rings by their length).
//   ALSOFT_DRIVERS=null build/default/bench/bench_traffic
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/drive/VRGame.h"
#include "game/traffic/WaypointRoute.h"

namespace {

using namespace dt;

const char* const kLevels[] = {"DriveFree", "DriveCollect", "DriveFuel", "DriveCheckpoints"};

// Loads a level, presses Play and runs until every route holds its quota (`cars` > 0 rescales
// the quotas to that total first).
std::unique_ptr<Engine> Driving(const char* level, int cars = 0) {
    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    if (!SceneManager::Get().LoadNow(level)) return nullptr;
    std::vector<WaypointRoute*> routes;
    for (SceneObject* o : engine->Objects())
        if (auto* r = o->GetComponent<WaypointRoute>()) routes.push_back(r);
    if (cars > 0) {
        // Shares of 1, 2 and 3 for the inner, middle and outer ring (in the order the level lists them).
        const int shares[] = {1, 1, 2, 2, 3, 3};
        int given = 0;
        for (size_t i = 0; i < routes.size(); ++i) {
            const int n = i + 1 == routes.size() ? cars - given : cars * shares[i % 6] / 12;
            routes[i]->itemPerRoute = n;
            given += n;
        }
    }
    // The collect game's clock would end the game (and stop the world) during a long run.
    if (auto* game = engine->FindComponent<VRGame>()) game->timeToGameOver = 1e6f;
    engine->RunFrames(5);
    if (auto* play = engine->Find("UI/Select/Play")) play->GetComponent<Button>()->Click();
    int quota = 0;
    for (auto* r : routes) quota += r->itemPerRoute;
    for (int f = 0; f < 60 * 200 && static_cast<int>(engine->FindWithTag("AICars").size()) < quota; ++f)
        engine->Frame(1.0f / 60.0f);
    engine->RunFrames(120);
    return engine;
}

void Report(benchmark::State& state, Engine& engine) {
    float sum = 0.0f;
    const auto cars = engine.FindWithTag("AICars");
    for (SceneObject* car : cars)
        if (auto* vc = car->GetComponent<VehicleController>()) sum += std::fabs(vc->ForwardSpeed());
    state.counters["cars"] = static_cast<double>(cars.size());
    state.counters["mean_speed"] = cars.empty() ? 0.0 : sum / static_cast<float>(cars.size());
}

// One whole headless frame at 60 fps (behaviours, fixed steps with physics, routines, audio),
// and in the same run the physics step of the same world alone.
void BM_LevelFrame(benchmark::State& state) {
    const char* level = kLevels[state.range(0)];
    state.SetLabel(level);
    auto engine = Driving(level);
    if (!engine) { state.SkipWithError("level did not load"); return; }
    auto micros = [](auto from) {
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - from).count();
    };
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) engine->Frame(1.0f / 60.0f);
    const double frame = micros(begin) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    Report(state, *engine);
    PhysicsSystem& physics = PhysicsSystem::Of(*engine);
    const int steps = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) physics.Step();
    const double bare = micros(start) / steps;
    state.counters["bare_step_us"] = bare;
    // At 60 fps five frames in six hold a 0.02 s physics step: the frame against the physics
    // that it holds on average.
    state.counters["frame_per_bare_physics"] = frame / (bare * 5.0 / 6.0);
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The frame of DriveFree with 10 to 100 AI cars.
void BM_TrafficGrowth(benchmark::State& state) {
    auto engine = Driving("DriveFree", static_cast<int>(state.range(0)));
    if (!engine) { state.SkipWithError("level did not load"); return; }
    for (auto _ : state) engine->Frame(1.0f / 60.0f);
    Report(state, *engine);
}
BENCHMARK(BM_TrafficGrowth)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

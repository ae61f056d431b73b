// Physics with many vehicles: one fixed step of a city-sized ground with 500 static boxes and
// 50 AI cars driving a loop (per step and per car), and 10,000 downward ray casts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/vehicle/VehicleController.h"

namespace {

using namespace dt;

std::string Vec(float x, float y, float z) {
    return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "]";
}

// A rounded square loop of 800 m sides around a block of 500 boxes (25 x 20, 24 m apart).
std::string CityJson(int cars) {
    std::string objects = R"({"name": "Ground", "components": [{"type": "PlaneCollider"}]})";
    for (int i = 0; i < 500; ++i) {
        const float x = 100.0f + 24.0f * static_cast<float>(i % 25);
        const float z = 100.0f + 24.0f * static_cast<float>(i / 25);
        objects += R"(, {"name": "Box)" + std::to_string(i) + R"(", "position": )" + Vec(x, 2, z) +
                   R"(, "components": [{"type": "BoxCollider", "size": [8, 4, 8]}]})";
    }
    std::string points;
    const float corner[4][2] = {{0, 0}, {0, 800}, {800, 800}, {800, 0}};
    for (int c = 0; c < 4; ++c) {
        const float x = corner[c][0], z = corner[c][1];
        const float nx = corner[(c + 1) % 4][0], nz = corner[(c + 1) % 4][1];
        for (int k = 0; k < 8; ++k) {
            const float t = static_cast<float>(k) / 8.0f;
            if (!points.empty()) points += ",";
            points += R"({"name": "P)" + std::to_string(c * 8 + k) + R"(", "position": )" +
                      Vec(x + (nx - x) * t, 0, z + (nz - z) * t) + "}";
        }
    }
    objects += R"(, {"name": "Loop", "components": [{"type": "WaypointCircuit"}], "children": [)" + points + "]}";
    objects += R"(, {"name": "AICars", "children": [)";
    for (int i = 0; i < cars; ++i) {
        // Spread along the four sides, each car facing along its side.
        const int side = i % 4;
        const float along = 60.0f + 160.0f * static_cast<float>(i / 4 % 5);
        const float lane = static_cast<float>(i / 20) * 4.0f;
        float x = 0, z = 0, yaw = 0;
        if (side == 0) { x = lane; z = along; yaw = 0; }
        if (side == 1) { x = along; z = 800 - lane; yaw = 90; }
        if (side == 2) { x = 800 - lane; z = 800 - along; yaw = 180; }
        if (side == 3) { x = 800 - along; z = lane; yaw = 270; }
        objects += std::string(i ? "," : "") + R"({"name": "AI)" + std::to_string(i) + R"(", "tag": "AICars", "position": )" +
                   Vec(x, 0, z) + R"(, "rotation": )" + Vec(0, yaw, 0) + R"(, "components": [
          {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [1.8, 0.8, 4.2]},
          {"type": "VehicleController", "centreOfMass": [0, 0.4, 0], "topSpeed": 20, "wheels": [
            {"position": [-0.8, 0.35, 1.35], "steer": true}, {"position": [0.8, 0.35, 1.35], "steer": true},
            {"position": [-0.8, 0.35, -1.35], "drive": true}, {"position": [0.8, 0.35, -1.35], "drive": true}]},
          {"type": "WaypointFollower", "circuit": "@Loop:WaypointCircuit"}, {"type": "CarAI"}]})";
    }
    objects += "]}";
    return R"({"format": 1, "objects": [)" + objects + "]}";
}

std::unique_ptr<Engine> BuildCity(int cars) {

    Log::SetEcho(false);
    auto engine = std::make_unique<Engine>();
    std::vector<DataError> errors;
    SceneLoader::BuildScene(*engine, Json::parse(CityJson(cars)), "bench-city.json", errors);
    if (!errors.empty()) std::fprintf(stderr, "%s\n", errors.front().ToString().c_str());
    engine->RunFrames(100, 0.02f);   // settle and get going
    return engine;
}

// The whole fixed step as the engine runs it: the AI's FixedUpdate, then the physics step.
void BM_CityFrame50Cars(benchmark::State& state) {
    auto engine = BuildCity(50);
    for (auto _ : state) engine->Frame(0.02f);
    // Shows that the cars were really driving while measured.
    float sum = 0.0f;
    for (SceneObject* car : engine->FindWithTag("AICars"))
        if (auto* vc = car->GetComponent<VehicleController>()) sum += vc->ForwardSpeed();
    state.counters["mean_speed"] = sum / 50.0f;
    state.counters["per_car"] = benchmark::Counter(50, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CityFrame50Cars)->Unit(benchmark::kMicrosecond);

// The physics step alone (sync, 50 raycast vehicles, 500 static boxes, reports).
void BM_PhysicsStep50Cars(benchmark::State& state) {
    auto engine = BuildCity(50);
    PhysicsSystem& physics = PhysicsSystem::Of(*engine);
    for (auto _ : state) physics.Step();
    state.counters["per_car"] = benchmark::Counter(50, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep50Cars)->Unit(benchmark::kMicrosecond);

void BM_Raycast10000Down(benchmark::State& state) {
    auto engine = BuildCity(0);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < 10000; ++i) {
            const float x = static_cast<float>(i % 100) * 8.5f;
            const float z = static_cast<float>(i / 100) * 8.5f;
            if (Physics::Raycast({x, 50, z}, {0, -1, 0}, 100.0f)) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Raycast10000Down)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
